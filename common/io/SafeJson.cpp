/*
 * Reads JSON text into juce::var within fixed bounds and writes vars back as JSON on one line.
 * parseJsonBounded keeps the open arrays and objects on its own stack instead of recursing:
 * JsonReader takes tokens off the text, and a Container holds each unfinished value until its
 * closing bracket moves it into its parent. Malformed text, or text past the depth, member or name
 * limits, gives a void var and no partial tree. The writing side does recurse, bounded by the
 * depth passed to jsonLine.
 */
#include "SafeJson.h"

#include "TextCursor.h"
#include "platform/CNumbers.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <unordered_set>
#include <vector>

namespace
{
// The methods share the inherited cursor p and consume as they go. After a failure the cursor
// stays where reading stopped, because the parse ends there; only the two lookaheads, for a low
// surrogate and for an exponent, put it back.
class JsonReader : public TextCursor
{
public:
    using TextCursor::TextCursor;

    // The caller has already taken the first letter. What follows the word is not looked at: in
    // "truex" the x is refused by parseJsonBounded, which wants a comma or a closer next.
    bool literal (const char* rest)
    {
        for (; *rest != 0; ++rest)
            if (! nextIs ((juce::juce_wchar) (unsigned char) *rest))
                return false;
        return true;
    }

    // Four hex digits of a \u escape; -1 when they are not there.
    int readHex4()
    {
        int value = 0;
        for (int i = 0; i < 4; ++i)
        {
            const auto digit = juce::CharacterFunctions::getHexDigitValue (next());
            if (digit < 0)
                return -1;
            // Each digit shifts in four bits: "00e9" goes 0, 0, 14, then 14 * 16 + 9 = 233. Four
            // digits stay within 0..65535, so -1 cannot be mistaken for a value.
            value = (value << 4) | digit;
        }
        return value;
    }

    // A low surrogate in a \u escape right here, consumed; 0 (nothing consumed) otherwise.
    juce::juce_wchar lowSurrogateEscape()
    {
        auto save = p;
        if (nextIs ('\\') && nextIs ('u'))
        {
            const auto v = readHex4();
            if (v >= 0xdc00 && v <= 0xdfff)
                return (juce::juce_wchar) v;
        }
        p = save;
        return 0;
    }

    // The rest of a string after its opening quote; false when it is malformed.
    bool readString (juce::juce_wchar quote, juce::String& out)
    {
        juce::MemoryOutputStream buffer (64);

        for (;;)
        {
            auto c = next();

            // Tested before escapes are decoded, so a quote that comes out of the switch below is
            // text and does not end the string.
            if (c == quote)
                break;

            if (c == '\\')
            {
                c = next();

                switch (c)
                {
                    case 'a': c = '\a'; break;
                    case 'b': c = '\b'; break;
                    case 'f': c = '\f'; break;
                    case 'n': c = '\n'; break;
                    case 'r': c = '\r'; break;
                    case 't': c = '\t'; break;

                    case 'u':
                    {
                        const auto v = readHex4();
                        if (v < 0)
                            return false;
                        c = (juce::juce_wchar) v;

                        if (c >= 0xd800 && c <= 0xdbff)
                        {
                            const auto low = lowSurrogateEscape();
                            // Joins the two halves: d83d and de00 give 0x10000 + (0x3d << 10) +
                            // 0x200 = 0x1f600. A high half alone becomes the replacement
                            // character.
                            c = low != 0 ? (juce::juce_wchar) (0x10000 + ((c - 0xd800) << 10) + (low - 0xdc00))
                                         : (juce::juce_wchar) 0xfffd;
                        }
                        else if (c >= 0xdc00 && c <= 0xdfff)
                        {
                            c = 0xfffd;
                        }
                        break;
                    }

                    default: break;   // '"', '\'', '\\', '/' and any other character stand for themselves
                }
            }

            if (c == 0)
                return false;   // the end of the text, or an escaped zero

            buffer.appendUTF8Char (c);
        }

        out = buffer.toUTF8();
        return true;
    }

