#include "CNumbers.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

// The C libraries disagree: glibc's strtod_l reads hexadecimal numbers, MinGW's _strtod_l
// (msvcrt) does not, and MinGW's plain strtod follows the process locale. So the grammar is
// scanned here and the digits converted by std::from_chars, which is correctly rounded,
// ignores the locale and is the same code on every platform.

namespace
{
bool isSpace (char c) noexcept
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool isDigit (char c) noexcept { return c >= '0' && c <= '9'; }

bool isHexDigit (char c) noexcept
{
    return isDigit (c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

char lower (char c) noexcept { return c >= 'A' && c <= 'Z' ? (char) (c - 'A' + 'a') : c; }

/** True when p starts with word (lower case), letter case ignored. */
bool startsWith (const char* p, const char* word) noexcept
{
    for (; *word != '\0'; ++p, ++word)
        if (lower (*p) != *word)
            return false;
    return true;
}

/** The end of "e" or "p" with an optional sign and at least one digit, else p itself. */
const char* skipExponent (const char* p, char letter, long long& exponent) noexcept
{
    if (lower (*p) != letter)
        return p;

    auto* q = p + 1;
    const bool negative = *q == '-';
    if (*q == '+' || *q == '-')
        ++q;
    if (! isDigit (*q))
        return p;

    long long value = 0;
    for (; isDigit (*q); ++q)
        if (value < 1000000000)   // far beyond any finite or subnormal double; saturates
            value = value * 10 + (*q - '0');

    exponent = negative ? -value : value;
    return q;
}

/** Digits of base 10 or 16 with an optional point: where they end, or null without a
    digit. magnitude is the position of the first non-zero digit relative to the point
    (1 for "1", 0 for "0.1", -1 for "0.01"), in digits; it only decides between overflow
    and underflow.
*/
const char* skipMantissa (const char* p, bool hex, long long& magnitude) noexcept
{
    auto digit = [hex] (char c) { return hex ? isHexDigit (c) : isDigit (c); };
    bool any = false, nonZero = false;
    long long position = 0;   // digits before the point, minus leading zeros after it

    for (; digit (*p); ++p, any = true)
    {
        nonZero = nonZero || *p != '0';
        if (nonZero)
            ++position;
    }
    if (*p == '.')
        for (++p; digit (*p); ++p, any = true)
        {
            if (nonZero)
                break;
            if (*p != '0')
                nonZero = true;
            else
                --position;
        }
    while (digit (*p))
        ++p;

    magnitude = position;
    return any ? p : nullptr;
}
} // namespace

double strtodC (const char* text, char** end) noexcept
{
    auto finish = [&] (const char* stop, double value)
    {
        if (end != nullptr)
            *end = const_cast<char*> (stop);
        return value;
    };

    const char* p = text;
    while (isSpace (*p))
        ++p;

    const bool negative = *p == '-';
    if (*p == '+' || *p == '-')
        ++p;
    auto sign = [negative] (double v) { return negative ? -v : v; };

    if (startsWith (p, "inf"))
        return finish (p + (startsWith (p, "infinity") ? 8 : 3), sign (std::numeric_limits<double>::infinity()));

    if (startsWith (p, "nan"))
    {
        const char* stop = p + 3;
        if (*stop == '(')
        {
            const char* q = stop + 1;
            while (isDigit (*q) || (lower (*q) >= 'a' && lower (*q) <= 'z') || *q == '_')
                ++q;
            if (*q == ')')
                stop = q + 1;
        }
        return finish (stop, sign (std::numeric_limits<double>::quiet_NaN()));
    }

    // "0x" counts only when a hexadecimal digit follows it (with or without a point);
    // otherwise the number is the "0" before the x.
    const bool hex = p[0] == '0' && lower (p[1]) == 'x';
    const char* digits = hex ? p + 2 : p;
    long long magnitude = 0;
    const char* mantissaEnd = skipMantissa (digits, hex, magnitude);

    if (mantissaEnd == nullptr && hex)
    {
        digits = p;
        mantissaEnd = skipMantissa (digits, false, magnitude);
    }
    if (mantissaEnd == nullptr)
        return finish (text, 0.0);

    const bool isHex = digits != p;
    long long exponent = 0;
    const char* stop = skipExponent (mantissaEnd, isHex ? 'p' : 'e', exponent);

    double value = 0;
    const auto result = std::from_chars (digits, stop, value,
                                         isHex ? std::chars_format::hex : std::chars_format::general);

    if (result.ec == std::errc::result_out_of_range)
    {
        // strtod's answers: infinity when too large, zero when too small.
        const long long bits = isHex ? magnitude * 4 + exponent : 0;
        const bool tooLarge = isHex ? bits > 0 : magnitude + exponent > 0;
        value = tooLarge ? std::numeric_limits<double>::infinity() : 0.0;
    }
    else if (result.ec != std::errc() || result.ptr != stop)
    {
        return finish (text, 0.0);   // cannot happen for the text scanned above
    }

    return finish (stop, sign (value));
}
