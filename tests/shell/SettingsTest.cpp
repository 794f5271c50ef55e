/*
 * Checks where the settings file lies, that normal runs save it while self-test runs leave it
 * alone, and how the tray language follows the saved view state. The fixture points HOME at a new
 * folder before each of its tests and puts the old value back afterwards. Tests open settings with
 * a self-test flag and close them with the same flag, since both calls take it. The language cases
 * are table rows run through one parameterised test.
 */
#include "Settings.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace
{
// Every test here runs with HOME in a fresh temporary folder, so ~/.config is its own.
class SettingsFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        home = juce::File::createTempFile ("home");
        ASSERT_TRUE (home.createDirectory());
        // Copied into a string because the pointer from getenv may become invalid once setenv
        // changes the variable.
        oldHome = std::getenv ("HOME") != nullptr ? std::getenv ("HOME") : "";
        setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
    }

    void TearDown() override
    {
        setenv ("HOME", oldHome.c_str(), 1);
        home.deleteRecursively();
    }

    juce::File home;
    std::string oldHome;
};

TEST_F (SettingsFixture, FileLiesInMakerFolderUnderConfig)
{
    EXPECT_EQ (settingsFilePath(), home.getChildFile (".config/Varnoth Audio/Brisqualen.settings"));
}

TEST_F (SettingsFixture, NormalRunSavesAndNextStartReadsBack)
{
    auto settings = openSettings (false);
    EXPECT_EQ (settings->getValue ("outputMode", "auto"), "auto");   // missing file: defaults
    settings->setValue ("outputMode", "mpe");
    closeSettings (settings, false);
    // closeSettings() takes the pointer by reference and leaves it null, so the file below is read
    // after its first user has gone.
    EXPECT_EQ (settings, nullptr);

    ASSERT_TRUE (settingsFilePath().existsAsFile());
    auto again = openSettings (false);
    // No default is given here, so a value that was not saved cannot pass by accident.
    EXPECT_EQ (again->getValue ("outputMode"), "mpe");
    closeSettings (again, false);
}

TEST_F (SettingsFixture, SelfTestRunReadsButNeverWritesTheFile)
{
    {
        // A normal run writes the file first, so that the self-test run has something to read and
        // something it could spoil.
        auto user = openSettings (false);
        user->setValue ("input", "dev-1");
        closeSettings (user, false);
    }
    const auto before = settingsFilePath().loadFileAsString();

    auto selfTest = openSettings (true);
    EXPECT_EQ (selfTest->getValue ("input"), "dev-1");
    // Changes an existing key and adds a new one; neither may show up in the file.
    selfTest->setValue ("input", "");
    selfTest->setValue ("uiState", "{\"v\":1}");
    juce::Thread::sleep (50);
    closeSettings (selfTest, true);

    EXPECT_EQ (settingsFilePath().loadFileAsString(), before);
}

TEST_F (SettingsFixture, SelfTestRunCreatesNoFileWhereThereWasNone)
{
    auto selfTest = openSettings (true);
    selfTest->setValue ("outputMode", "mts");
    closeSettings (selfTest, true);
    EXPECT_FALSE (settingsFilePath().exists());
}

struct TrayLanguageRow
{
    const char* uiState;   // nullptr: key absent
    bool turkish;
};

// GoogleTest finds this by its name and argument type, and prints the JSON text instead of the raw
// bytes of the row.
void PrintTo (const TrayLanguageRow& row, std::ostream* os)
{
    *os << (row.uiState != nullptr ? row.uiState : "(absent)");
}

class TrayLanguage : public SettingsFixture, public ::testing::WithParamInterface<TrayLanguageRow> {};

TEST_P (TrayLanguage, FollowsSavedViewLanguage)
{
    auto settings = openSettings (true);
    // A null row leaves the key unset, which is a different case from the row with an empty
    // string.
    if (GetParam().uiState != nullptr)
        settings->setValue ("uiState", juce::String::fromUTF8 (GetParam().uiState));
    EXPECT_EQ (trayUsesTurkish (settings.get()), GetParam().turkish)
        << (GetParam().uiState != nullptr ? GetParam().uiState : "(absent)");
    closeSettings (settings, true);
}

// Only an object whose lang is exactly "tr" selects Turkish. The match is case-sensitive, and
// broken JSON, an array or a missing key falls back to English.
INSTANTIATE_TEST_SUITE_P (Rows, TrayLanguage, ::testing::Values (
    TrayLanguageRow { "{\"v\":1,\"lang\":\"tr\"}", true },
    TrayLanguageRow { "{\"v\":1,\"lang\":\"en\"}", false },
    TrayLanguageRow { "{\"v\":1}", false },
    TrayLanguageRow { nullptr, false },
    TrayLanguageRow { "", false },
    TrayLanguageRow { "{\"lang\":\"tr\"", false },   // malformed
    TrayLanguageRow { "not json", false },
    TrayLanguageRow { "[\"tr\"]", false },
    TrayLanguageRow { "{\"lang\":\"TR\"}", false }));

TEST (TrayLanguageWithoutSettings, IsEnglish)
{
    EXPECT_FALSE (trayUsesTurkish (nullptr));
}
} // namespace
