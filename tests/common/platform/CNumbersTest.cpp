#include "platform/CNumbers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>

#if ! defined (_WIN32)
 #include <locale.h>
#endif

namespace
{
constexpr double inf = std::numeric_limits<double>::infinity();
constexpr double nan = std::numeric_limits<double>::quiet_NaN();

struct NumberCase
{
    const char* text;
    double value;
    size_t used;   // characters consumed
};

// What glibc's strtod answers in the C locale; the reader must give it on every platform.
const NumberCase numberCases[] = {
    // decimal, with and without a point or an exponent
    { "1.5", 1.5, 3 },
    { "-15.3", -15.3, 5 },
    { "100.", 100, 4 },
    { ".5", 0.5, 2 },
    { "+.5", 0.5, 3 },
    { "007", 7, 3 },
    { "1e3", 1000, 3 },
    { "1E-2", 0.01, 4 },
    { "1.2e+2", 120, 6 },
    { "123456789012345678901234567890", 0x1.8ee90ff6c373ep+96, 30 },
    { "0.1", 0x1.999999999999ap-4, 3 },
    // hexadecimal, with and without a point or a binary exponent
    { "0x10", 16, 4 },
    { "0x1p3", 8, 5 },
    { "0X1.8P1", 3, 7 },
    { "-0x.8", -0.5, 5 },
    { "0xA/4", 10, 3 },
    { "0x123456789abcdef123p0", 0x1.23456789abcdfp+68, 22 },
    { "0x1.fffffffffffff7ffp1023", 0x1.fffffffffffffp+1023, 25 },
    { "0x1p-1074", 0x1p-1074, 9 },
    { "0x1.0000000000001p-1075", 0x1p-1074, 23 },
    { "0x1p-1075", 0, 9 },
    // out of range: infinity or zero, with the sign
    { "0x1.fffffffffffff8p1023", inf, 23 },
    { "1.7976931348623159e308", inf, 22 },
    { "1e400", inf, 5 },
    { "-1e400", -inf, 6 },
    { "1e99999999999999999999", inf, 22 },
    { "1e-400", 0, 6 },
    { "-1e-400", -0.0, 7 },
    { "1e-99999999999999999999", 0, 23 },
    { "0e99999999999999999999", 0, 22 },
    { "2.4703282292062327e-324", 0, 23 },
    { "2.4703282292062328e-324", 0x1p-1074, 23 },
    { "4.9406564584124654e-324", 0x1p-1074, 23 },
    // inf and nan in any letter case
    { "inf", inf, 3 },
    { "-Infinity", -inf, 9 },
    { "INFINIT", inf, 3 },
    { "nan", nan, 3 },
    { "NaN(123_ab)", nan, 11 },
    { "nan(1", nan, 3 },
    { "nan()", nan, 5 },
    // leading white space, trailing junk
    { " \t\n\v\f\r+2.5e2x", 250, 12 },
    { "1,5", 1, 1 },
    { "1e", 1, 1 },
    { "1e+", 1, 1 },
    { "1.5e+x", 1.5, 3 },
    { "3/2", 3, 1 },
    { "0x", 0, 1 },
    { "0xg", 0, 1 },
    { "0x.p1", 0, 1 },
    { "0x1p", 1, 3 },
    { "00x1", 0, 2 },
    { "1.5.", 1.5, 3 },
    // no number at all: zero, nothing consumed
    { "", 0, 0 },
    { " ", 0, 0 },
    { "abc", 0, 0 },
    { "-", 0, 0 },
    { ".", 0, 0 },
    { "+-1", 0, 0 },
    { "in", 0, 0 },
    { "e5", 0, 0 },
};

void expectSameDouble (double actual, double expected)
{
    if (std::isnan (expected))
        EXPECT_TRUE (std::isnan (actual)) << actual;
    else
        EXPECT_EQ (actual, expected) << std::hexfloat << actual << " instead of " << expected;
    EXPECT_EQ (std::signbit (actual), std::signbit (expected)) << "sign";
}

TEST (StrtodC, ReadsEveryFormAsStrtodDoesInTheCLocale)
{
    for (const auto& c : numberCases)
    {
        SCOPED_TRACE (std::string ("\"") + c.text + "\"");
        char* end = nullptr;
        expectSameDouble (strtodC (c.text, &end), c.value);
        EXPECT_EQ ((size_t) (end - c.text), c.used);
    }
}

TEST (StrtodC, AcceptsANullEndPointer)
{
    EXPECT_EQ (strtodC ("0x1p3", nullptr), 8.0);
}

#if ! defined (_WIN32)
// glibc is the reference: the same value and end for the table above and for texts made
// of the characters that matter to the grammar.
TEST (StrtodC, AgreesWithGlibcOnGeneratedTexts)
{
    const locale_t c = newlocale (LC_ALL_MASK, "C", (locale_t) 0);
    ASSERT_NE (c, (locale_t) 0);

    const char alphabet[] = "0123456789abcdefABCDEFxXpPeE.+- \tinftyINFTYnN()_,";
    std::mt19937 random (53);
    std::uniform_int_distribution<size_t> pick (0, sizeof (alphabet) - 2), length (0, 12);

    const size_t tableSize = sizeof (numberCases) / sizeof (numberCases[0]);
    for (size_t i = 0; i < tableSize + 200000; ++i)
    {
        std::string text;
        if (i < tableSize)
            text = numberCases[i].text;
        else
            for (size_t n = length (random); n > 0; --n)
                text += alphabet[pick (random)];

        char* endC = nullptr;
        char* endGlibc = nullptr;
        const double ours = strtodC (text.c_str(), &endC);
        const double glibc = strtod_l (text.c_str(), &endGlibc, c);

        ASSERT_EQ (endC, endGlibc) << '"' << text << '"';
        if (std::isnan (glibc))
            ASSERT_TRUE (std::isnan (ours)) << '"' << text << '"';
        else
            ASSERT_EQ (std::memcmp (&ours, &glibc, sizeof ours), 0)
                << '"' << text << "\": " << std::hexfloat << ours << " instead of " << glibc;
    }
    freelocale (c);
}
#endif
} // namespace
