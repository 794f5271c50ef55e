#include "UpperCase.h"

namespace platform
{

char32_t toUpperCase (char32_t c) noexcept
{
    if (c >= U'a' && c <= U'z')
        return c - 0x20;

    // Latin-1: à..þ without ÷; ß, µ and the rest have no capital here.
    if (c >= 0xe0 && c <= 0xfe && c != 0xf7)
        return c - 0x20;

    if (c == 0xff)
        return 0x178; // ÿ → Ÿ

    // Latin Extended-A: capital and small letter side by side, the capital first in
    // 0100..0137 and 014A..0177, second in 0139..0148 and 0179..017E.
    if (c == 0x131)
        return U'I'; // dotless ı
    if ((c >= 0x100 && c <= 0x137 && c != 0x130) || (c >= 0x14a && c <= 0x177))
        return (c & 1) != 0 ? c - 1 : c;
    if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17e))
        return (c & 1) == 0 ? c - 1 : c;
    return c;
}

namespace
{
void append (std::string& out, char32_t c)
{
    if (c < 0x80)
    {
        out += (char) c;
    }
    else if (c < 0x800)
    {
        out += (char) (0xc0 | (c >> 6));
        out += (char) (0x80 | (c & 0x3f));
    }
    else if (c < 0x10000)
    {
        out += (char) (0xe0 | (c >> 12));
        out += (char) (0x80 | ((c >> 6) & 0x3f));
        out += (char) (0x80 | (c & 0x3f));
    }
    else
    {
        out += (char) (0xf0 | (c >> 18));
        out += (char) (0x80 | ((c >> 12) & 0x3f));
        out += (char) (0x80 | ((c >> 6) & 0x3f));
        out += (char) (0x80 | (c & 0x3f));
    }
}

/** The length of the valid UTF-8 sequence at s[i] and its character, or 0 when invalid. */
size_t decode (std::string_view s, size_t i, char32_t& c) noexcept
{
    const auto b = (unsigned char) s[i];
    size_t n = b < 0x80 ? 1 : (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xe ? 3 : (b >> 3) == 0x1e ? 4 : 0;
    if (n == 0 || i + n > s.size())
        return 0;

    c = n == 1 ? b : (char32_t) (b & (0x7f >> n));
    for (size_t k = 1; k < n; ++k)
    {
        const auto t = (unsigned char) s[i + k];
        if ((t & 0xc0) != 0x80)
            return 0;
        c = (c << 6) | (t & 0x3f);
    }

    static constexpr char32_t least[] = { 0, 0, 0x80, 0x800, 0x10000 };
    if (c < least[n] || c > 0x10ffff || (c >= 0xd800 && c <= 0xdfff))
        return 0; // overlong, beyond Unicode, or a surrogate

    return n;
}
}

std::string toUpperCase (std::string_view utf8)
{
    std::string out;
    out.reserve (utf8.size() + 8);

    for (size_t i = 0; i < utf8.size();)
    {
        char32_t c = 0;
        if (const auto n = decode (utf8, i, c); n > 0)
        {
            append (out, toUpperCase (c));
            i += n;
        }
        else
        {
            out += utf8[i++];
        }
    }

    return out;
}

} // namespace platform
