/*
 * Puts a flat, loop-based depth scan in front of juce's recursive parser, and formats the strings
 * and numbers of hand-written JSON. Text that nests too deeply and text the parser refuses both
 * come back as void, so a caller has one result to check. The two writers stand alone, and nothing
 * here keeps state between calls.
 */
#include "SafeJson.h"

#include <cmath>

int jsonNestingDepth (const juce::String& text)
{
    int depth = 0, deepest = 0;
    juce::juce_wchar quote = 0;

    for (auto p = text.getCharPointer(); ! p.isEmpty();)
    {
        const auto c = p.getAndAdvance();

        if (quote != 0)
        {
            if (c == '\\')
            {
                // A backslash at the very end has nothing to skip; advancing would step past the
                // terminator.
                if (p.isEmpty())
                    break;
                p.getAndAdvance();
            }
            else if (c == quote)
            {
                quote = 0;
            }
            continue;
        }

        // Brackets inside a string do not count, so {"a":["["]} has depth 2. The opening character
        // is kept because only the same one closes the string.
        if (c == '"' || c == '\'')
            quote = c;
        else if (c == '[' || c == '{')
            deepest = juce::jmax (deepest, ++depth);
        else if (c == ']' || c == '}')
            depth = juce::jmax (0, depth - 1);
    }
    return deepest;
}

juce::var parseJsonBounded (const juce::String& text, int maxDepth)
{
    if (jsonNestingDepth (text) > maxDepth)
        return {};

    juce::var result;
    if (juce::JSON::parse (text, result).failed())
        return {};
    return result;
}

juce::String jsonQuoted (const juce::String& text)
{
    juce::String out ("\"");

    for (auto p = text.getCharPointer(); ! p.isEmpty();)
    {
        const auto c = p.getAndAdvance();

        switch (c)
        {
            case '"':  out << "\\\""; break;
            case '\\': out << "\\\\"; break;
            case '\b': out << "\\b"; break;
            case '\f': out << "\\f"; break;
            case '\n': out << "\\n"; break;
            case '\r': out << "\\r"; break;
            case '\t': out << "\\t"; break;
            default:
                if (c < 0x20 || c == 0x7f)
                    out << "\\u" << juce::String::toHexString ((int) c).paddedLeft ('0', 4);
                else
                    out << juce::String::charToString (c);
                break;
        }
    }
    return out << "\"";
}

juce::String jsonNumber (double value)
{
    jassert (std::isfinite (value));

    if (value == std::floor (value) && std::abs (value) < 1.0e15)
        return juce::String (value, 1);

    // As many decimals as a double holds for this magnitude, 15 at most.
    const auto magnitude = std::abs (value);
    int decimals = 15;
    // 12.5 passes only the limit 10 and gets 14 decimals; the zeros are trimmed below, leaving
    // "12.5".
    for (double limit = 10.0; magnitude >= limit && decimals > 1; limit *= 10.0)
        --decimals;

    auto text = juce::String (value, decimals);
    if (text.containsChar ('.'))
    {
        text = text.trimCharactersAtEnd ("0");
        // A value like 1e-20 prints as zeros only and is trimmed to "0.", which JSON does not
        // allow without a digit after the point.
        if (text.endsWithChar ('.'))
            text << "0";
    }
    return text;
}