    // A number whose first digit is next (any "-" and blanks already read).
    bool readNumber (bool negative, juce::var& out)
    {
        if (! juce::CharacterFunctions::isDigit (peek()))
            return false;

        std::string token;
        if (negative)
            token += '-';

        std::uint64_t magnitude = 0;
        bool overflow = false;

        while (juce::CharacterFunctions::isDigit (peek()))
        {
            const auto digit = (std::uint64_t) (next() - '0');
            token += (char) ('0' + digit);

            // Tests before multiplying: at 1844674407370955161 a further 5 still fits and a 6 does
            // not. The flag is no error yet, because a point or an exponent may follow and the
            // value is then read from token, which has all the digits.
            if (magnitude > (UINT64_MAX - digit) / 10)
                overflow = true;
            else
                magnitude = magnitude * 10 + digit;
        }

        const auto c = peek();

        if (c == '.' || c == 'e' || c == 'E')
        {
            if (nextIs ('.'))
            {
                // Digits after the point are optional, so "1." reads as 1.0.
                token += '.';
                while (juce::CharacterFunctions::isDigit (peek()))
                    token += (char) next();
            }

            // An exponent only counts with digits; otherwise the "e" is left for the caller,
            // which refuses it.
            if (peek() == 'e' || peek() == 'E')
            {
                auto save = p;
                std::string exponent (1, 'e');
                next();
                if (peek() == '+' || peek() == '-')
                    exponent += (char) next();

                if (juce::CharacterFunctions::isDigit (peek()))
                {
                    while (juce::CharacterFunctions::isDigit (peek()))
                        exponent += (char) next();
                    token += exponent;
                }
                else
                {
                    p = save;
                }
            }

            const auto value = strtodC (token.c_str(), nullptr);
            // An exponent too large for a double, as in 1e999, ends as infinity and is refused.
            if (! std::isfinite (value))
                return false;
            out = value;
            return true;
        }

        // Refuses "12abc" here. The end of the text passes, but parseJsonBounded then fails on the
        // container that is still open.
        if (! (c == 0 || c == ',' || c == '}' || c == ']' || juce::CharacterFunctions::isWhitespace (c)))
            return false;

        // int64 holds -2^63 but not +2^63.
        constexpr auto int64Max = (std::uint64_t) INT64_MAX;
        if (overflow || magnitude > int64Max + (negative ? 1u : 0u))
            return false;

        // The lowest int64 is picked out because its magnitude has no positive int64 to negate.
        // The size test that follows goes by magnitude, so -2147483648 becomes an int64 although
        // an int could hold it.
        const auto value = negative ? (magnitude == int64Max + 1 ? INT64_MIN : -(juce::int64) magnitude)
                                    : (juce::int64) magnitude;

        // As juce::JSON: a magnitude below 2^31 is an int, anything larger an int64.
        if ((magnitude >> 31) != 0)
            out = (juce::int64) value;
        else
            out = (int) value;
        return true;
    }
};

// One open array or object.
struct Container
{
    // Keeps the array or object alive; one of the two pointers below points into it and the other
    // stays null. The data sits on the heap under a reference count, so the pointer holds when the
    // stack's vector moves its Containers.
    juce::var value;
    juce::Array<juce::var>* array = nullptr;      // for an array
    juce::DynamicObject* object = nullptr;        // for an object
    juce::Identifier key;                         // the object's member being read
    bool wantItem = true;                         // just opened, or after a ","
    int members = 0;

    static Container open (bool isObject)
    {
        Container c;
        if (isObject)
        {
            c.object = new juce::DynamicObject();
            c.value = juce::var (c.object);
        }
        else
        {
            c.value = juce::var (juce::Array<juce::var>());
            // Has to come from the var, which holds its own array; the temporary passed to it is
            // gone.
            c.array = c.value.getArray();
        }
        return c;
    }

    juce::juce_wchar closer() const { return object != nullptr ? '}' : ']'; }

    // A repeated key replaces the earlier value. Clearing wantItem makes the parser ask for a
    // comma or the closer next.
    void add (juce::var v)
    {
        if (object != nullptr)
            object->setProperty (key, std::move (v));
        else
            array->add (std::move (v));
        wantItem = false;
    }
};
} // namespace

