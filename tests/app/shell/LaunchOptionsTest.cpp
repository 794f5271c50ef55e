#include "LaunchOptions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
juce::StringArray toArgs (const std::vector<std::string>& args)
{
    juce::StringArray out;
    for (const auto& a : args)
        out.add (juce::String::fromUTF8 (a.c_str()));
    return out;
}

std::string show (const std::vector<std::string>& args)
{
    std::string s;
    for (const auto& a : args)
        s += "[" + a + "]";
    return s;
}

//==============================================================================
// The arguments of a starting process: quit, self-test length, and whether it may run
// beside a running instance (a self-test run never becomes a normal start, nor the reverse).
struct LaunchRow
{
    std::vector<std::string> args;
    bool quit;
    int selfTestSeconds;
    bool runsBeside;
};

void PrintTo (const LaunchRow& row, std::ostream* os) { *os << show (row.args); }

class StartingArguments : public ::testing::TestWithParam<LaunchRow> {};

TEST_P (StartingArguments, GiveQuitSelfTestLengthAndSecondInstance)
{
    const auto& row = GetParam();
    const auto args = toArgs (row.args);
    const auto options = parseLaunchOptions (args);
    EXPECT_EQ (options.quit, row.quit) << show (row.args);
    EXPECT_EQ (options.selfTestSeconds, row.selfTestSeconds) << show (row.args);
    EXPECT_EQ (allowsSecondInstance (args), row.runsBeside) << show (row.args);
}

INSTANTIATE_TEST_SUITE_P (Rows, StartingArguments, ::testing::Values (
    LaunchRow { {}, false, 0, false },
    LaunchRow { { "somefile.scl" }, false, 0, false },
    LaunchRow { { "--quit" }, true, 0, false },
    LaunchRow { { "a", "--quit", "b" }, true, 0, false },
    LaunchRow { { "--QUIT" }, false, 0, false },                 // letter case counts
    LaunchRow { { "--quitx" }, false, 0, false },                // whole arguments only
    LaunchRow { { "x--quit" }, false, 0, false },
    LaunchRow { { "/x/my--quick--quit.scl" }, false, 0, false },
    LaunchRow { { "--quit now" }, false, 0, false },             // one argument holding a blank
    LaunchRow { { "\n--quit\r" }, false, 0, false },
    LaunchRow { { "--selftest" }, false, 20, true },
    LaunchRow { { "--selftest", "3" }, false, 6, true },         // never shorter than 6 s
    LaunchRow { { "--selftest", "6" }, false, 6, true },
    LaunchRow { { "--selftest", "7" }, false, 7, true },
    LaunchRow { { "--selftest", "30" }, false, 30, true },
    LaunchRow { { "--selftest", "+12" }, false, 12, true },
    LaunchRow { { "--selftest", "word" }, false, 20, true },
    LaunchRow { { "--selftest", "12abc" }, false, 20, true },    // not a whole number
    LaunchRow { { "--selftest", "-5" }, false, 20, true },
    LaunchRow { { "--selftest", "0" }, false, 20, true },
    LaunchRow { { "--selftest", "99999999999999999999" }, false, 2147483647, true },   // saturated, never wrapped
    LaunchRow { { "--selftest=6" }, false, 6, true },            // the same as "--selftest 6"
    LaunchRow { { "--selftest=30" }, false, 30, true },
    LaunchRow { { "--selftest=3" }, false, 6, true },
    LaunchRow { { "--selftest=" }, false, 20, true },
    LaunchRow { { "--selftest=x" }, false, 20, true },
    LaunchRow { { "--selftest=6", "9" }, false, 6, true },       // the number belongs to the "=" form
    LaunchRow { { "--selftest", "--quit" }, true, 0, true },     // quits at once, beside the instance
    LaunchRow { { "--quit", "--selftest", "9" }, true, 0, true },
    LaunchRow { { "--SelfTest", "10" }, false, 0, false },
    LaunchRow { { "--selftest6" }, false, 0, false },
    LaunchRow { { "x--selftest", "10" }, false, 0, false },
    LaunchRow { { "/x/--selftest=6.scl" }, false, 0, false }));

//==============================================================================
// What a second start hands over: only the whole argument "--quit" ends the running instance.
struct HandedOverRow
{
    std::vector<std::string> args;
    bool quits;
};

void PrintTo (const HandedOverRow& row, std::ostream* os) { *os << show (row.args); }

class HandedOverArguments : public ::testing::TestWithParam<HandedOverRow> {};

TEST_P (HandedOverArguments, QuitOnlyOnTheWholeArgument)
{
    EXPECT_EQ (asksRunningInstanceToQuit (toArgs (GetParam().args)), GetParam().quits) << show (GetParam().args);
}

INSTANTIATE_TEST_SUITE_P (Rows, HandedOverArguments, ::testing::Values (
    HandedOverRow { { "--quit" }, true },
    HandedOverRow { { "a b", "--quit" }, true },
    HandedOverRow { { "/x/my--quick--quit.scl" }, false },
    HandedOverRow { { "--quitter" }, false },
    HandedOverRow { { "x\" --quit \"y" }, false },
    HandedOverRow { { "--Quit" }, false },
    HandedOverRow { {}, false },
    HandedOverRow { { "" }, false },
    HandedOverRow { { "--selftest" }, false }));

// The Windows hand-over arrives as one text (JUCE's): split, quoted text staying one argument.
TEST (SplitCommandLine, KeepsQuotedTextTogether)
{
    EXPECT_TRUE (asksRunningInstanceToQuit (splitCommandLine ("a --quit b")));
    EXPECT_TRUE (asksRunningInstanceToQuit (splitCommandLine ("\t--quit\r\n")));
    EXPECT_FALSE (asksRunningInstanceToQuit (splitCommandLine ("\"C:\\x\\my --quit.scl\"")));
    EXPECT_FALSE (asksRunningInstanceToQuit (splitCommandLine ("C:\\x\\my--quick--quit.scl")));
    EXPECT_FALSE (asksRunningInstanceToQuit (splitCommandLine ("")));
}
} // namespace
