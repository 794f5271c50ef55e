/*
 * Checks how command lines are read for quit and self-test requests, with one table of rows for
 * each function. The line an instance starts with is split into tokens that must match exactly.
 * The handed-over line and the whole process line are only searched for the option as a piece of
 * text, so they also accept it inside longer words.
 */
#include "LaunchOptions.h"

#include <gtest/gtest.h>

namespace
{
struct LaunchRow
{
    const char* commandLine;
    bool quit;
    // 0 means that no self-test was asked for.
    int selfTestSeconds;
};

// GoogleTest finds this by argument-dependent lookup and names the row by its command line in
// messages.
void PrintTo (const LaunchRow& row, std::ostream* os) { *os << '\'' << row.commandLine << '\''; }

class StartingCommandLine : public ::testing::TestWithParam<LaunchRow> {};

TEST_P (StartingCommandLine, GivesQuitAndSelfTestLength)
{
    const auto& row = GetParam();
    const auto options = parseLaunchOptions (juce::String::fromUTF8 (row.commandLine));
    EXPECT_EQ (options.quit, row.quit) << row.commandLine;
    EXPECT_EQ (options.selfTestSeconds, row.selfTestSeconds) << row.commandLine;
}

// Without a positive number the length is 20; a positive one is raised to at least 6, so 3 gives 6
// and 7 stays 7. Quit wins over a self-test and leaves its length at 0.
INSTANTIATE_TEST_SUITE_P (Rows, StartingCommandLine, ::testing::Values (
    LaunchRow { "", false, 0 },
    LaunchRow { "somefile.scl", false, 0 },
    LaunchRow { "--quit", true, 0 },
    LaunchRow { "a --quit b", true, 0 },
    LaunchRow { "\n--quit\r", true, 0 },
    LaunchRow { "--QUIT", false, 0 },            // letter case counts
    LaunchRow { "--quitx", false, 0 },           // exact token only
    LaunchRow { "x--quit", false, 0 },
    LaunchRow { "\"--quit now\"", false, 0 },    // quoted text is one token
    LaunchRow { "--selftest", false, 20 },
    LaunchRow { "--selftest 3", false, 6 },      // never shorter than 6 s
    LaunchRow { "--selftest 6", false, 6 },
    LaunchRow { "--selftest 7", false, 7 },
    LaunchRow { "--selftest 30", false, 30 },
    LaunchRow { "--selftest\t12", false, 12 },
    LaunchRow { "--selftest word", false, 20 },
    LaunchRow { "--selftest -5", false, 20 },
    LaunchRow { "--selftest 0", false, 20 },
    LaunchRow { "--selftest --quit", true, 0 },  // quits at once, whatever else is asked
    LaunchRow { "--quit --selftest 9", true, 0 },
    LaunchRow { "--SelfTest 10", false, 0 },
    LaunchRow { "x--selftest 10", false, 0 }));

// Shared by the two suites below, which both expect a plain yes or no.
struct ContainsRow
{
    const char* text;
    bool expected;
};

void PrintTo (const ContainsRow& row, std::ostream* os) { *os << '\'' << row.text << '\''; }

class HandedOverCommandLine : public ::testing::TestWithParam<ContainsRow> {};

TEST_P (HandedOverCommandLine, QuitsOnQuitAnywhere)
{
    EXPECT_EQ (asksRunningInstanceToQuit (GetParam().text), GetParam().expected) << GetParam().text;
}

// "--quitter" counts here, although the token parser above turns down "--quitx". Letter case still
// matters.
INSTANTIATE_TEST_SUITE_P (Rows, HandedOverCommandLine, ::testing::Values (
    ContainsRow { "--quit", true },
    ContainsRow { "a b --quit", true },
    ContainsRow { "--quitter", true },
    ContainsRow { "\"x--quit\"", true },
    ContainsRow { "--Quit", false },
    ContainsRow { "", false },
    ContainsRow { "--selftest", false }));

class WholeCommandLine : public ::testing::TestWithParam<ContainsRow> {};

TEST_P (WholeCommandLine, AllowsSecondInstanceOnlyForSelfTest)
{
    EXPECT_EQ (allowsSecondInstance (GetParam().text), GetParam().expected) << GetParam().text;
}

// Only the self-test option decides: adding "--quit" to it changes nothing, and "--quit" alone is
// not enough.
INSTANTIATE_TEST_SUITE_P (Rows, WholeCommandLine, ::testing::Values (
    ContainsRow { "/opt/b/Brisqualen --selftest", true },
    ContainsRow { "/opt/b/Brisqualen --selftest 6", true },
    ContainsRow { "/opt/b/Brisqualen --quit --selftest", true },
    ContainsRow { "Brisqualen x--selftest5", true },
    ContainsRow { "/opt/b/Brisqualen", false },
    ContainsRow { "/opt/b/Brisqualen --quit", false },
    ContainsRow { "/opt/b/Brisqualen --SELFTEST", false }));
} // namespace
