/*
 * Feeds texts to parseScl and checks either the description and the degrees in cents, or that
 * nothing is returned. Tables of valid and invalid texts carry most cases; further tests repeat
 * some texts with other line ends, read the longest permitted scale and read under a locale with a
 * decimal comma. That last test changes the locale of the whole process, so a guard object must
 * put it back before other tests run.
 */
#include "Scala.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <string>
#include <vector>

namespace
{
struct ValidCase
{
    const char* what;
    // A std::string, since a case may hold a NUL. Such a text is built with its length, sizeof
    // minus 1 for the literal's own terminator; otherwise it would end at the NUL and the case
    // would test nothing.
    std::string text;
    std::string description;
    // In cents. A token with a point is read as cents, one without as a ratio: "100.0" gives 100,
    // but "100" gives 1200 * log2 (100), about 7972.63. By the same rule "0x1.8p1" is 3 cents.
    std::vector<double> degrees;
};

// Expected cents written out, so the test does not repeat the reader's arithmetic.
const ValidCase validCases[] = {
    { "CR LF line ends and leading comments", "! a comment\r\n!\r\nMy scale\r\n2\r\n3/2\r\n2/1\r\n",
      "My scale", { 701.9550008653874, 1200 } },
    { "comments and blank lines after the description", "d\n\n   \n2 notes\n! between\n\n  100.0 first\n\t\n2/1 octave\n",
      "d", { 100, 1200 } },
    { "a description that looks like a count", "5\n1\n2/1\n", "5", { 1200 } },
    { "a count with a plus sign", "d\n+2\n100.0\n200.0\n", "d", { 100, 200 } },
    { "a count with leading zeros", "d\n003\n1.\n2.\n3.\n", "d", { 1, 2, 3 } },
    { "a ratio token with words behind it", "d\n1\n100 cents\n", "d", { 7972.627427729 } },
    { "a bare integer is a ratio", "d\n2\n5\n2\n", "d", { 2786.3137138648344, 1200 } },
    { "cent forms strtod reads", "d\n6\n100.\n.5\n-15.3\n1.2e2\n0x1.8p1\n0.0\n", "d", { 100, 0.5, -15.3, 120, 3, 0 } },
    { "a hexadecimal ratio", "d\n1\n0x10/0x4\n", "d", { 2400 } },
    { "degrees in any order, zero and negative", "d\n3\n-50.0\n0.0\n1/2\n", "d", { -50, 0, -1200 } },
    { "stops after the announced count", "d\n3\n1.0\n2.0\n3.0\nnonsense\n3/0\n", "d", { 1, 2, 3 } },
    { "the rest of the text is not read", std::string ("d\n1\n2/1\n\0garbage", sizeof "d\n1\n2/1\n\0garbage" - 1), "d", { 1200 } },
    { "an empty description", "\n1\n2/1\n", "", { 1200 } },
    { "a blank description kept verbatim", "  \t \n1\n2/1\n", "  \t ", { 1200 } },
    { "blanks then '!' is a description, not a comment", " ! x\n1\n2/1\n", " ! x", { 1200 } },
    { "a CR before CR LF is a line end of its own", "d\r\r\n1\r\n2/1\r\r\n", "d", { 1200 } },
    { "CR only (old Mac files)", "! c\rMy scale\r2\r3/2\r2/1\r", "My scale", { 701.9550008653874, 1200 } },
    { "CR, LF and CR LF mixed", "! c\r\nMy scale\r2\n\r3/2\r\n2/1", "My scale", { 701.9550008653874, 1200 } },
    { "a last line without a newline", "d\n1\n3/2", "d", { 701.9550008653874 } },
    { "tokens end at tab, vertical tab and form feed", "d\n2\t\n\v3/2\fx\n2/1\tx\n", "d", { 701.9550008653874, 1200 } },
    { "bytes of the description pass through", "Rast \xc3\xa7\xc4\x9f \xff\n1\n2/1\n", "Rast \xc3\xa7\xc4\x9f \xff", { 1200 } },
};

TEST (ParseScl, ReadsValidScales)
{
    // The two ASSERTs in the loop protect what follows: the first the use of the optional, the
    // second the indexing of both vectors. A failure there ends the whole test, so later rows
    // don't run.
    for (const auto& c : validCases)
    {
        SCOPED_TRACE (c.what);
        const auto scale = parseScl (c.text);
        ASSERT_TRUE (scale.has_value());
        EXPECT_EQ (scale->description, c.description);
        ASSERT_EQ (scale->degrees.size(), c.degrees.size());
        for (size_t i = 0; i < c.degrees.size(); ++i)
            EXPECT_NEAR (scale->degrees[i], c.degrees[i], 1e-9) << "degree " << i;
    }
}

// Each text read with LF, CR LF and lone CR line ends gives the same scale.
TEST (ParseScl, ReadsEveryLineEndAlike)
{
    // Written with LF and converted below. The last text is invalid on purpose: a failure must
    // also be the same for all line ends.
    const std::string texts[] = {
        "! comment\n!\nMy scale\n 3 notes\n! between\n\n100.0 first\n3/2\n2/1\n",
        "\n1\n2/1\n",                          // an empty description
        "d\n2\n1.\n2.\nnonsense\n",             // the rest is not read
        "d\n2\n1.\n",                           // too few degrees: fails with every line end
    };

    for (const auto& lf : texts)
    {
        // The LF reading serves as the reference and may be empty, so it is not dereferenced until
        // both results are known to hold a value.
        const auto expected = parseScl (lf);
        for (const std::string end : { "\r\n", "\r" })
        {
            std::string text;
            // Each LF becomes the whole line end, so two LFs in a row turn into "\r\n\r\n" or
            // "\r\r" and must still count as two lines.
            for (char c : lf)
                text += c == '\n' ? end : std::string (1, c);
            SCOPED_TRACE (end == "\r" ? "CR" : "CR LF");
            SCOPED_TRACE (lf);
            const auto scale = parseScl (text);
            ASSERT_EQ (scale.has_value(), expected.has_value());
            if (scale)
            {
                EXPECT_EQ (scale->description, expected->description);
                // Exact equality is right here: the same tokens go through the same arithmetic, so
                // not even the last bit may differ.
                EXPECT_EQ (scale->degrees, expected->degrees);
            }
        }
    }
}

struct InvalidCase
{
    const char* what;
    std::string text;
};

// Many rows differ from a valid text in one detail. 4294967297 wrapped to 32 bits would be 1, and
// the one degree after it would make the scale pass. "-5" has no point and is thus a negative
// ratio, while "-5.0" would be cents. In 1e300/1e-300 both parts are finite but the quotient
// overflows.
const InvalidCase invalidCases[] = {
    { "empty text", "" },
    { "only comments", "! one\n!two\n" },
    { "only a description", "My scale\n" },
    { "a description and blank lines", "My scale\n\n  \n" },
    { "count 0", "d\n0\n" },
    { "count 1025", "d\n1025\n2/1\n" },
    { "count -3", "d\n-3\n2/1\n" },
    { "count 12abc", "d\n12abc\n2/1\n" },
    { "count 12.0", "d\n12.0\n2/1\n" },
    { "count twelve", "d\ntwelve\n2/1\n" },
    { "a lone sign as count", "d\n+\n2/1\n" },
    { "count 2^32 + 1, which a 32-bit wrap would make 1", "d\n4294967297\n2/1\n" },
    { "count 2^64 + 1", "d\n18446744073709551617\n2/1\n" },
    { "a count of 12 with 11 degrees", "d\n12\n1.\n2.\n3.\n4.\n5.\n6.\n7.\n8.\n9.\n10.\n11.\n" },
    { "degree 3/0", "d\n1\n3/0\n" },
    { "degree 0/1", "d\n1\n0/1\n" },
    { "degree -5", "d\n1\n-5\n" },
    { "degree /2", "d\n1\n/2\n" },
    { "degree 3/", "d\n1\n3/\n" },
    { "degree 3/2/1", "d\n1\n3/2/1\n" },
    { "degree 3.0/2", "d\n1\n3.0/2\n" },
    { "degree 1.5/2", "d\n1\n1.5/2\n" },
    { "degree nan", "d\n1\nnan\n" },
    { "degree nan/1", "d\n1\nnan/1\n" },
    { "degree abc", "d\n1\nabc\n" },
    { "degree 1,5 (a comma is no decimal point)", "d\n1\n1,5\n" },
    { "degree 1.5.", "d\n1\n1.5.\n" },
    { "a NUL inside a degree", std::string ("d\n1\n3\0/2\n", sizeof "d\n1\n3\0/2\n" - 1) },
    { "a bad degree before the count is reached", "d\n2\n2/1\nbad\n" },
    // Not finite: each would give infinite or NaN cents.
    { "degree inf", "d\n1\ninf\n" },
    { "degree 1e999", "d\n1\n1e999\n" },
    { "degree 1/1e999", "d\n1\n1/1e999\n" },
    { "degree 1e300/1e-300", "d\n1\n1e300/1e-300\n" },
    { "degree 1.e999 in cents", "d\n1\n1.e999\n" },
    { "degree -1.e999 in cents", "d\n1\n-1.e999\n" },
    { "degree infinity/2", "d\n1\ninfinity/2\n" },
};

TEST (ParseScl, RejectsInvalidTexts)
{
    for (const auto& c : invalidCases)
    {
        SCOPED_TRACE (c.what);
        EXPECT_FALSE (parseScl (c.text).has_value());
    }
}

// 1024 degrees is the upper limit; the invalid table has 1025.
TEST (ParseScl, ReadsTheLargestScale)
{
    std::string text = "1024 steps\n1024\n";
    // The degrees run from 1.5 to 1024.5. Halves are exact in binary, so the first and last can be
    // compared without a tolerance.
    for (int i = 1; i <= 1024; ++i)
        text += std::to_string (i) + ".5\n";

    const auto scale = parseScl (text);
    ASSERT_TRUE (scale.has_value());
    ASSERT_EQ (scale->degrees.size(), 1024u);
    EXPECT_EQ (scale->degrees.front(), 1.5);
    EXPECT_EQ (scale->degrees.back(), 1024.5);
}

// Restores the C locale when a test leaves.
struct LocaleGuard
{
    // A destructor, so it also runs when a failed ASSERT or GTEST_SKIP returns early. Otherwise
    // the decimal comma would stay in force for later tests in this process.
    ~LocaleGuard() { std::setlocale (LC_ALL, "C"); }
};

// Tries the names by which systems know the German locale and stops at the first that works,
// leaving it in force; the caller has to restore it. A failed setlocale changes nothing, so on
// false the locale is as before.
bool useCommaLocale()
{
#if defined (_WIN32)
    for (auto* name : { "de-DE", "German_Germany.1252", "deu" })
#else
    for (auto* name : { "de_DE.UTF-8", "de_DE.utf8", "de_DE" })
#endif
        if (std::setlocale (LC_ALL, name) != nullptr)
            return true;

#if defined (BRISQUALEN_TEST_LOCALE_DIR) && ! defined (_WIN32)
    // The set-up script builds de_DE into the build tree when the system has none.
    setenv ("LOCPATH", BRISQUALEN_TEST_LOCALE_DIR, 1);
    // A second try, now that LOCPATH names the build tree's folder. The variable stays set
    // afterwards; LocaleGuard restores the locale, not the environment.
    if (std::setlocale (LC_ALL, "de_DE.UTF-8") != nullptr)
        return true;
#endif
    return false;
}

TEST (ParseScl, ReadsPointDecimalsInACommaLocale)
{
    // Made before the switch, so that each way out of the test passes through it.
    LocaleGuard guard;
    if (! useCommaLocale())
        GTEST_SKIP() << "no de_DE locale here";

    // Proves the locale really is in force for the C library.
    ASSERT_EQ (std::strtod ("1,5", nullptr), 1.5);

    // In this locale strtod stops at a point and would read "100.25" as 100, so the parser must
    // not depend on the locale's decimal sign. The expected values 100.25, 150 and 1200 are
    // compared exactly.
    const auto scale = parseScl ("d\n3\n100.25\n1.5e2\n2/1\n");
    ASSERT_TRUE (scale.has_value());
    EXPECT_EQ (scale->degrees, (std::vector<double> { 100.25, 150, 1200 }));
    EXPECT_FALSE (parseScl ("d\n1\n100,25\n").has_value()) << "a comma read as a ratio must fail";
}
} // namespace