juce::var parseJsonBounded (const juce::String& text, int maxDepth)
{
    JsonReader in (text.getCharPointer());
    in.skipBlanks();

    const auto first = in.next();
    // The root must be a container, so the void var of a failure cannot be confused with a parsed
    // null. The root is itself one level, hence no maxDepth below 1.
    if ((first != '{' && first != '[') || maxDepth < 1)
        return {};

    std::vector<Container> stack;
    stack.push_back (Container::open (first == '{'));
    // Distinct keys of the whole text, not of one object.
    std::unordered_set<juce::String> names;

    for (;;)
    {
        // A reference into the vector: push_back and pop_back invalidate it, so code after either
        // must go through stack.back().
        auto& top = stack.back();
        in.skipBlanks();

        if (in.nextIs (top.closer()))
        {
            // "]" or "}" right after the opening, after a value, or after a trailing ",".
            auto done = std::move (top.value);
            stack.pop_back();
            // The root has closed; text after it is not read.
            if (stack.empty())
                return done;
            stack.back().add (std::move (done));
            continue;
        }

        if (! top.wantItem)
        {
            if (! in.nextIs (','))
                return {};
            // Goes round again instead of on to the item, so that a closer after the comma is
            // seen: [1,] gives one element, while [,] fails because a comma starts no value.
            top.wantItem = true;
            continue;
        }

        if (top.object != nullptr)
        {
            juce::String key;
            // Keys take double quotes only, though string values may use either kind. An empty key
            // is refused because juce::Identifier does not allow one.
            if (! in.nextIs ('"') || ! in.readString ('"', key) || key.isEmpty())
                return {};

            in.skipBlanks();
            if (! in.nextIs (':'))
                return {};

            // Counted per object, with repeated keys included.
            if (++top.members > jsonMemberLimit)
                return {};
            // Has to come before the Identifier is made, since JUCE puts the text of each
            // Identifier in a pool shared by the whole process.
            if (names.insert (key).second && (int) names.size() > jsonNameLimit)
                return {};
            // Stored in the Container because the value may be a container itself, added many
            // turns later when it closes.
            top.key = juce::Identifier (key);
        }

        in.skipBlanks();
        juce::var value;

        // Handled before the switch because readNumber needs the first digit unread, and next()
        // would consume it.
        if (juce::CharacterFunctions::isDigit (in.peek()))
        {
            if (! in.readNumber (false, value))
                return {};
            stack.back().add (std::move (value));
            continue;
        }

        const auto c = in.next();

        switch (c)
        {
            case '{':
            case '[':
                // The stack holds the open containers, so with maxDepth 2 the text [[1]] passes
                // and [[[1]]] fails at its third bracket.
                if ((int) stack.size() >= maxDepth)
                    return {};
                top.wantItem = false;   // the child is added when it closes
                stack.push_back (Container::open (c == '{'));
                continue;

            case '"':
            case '\'':
            {
                juce::String s;
                if (! in.readString (c, s))
                    return {};
                value = s;
                break;
            }

            case '-':
                // Blanks may stand after the sign: "- 5" reads as -5.
                in.skipBlanks();
                if (! in.readNumber (true, value))
                    return {};
                break;

            case 't':
                if (! in.literal ("rue"))
                    return {};
                value = true;
                break;

            case 'f':
                if (! in.literal ("alse"))
                    return {};
                value = false;
                break;

            case 'n':
                if (! in.literal ("ull"))
                    return {};
                // Nothing to assign: value is still the void var it was created as, which stands
                // for null.
                break;

            default:
                return {};
        }

        stack.back().add (std::move (value));
    }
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

    // Whole values keep one decimal, "3.0", so that readNumber gives a double back and not an int.
    if (value == std::floor (value) && std::abs (value) < 1.0e15)
        return juce::String (value, 1);

    // As many decimals as a double holds for this magnitude, 15 at most.
    const auto magnitude = std::abs (value);
    int decimals = 15;
    // Takes one decimal off for each whole digit after the first: 1234.5 passes 10, 100 and 1000,
    // so it gets 12 decimals, and the zeros are trimmed below.
    for (double limit = 10.0; magnitude >= limit && decimals > 1; limit *= 10.0)
        --decimals;

    auto text = juce::String (value, decimals);
    // Without a point, trailing zeros would belong to the whole part and trimming them would
    // change the value. With one, 1.0e15 is cut down to its bare point and gets a zero back.
    if (text.containsChar ('.'))
    {
        text = text.trimCharactersAtEnd ("0");
        if (text.endsWithChar ('.'))
            text << "0";
    }
    return text;
}

