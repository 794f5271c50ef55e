#include "Scala.h"

#include "platform/CNumbers.h"

#include <cmath>
#include <string_view>

namespace
{
constexpr long long maxDegrees = 1024;

// The white space that separates tokens, fixed rather than taken from the locale.
bool isBlank (char c) noexcept
{
    return c == ' ' || c == '\t' || c == '\v' || c == '\f' || c == '\r' || c == '\n';
}

struct Line
{
    const char* begin;
    const char* end;
};

/** The first run of non-blank characters in line; empty when the line has none. */
Line firstToken (Line line) noexcept
{
    auto* p = line.begin;
    while (p != line.end && isBlank (*p))
        ++p;

    auto* q = p;
    while (q != line.end && ! isBlank (*q))
        ++q;

    return { p, q };
}

/** A count as strtol reads it in base 10, the whole token consumed. Saturates instead of
    overflowing, so a huge count fails the range check rather than wrapping into it.
*/
bool readCount (Line token, long long& count) noexcept
{
    auto* p = token.begin;
    bool negative = false;

    if (p != token.end && (*p == '+' || *p == '-'))
        negative = (*p++ == '-');

    if (p == token.end)
        return false;

    long long value = 0;
    for (; p != token.end; ++p)
    {
        if (*p < '0' || *p > '9')
            return false;

        if (value <= maxDegrees)
            value = value * 10 + (*p - '0');
    }

    count = negative ? -value : value;
    return true;
}

/** One number as strtod reads it, with '.' as the decimal point; the whole part must be
    consumed. scratch only holds a NUL-terminated copy for strtod.
*/
bool readNumber (const char* begin, const char* end, std::string& scratch, double& value)
{
    if (begin == end)
        return false;

    scratch.assign (begin, end);
    char* stop = nullptr;
    value = strtodC (scratch.c_str(), &stop);

    // An embedded NUL stops strtod early and fails here, as any other stray character does.
    return stop == scratch.c_str() + scratch.size();
}

bool readDegree (Line token, std::string& scratch, double& cents)
{
    const std::string_view text (token.begin, static_cast<size_t> (token.end - token.begin));

    if (text.find ('.') != std::string_view::npos)
    {
        if (! readNumber (token.begin, token.end, scratch, cents))
            return false;
    }
    else
    {
        const auto slash = text.find ('/');
        auto* numEnd = slash == std::string_view::npos ? token.end : token.begin + slash;

        double num = 0, den = 1;
        if (! readNumber (token.begin, numEnd, scratch, num))
            return false;
        if (numEnd != token.end && ! readNumber (numEnd + 1, token.end, scratch, den))
            return false;

        // Written so that NaN fails too.
        if (! (num > 0 && den > 0))
            return false;

        cents = 1200.0 * std::log2 (num / den);
    }

    // inf, 1e999 or 1/1e999 would poison every tuning built from the scale.
    return std::isfinite (cents);
}
} // namespace

std::optional<ScalaScale> parseScl (const std::string& text)
{
    enum class Phase { description, count, degrees };

    ScalaScale scale;
    auto phase = Phase::description;
    long long count = 0;
    std::string scratch;

    const char* p = text.data();
    const char* const textEnd = p + text.size();

    while (p != textEnd)
    {
        // A line ends at LF, CRLF or a lone CR (old Mac files), all alike.
        const char* lineEnd = p;
        while (lineEnd != textEnd && *lineEnd != '\n' && *lineEnd != '\r')
            ++lineEnd;

        const Line line { p, lineEnd };
        p = lineEnd;
        if (p != textEnd && *p++ == '\r' && p != textEnd && *p == '\n')
            ++p;

        if (line.begin != line.end && *line.begin == '!')
            continue;

        if (phase == Phase::description)
        {
            scale.description.assign (line.begin, line.end);
            phase = Phase::count;
            continue;
        }

        const auto token = firstToken (line);
        if (token.begin == token.end)
            continue;

        if (phase == Phase::count)
        {
            if (! readCount (token, count) || count < 1 || count > maxDegrees)
                return std::nullopt;

            scale.degrees.reserve (static_cast<size_t> (count));
            phase = Phase::degrees;
            continue;
        }

        double cents = 0;
        if (! readDegree (token, scratch, cents))
            return std::nullopt;

        scale.degrees.push_back (cents);
        if (static_cast<long long> (scale.degrees.size()) == count)
            return scale;
    }

    return std::nullopt;
}
