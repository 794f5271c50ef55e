/*
 * Turns an argument list into decisions without touching anything outside it: quit, run a
 * self-test or run normally. The same two option texts serve the starting process and the
 * arguments a second start hands over, so both sides agree on them.
 */
#include "LaunchOptions.h"

#include <limits>

namespace
{
const juce::String quitOption ("--quit"), selfTestOption ("--selftest");

/** A whole number (optional sign, digits only), saturated to int; nothing for anything else. */
std::optional<int> wholeNumber (const juce::String& text)
{
    auto p = text.getCharPointer();
    const bool negative = *p == '-';
    if (*p == '-' || *p == '+')
        ++p;
    if (p.isEmpty())
        return std::nullopt;

    juce::int64 value = 0;
    for (; ! p.isEmpty(); ++p)
    {
        if (! juce::CharacterFunctions::isDigit (*p))
            return std::nullopt;
        // Limited at each digit, so value never exceeds 2147483647 and the next value * 10 + 9
        // still fits in 64 bits, however long the text is.
        value = juce::jmin<juce::int64> (value * 10 + (*p - '0'), std::numeric_limits<int>::max());
    }
    return (int) (negative ? -value : value);
}

bool isSelfTestOption (const juce::String& argument)
{
    return argument == selfTestOption || argument.startsWith (selfTestOption + "=");
}
} // namespace

LaunchOptions parseLaunchOptions (const juce::StringArray& arguments)
{
    LaunchOptions options;
    if (arguments.contains (quitOption))
    {
        options.quit = true;
        return options;
    }

    for (int i = 0; i < arguments.size(); ++i)
    {
        if (! isSelfTestOption (arguments[i]))
            continue;

        const auto seconds = arguments[i] == selfTestOption
                                 ? (i + 1 < arguments.size() ? wholeNumber (arguments[i + 1]) : std::nullopt)
                                 : wholeNumber (arguments[i].fromFirstOccurrenceOf ("=", false, false));
        const int n = seconds.value_or (0);
        // A missing, unreadable, zero or negative length becomes 20, and a short one rises to 6:
        // "--selftest=3" gives 6, "--selftest -5" gives 20. Only the first self-test option
        // counts.
        options.selfTestSeconds = juce::jmax (n > 0 ? n : 20, 6);
        break;
    }
    return options;
}

juce::StringArray splitCommandLine (const juce::String& commandLine)
{
    return juce::StringArray::fromTokens (commandLine, " \n\r\t", "\"");
}

bool asksRunningInstanceToQuit (const juce::StringArray& handedOverArguments)
{
    return handedOverArguments.contains (quitOption);
}

bool allowsSecondInstance (const juce::StringArray& arguments)
{
    for (const auto& a : arguments)
        if (isSelfTestOption (a))
            return true;
    return false;
}