std::optional<int> intFromJson (const juce::var& v)
{
    constexpr auto lo = (juce::int64) std::numeric_limits<int>::min();
    constexpr auto hi = (juce::int64) std::numeric_limits<int>::max();

    // A bool counts as 0 or 1.
    if (v.isInt() || v.isBool())
        return (int) v;

    if (v.isInt64())
    {
        const auto n = (juce::int64) v;
        return n >= lo && n <= hi ? std::optional<int> ((int) n) : std::nullopt;
    }

    if (v.isDouble())
    {
        // Fractions are cut towards zero: 2.9 gives 2, -2.9 gives -2, and 2147483647.5 still gives
        // 2147483647.
        const auto d = (double) v;
        // Written so that NaN fails too; truncation keeps (lo - 1, hi + 1) inside int.
        return d > (double) lo - 1.0 && d < (double) hi + 1.0 ? std::optional<int> ((int) d) : std::nullopt;
    }

    if (! v.isString())
        return std::nullopt;

    // String::getIntValue's reading (blanks, a sign, digits), without its overflow.
    auto p = v.toString().getCharPointer().findEndOfWhitespace();
    const bool negative = *p == '-';
    if (*p == '-' || *p == '+')
        ++p;

    // Checked at each digit, so n stays far inside int64. One above hi is let through because
    // -2147483648 needs it; the last test refuses it without the minus. Reading stops at the first
    // other character: "12px" gives 12, and text without digits gives 0.
    juce::int64 n = 0;
    for (; *p >= '0' && *p <= '9'; ++p)
        if ((n = n * 10 + (juce::int64) (*p - '0')) > hi + 1)
            return std::nullopt;

    n = negative ? -n : n;
    return n >= lo && n <= hi ? std::optional<int> ((int) n) : std::nullopt;
}

namespace
{
// Whatever no branch takes is written as null: a void var, a double that is not finite, and a
// container met with no depth left. That bound also ends the recursion for an object that contains
// itself.
void writeJsonLine (juce::MemoryOutputStream& out, const juce::var& value, int depthLeft)
{
    if (value.isString())
        out << jsonQuoted (value.toString());
    else if (value.isBool())
        out << (static_cast<bool> (value) ? "true" : "false");
    else if (value.isInt() || value.isInt64())
        out << juce::String (static_cast<juce::int64> (value));
    else if (value.isDouble() && std::isfinite (static_cast<double> (value)))
        out << jsonNumber (static_cast<double> (value));
    else if (value.isArray() && depthLeft > 0)
    {
        out << "[";
        const auto& items = *value.getArray();
        for (int i = 0; i < items.size(); ++i)
        {
            if (i > 0)
                out << ", ";
            writeJsonLine (out, items.getReference (i), depthLeft - 1);
        }
        out << "]";
    }
    else if (auto* object = value.getDynamicObject(); object != nullptr && depthLeft > 0)
    {
        out << "{";
        const auto& properties = object->getProperties();
        for (int i = 0; i < properties.size(); ++i)
        {
            if (i > 0)
                out << ", ";
            out << jsonQuoted (properties.getName (i).toString()) << ": ";
            writeJsonLine (out, properties.getValueAt (i), depthLeft - 1);
        }
        out << "}";
    }
    else
        out << "null";
}
} // namespace

// maxDepth counts container levels: with 1, the array [1, [2]] is written as [1, null], and with 0
// a container at the root is itself null.
juce::String jsonLine (const juce::var& value, int maxDepth)
{
    juce::MemoryOutputStream out (256);
    writeJsonLine (out, value, maxDepth);
    return out.toUTF8();
}
