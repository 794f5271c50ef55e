/*
 * Tests reading and saving settings against real files in a throwaway home: normal runs, self-test
 * runs, damaged files, odd but readable files, and saves that cannot succeed. The usual path is to
 * stage a file at settingsFilePath(), open it, change a value, close, and open again to see what
 * reached the disk. The flag given to openSettings and closeSettings marks a self-test run, which
 * reads but leaves the disk alone, so both calls get the same value. HOME is shared by the whole
 * process, so the fixture sets it before a path is asked for and puts it back afterwards.
 */
#include "Settings.h"

#include "SettingsFileRows.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <sys/stat.h>

namespace
{
// Every test here runs with HOME in a fresh temporary folder, so ~/.config is its own.
class SettingsFixture : public ::testing::Test
{
protected:
    // The settings file schedules its saves on a timer, which wants a message manager.
    static void SetUpTestSuite()    { juce::MessageManager::getInstance(); }
    static void TearDownTestSuite() { juce::MessageManager::deleteInstance(); }

    void SetUp() override
    {
        // createTempFile only picks an unused name, so the folder has to be made here.
        home = juce::File::createTempFile ("home");
        ASSERT_TRUE (home.createDirectory());
        // Kept as a copy, because the setenv below may invalidate the pointer getenv returned.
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
    // Closing is what saves here: it writes the changed value and then resets the pointer, so
    // settings must not be used after it.
    auto settings = openSettings (false);
    EXPECT_EQ (settings->getValue ("outputMode", "auto"), "auto");   // missing file: defaults
    settings->setValue ("outputMode", "mpe");
    closeSettings (settings, false);
    EXPECT_EQ (settings, nullptr);

    ASSERT_TRUE (settingsFilePath().existsAsFile());
    auto again = openSettings (false);
    EXPECT_EQ (again->getValue ("outputMode"), "mpe");
    closeSettings (again, false);
}

TEST_F (SettingsFixture, SelfTestRunReadsButNeverWritesTheFile)
{
    {
        auto user = openSettings (false);
        user->setValue ("input", "dev-1");
        closeSettings (user, false);
    }
    const auto before = settingsFilePath().loadFileAsString();

    auto selfTest = openSettings (true);
    EXPECT_EQ (selfTest->getValue ("input"), "dev-1");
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

void PrintTo (const TrayLanguageRow& row, std::ostream* os)
{
    *os << (row.uiState != nullptr ? row.uiState : "(absent)");
}

// Takes WithParamInterface rather than TestWithParam because SettingsFixture is already a Test,
// and a second Test base would be ambiguous.
class TrayLanguage : public SettingsFixture, public ::testing::WithParamInterface<TrayLanguageRow> {};

TEST_P (TrayLanguage, FollowsSavedViewLanguage)
{
    auto settings = openSettings (true);
    if (GetParam().uiState != nullptr)
        settings->setValue ("uiState", juce::String::fromUTF8 (GetParam().uiState));
    EXPECT_EQ (trayUsesTurkish (settings.get()), GetParam().turkish)
        << (GetParam().uiState != nullptr ? GetParam().uiState : "(absent)");
    closeSettings (settings, true);
}

// Only a text that parses as a whole, is an object and has exactly "tr" under lang gives Turkish.
// An array holding "tr", upper case and a missing closing brace all fall back to English, like an
// absent key.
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

TEST_F (SettingsFixture, DeeplyNestedViewStateGivesEnglishTrayTexts)
{
    // The first text is nothing but open brackets. The second names Turkish before its 100 open
    // brackets, so it shows that a value met early does not count when the rest of the text cannot
    // be read.
    auto settings = openSettings (true);
    settings->setValue ("uiState", juce::String::repeatedString ("[", 100000));
    EXPECT_FALSE (trayUsesTurkish (settings.get()));
    settings->setValue ("uiState", "{\"lang\":\"tr\",\"x\":" + juce::String::repeatedString ("[", 100) + "}");
    EXPECT_FALSE (trayUsesTurkish (settings.get()));
    closeSettings (settings, true);
}

//==============================================================================
// Hostile settings files: each is treated as absent, never blocks, never crashes, and the
// user's file is kept, not overwritten.
juce::String deepElements (int depth)
{
    // PROPERTIES is a level itself, so depth 64 makes 65 nested elements. The text is built with
    // loops, so a great depth costs this helper no stack.
    juce::MemoryOutputStream out;
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROPERTIES>";
    for (int i = 0; i < depth; ++i)
        out << "<a>";
    for (int i = 0; i < depth; ++i)
        out << "</a>";
    out << "</PROPERTIES>\n";
    return out.toUTF8();
}

// Only text rows use bytes; for a FIFO or a folder it stays empty and place() makes the object
// itself.
struct DamagedRow
{
    const char* what;
    enum Kind { text, fifo, folder } kind;
    std::string bytes;
};

class DamagedSettings : public SettingsFixture, public ::testing::WithParamInterface<DamagedRow>
{
protected:
    // Puts the row's file at the settings path.
    void place()
    {
        // A fresh home has no .config yet, so the parent is made before any of the three kinds.
        // Nothing here opens the writing end of the FIFO, so code that opened it for a blocking
        // read would hang.
        const auto path = settingsFilePath();
        ASSERT_TRUE (path.getParentDirectory().createDirectory());
        const auto& row = GetParam();
        if (row.kind == DamagedRow::fifo)
            ASSERT_EQ (mkfifo (path.getFullPathName().toRawUTF8(), 0600), 0);
        else if (row.kind == DamagedRow::folder)
            ASSERT_TRUE (path.getChildFile ("inside").create());
        else
            ASSERT_TRUE (path.replaceWithData (row.bytes.data(), row.bytes.size()));
    }

    // What the row left at a path: a FIFO, the folder's content, or the bytes.
    static bool holdsTheRow (const juce::File& f)
    {
        const auto& row = GetParam();
        // lstat looks at the entry itself without opening it; reading a FIFO here would block the
        // test.
        struct stat st {};
        if (row.kind == DamagedRow::fifo)
            return lstat (f.getFullPathName().toRawUTF8(), &st) == 0 && S_ISFIFO (st.st_mode);
        if (row.kind == DamagedRow::folder)
            return f.getChildFile ("inside").existsAsFile();
        juce::MemoryBlock data;
        return f.loadFileAsData (data)
               && std::string (static_cast<const char*> (data.getData()), data.getSize()) == row.bytes;
    }
};

TEST_P (DamagedSettings, AreTreatedAsAbsentAndKeptAside)
{
    place();
    EXPECT_EQ (inspectSettingsFile (settingsFilePath()), SettingsFileState::damaged);

    // The limit catches a slow parse. An open that blocks never gets as far as the check and shows
    // as a hanging test instead.
    const auto start = std::chrono::steady_clock::now();
    auto settings = openSettings (false);
    EXPECT_LT (std::chrono::steady_clock::now() - start, std::chrono::seconds (2));
    ASSERT_NE (settings, nullptr);
    EXPECT_EQ (settings->getAllProperties().size(), 0);

    // The damaged file now lies beside, as it was; the next save writes a fresh file.
    const auto aside = settingsFilePath().getSiblingFile ("Brisqualen.settings.damaged");
    EXPECT_TRUE (holdsTheRow (aside));
    settings->setValue ("outputMode", "mpe");
    closeSettings (settings, false);
    EXPECT_EQ (inspectSettingsFile (settingsFilePath()), SettingsFileState::valid);
    EXPECT_TRUE (holdsTheRow (aside));

    auto again = openSettings (false);
    EXPECT_EQ (again->getValue ("outputMode"), "mpe");
    closeSettings (again, false);
}

// A self-test sees the same empty settings as a normal run, but neither moves the damaged file nor
// writes a new one, even with a changed value at the close.
TEST_P (DamagedSettings, SelfTestLeavesThemWhereTheyAre)
{
    place();
    auto settings = openSettings (true);
    ASSERT_NE (settings, nullptr);
    EXPECT_EQ (settings->getAllProperties().size(), 0);
    settings->setValue ("outputMode", "mts");
    closeSettings (settings, true);
    EXPECT_TRUE (holdsTheRow (settingsFilePath()));
    EXPECT_FALSE (settingsFilePath().getSiblingFile ("Brisqualen.settings.damaged").exists());
}

// The binary rows give their length, as a plain literal would end at its first zero byte: the
// garbage row would be empty, which counts as absent and not as damaged. The oversized row holds
// settingsFileLimit characters in its value alone, so the markup around it puts the file over the
// limit.
INSTANTIATE_TEST_SUITE_P (Rows, DamagedSettings, ::testing::Values (
    DamagedRow { "100k nested elements", DamagedRow::text, deepElements (100000).toStdString() },
    DamagedRow { "65 nested elements", DamagedRow::text, deepElements (64).toStdString() },
    DamagedRow { "a FIFO", DamagedRow::fifo, {} },
    DamagedRow { "a folder", DamagedRow::folder, {} },
    DamagedRow { "garbage", DamagedRow::text, std::string ("\x00\xff\x13garbage<<<&&", 14) },
    DamagedRow { "binary JUCE settings", DamagedRow::text, std::string ("PROP\x01\x00\x00\x00", 8) },
    DamagedRow { "another document", DamagedRow::text, "<OTHER><VALUE name=\"outputMode\" val=\"mpe\"/></OTHER>" },
    DamagedRow { "cut off", DamagedRow::text, "<PROPERTIES><VALUE name=\"outputMode\" val=\"mp" },
    DamagedRow { "5000 values", DamagedRow::text,
                 "<PROPERTIES>" + juce::String::repeatedString ("<VALUE name=\"k\" val=\"\"/>", 5000).toStdString() + "</PROPERTIES>" },
    DamagedRow { "a DOCTYPE", DamagedRow::text, "<!DOCTYPE PROPERTIES [<!ENTITY e \"x\">]><PROPERTIES/>" },
    DamagedRow { "oversized", DamagedRow::text,
                 "<PROPERTIES><VALUE name=\"x\" val=\"" + std::string (settingsFileLimit, 'x') + "\"/></PROPERTIES>" }),
    [] (const auto& row) { return juce::String (row.param.what).retainCharacters ("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789").toStdString(); });

TEST_F (SettingsFixture, ValidFileWithHostileValuesKeepsTheOthers)
{
    // A deep view state is kept as text (the engine's bounded reader refuses it), and so is a
    // value that reads as deep XML: the save parses it with the bounded reader only.
    const auto deepXmlText = juce::String::repeatedString ("&lt;a&gt;", 30000);
    // The input value takes 30000 x 9 = 270000 bytes and uiState another 100000, so the file is
    // about 370 KB; a settingsFileLimit below that would turn this valid file into an oversized
    // one.
    const auto file = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROPERTIES>\n"
                      "  <VALUE name=\"outputMode\" val=\"mpe\"/>\n"
                      "  <VALUE name=\"input\" val=\"" + deepXmlText + "\"/>\n"
                      "  <VALUE name=\"uiState\" val=\"" + juce::String::repeatedString ("[", 100000) + "\"/>\n"
                      "  <VALUE name=\"other\" val=\"&lt;b x=&quot;1&quot;/&gt;\"/>\n"
                      "</PROPERTIES>\n";
    const auto path = settingsFilePath();
    ASSERT_TRUE (path.getParentDirectory().createDirectory());
    ASSERT_TRUE (path.replaceWithText (file));
    EXPECT_EQ (inspectSettingsFile (path), SettingsFileState::valid);

    auto settings = openSettings (false);
    EXPECT_EQ (settings->getValue ("outputMode"), "mpe");
    // Reading undoes one level of escaping, so each 9-byte piece comes back as 3 characters and
    // stays text; it is not turned into elements.
    EXPECT_EQ (settings->getValue ("input"), juce::String::repeatedString ("<a>", 30000));
    EXPECT_EQ (settings->getValue ("uiState").length(), 100000);
    EXPECT_EQ (settings->getValue ("other"), "<b x=\"1\"/>");
    EXPECT_FALSE (trayUsesTurkish (settings.get()));

    settings->setValue ("uiState", "{\"v\":1}");
    closeSettings (settings, false);   // saving parses each value as XML: must not recurse
    auto again = openSettings (false);
    EXPECT_EQ (again->getValue ("outputMode"), "mpe");
    EXPECT_EQ (again->getValue ("uiState"), "{\"v\":1}");
    EXPECT_EQ (again->getValue ("input"), juce::String::repeatedString ("<a>", 30000));
    EXPECT_EQ (again->getValue ("other"), "<b x=\"1\"/>");
    closeSettings (again, false);
    EXPECT_FALSE (path.getSiblingFile ("Brisqualen.settings.damaged").exists());
}

// A file of zero bytes holds nothing to keep, so it is absent rather than damaged: no copy is put
// aside, and the close writes a valid file at the same path.
TEST_F (SettingsFixture, AnEmptyFileCountsAsAbsent)
{
    const auto path = settingsFilePath();
    ASSERT_TRUE (path.create().wasOk());
    EXPECT_EQ (inspectSettingsFile (path), SettingsFileState::absent);
    auto settings = openSettings (false);
    settings->setValue ("input", "*");
    closeSettings (settings, false);
    EXPECT_EQ (inspectSettingsFile (path), SettingsFileState::valid);
    EXPECT_FALSE (path.getSiblingFile ("Brisqualen.settings.damaged").exists());
}

//==============================================================================
// Files JUCE's own reader got wrong (a crash at every start, or defaults saved over the
// user's file): each is read, its values kept through a save, or kept aside byte for byte.
class SettingsFileCase : public SettingsFixture, public ::testing::WithParamInterface<SettingsFileRow> {};

TEST_P (SettingsFileCase, IsReadAndKeptThroughASaveOrKeptAside)
{
    // The readable flag decides both halves: a readable row keeps its values and leaves no
    // matching copy aside, an unreadable one starts empty and has its exact bytes aside. A null
    // input means the row makes no claim about that value.
    const auto& row = GetParam();
    const auto path = settingsFilePath();
    const auto aside = path.getSiblingFile ("Brisqualen.settings.damaged");
    ASSERT_TRUE (path.getParentDirectory().createDirectory());
    ASSERT_TRUE (path.replaceWithData (row.bytes.data(), row.bytes.size()));

    auto settings = openSettings (false);
    EXPECT_EQ (settings->getValue ("outputMode"), row.readable ? "mpe" : "");
    if (row.readable && row.input != nullptr)
        EXPECT_EQ (settings->getValue ("input"), juce::String::fromUTF8 (row.input));
    settings->setValue ("uiState", "{\"v\":1}");
    closeSettings (settings, false);

    juce::MemoryBlock kept;
    // Compares two booleans: for a readable row the load fails or the bytes differ, so both are
    // false; for an unreadable one the copy must match byte for byte, so both are true.
    EXPECT_EQ (aside.loadFileAsData (kept) && kept == juce::MemoryBlock (row.bytes.data(), row.bytes.size()), ! row.readable);

    auto again = openSettings (false);
    EXPECT_EQ (again->getValue ("outputMode"), row.readable ? "mpe" : "");
    EXPECT_EQ (again->getValue ("uiState"), "{\"v\":1}");
    if (row.readable && row.input != nullptr)
        EXPECT_EQ (again->getValue ("input"), juce::String::fromUTF8 (row.input));
    closeSettings (again, false);
}

INSTANTIATE_TEST_SUITE_P (Rows, SettingsFileCase, ::testing::ValuesIn (settingsFileRows()),
    [] (const auto& row) { return settingsFileRowName (row.param); });

//==============================================================================
// Saving: told once when it fails, never over a read-only file, through a link.
struct NoticeLog
{
    // The handler captures this log by pointer, so the log must stay in place and outlive the
    // calls made to it. The tests close the settings before their log goes out of scope.
    std::vector<std::pair<SettingsFile::Notice, juce::String>> heard;
    auto handler() { return [this] (SettingsFile::Notice n, const juce::String& d) { heard.emplace_back (n, d); }; }
};

TEST_F (SettingsFixture, ADamagedFileIsToldOnceWithTheNameItWasKeptUnder)
{
    const auto path = settingsFilePath();
    ASSERT_TRUE (path.getParentDirectory().createDirectory());
    // Occupies the first choice of name, so the new copy has to be numbered, and the notice must
    // carry the name really used.
    ASSERT_TRUE (path.getSiblingFile ("Brisqualen.settings.damaged").replaceWithText ("older"));
    ASSERT_TRUE (path.replaceWithText ("<PROPERTIES>"));

    auto settings = openSettings (false);
    NoticeLog log;
    settings->setNoticeHandler (log.handler());   // set after the open: still hears it
    ASSERT_EQ (log.heard.size(), 1u);
    EXPECT_EQ (log.heard[0].first, SettingsFile::Notice::movedAside);
    EXPECT_EQ (log.heard[0].second, "Brisqualen.settings2.damaged");   // JUCE's numbering
    EXPECT_EQ (path.getSiblingFile ("Brisqualen.settings2.damaged").loadFileAsString(), "<PROPERTIES>");
    settings->setValue ("input", "*");
    EXPECT_TRUE (settings->saveNow());
    EXPECT_EQ (log.heard.size(), 1u);
    closeSettings (settings, false);
}

TEST_F (SettingsFixture, AReadOnlyFileIsLeftAloneAndToldOnce)
{
    const auto path = settingsFilePath();
    ASSERT_TRUE (path.getParentDirectory().createDirectory());
    const juce::String mine ("<PROPERTIES>" + juce::String (modeMpe) + "</PROPERTIES>");
    ASSERT_TRUE (path.replaceWithText (mine));
    // Only the file is read-only; its folder can still be written, so putting a new file in its
    // place by a rename would work. The refusal therefore has to come from the file's own mode.
    ASSERT_EQ (chmod (path.getFullPathName().toRawUTF8(), 0444), 0);

    auto settings = openSettings (false);
    NoticeLog log;
    settings->setNoticeHandler (log.handler());
    EXPECT_EQ (settings->getValue ("outputMode"), "mpe");
    settings->setValue ("outputMode", "mts");
    EXPECT_FALSE (settings->saveNow());
    settings->setValue ("input", "");
    EXPECT_FALSE (settings->saveNow());
    ASSERT_EQ (log.heard.size(), 1u);
    EXPECT_EQ (log.heard[0].first, SettingsFile::Notice::cannotSave);
    closeSettings (settings, false);

    EXPECT_EQ (path.loadFileAsString(), mine);
    struct stat st {};
    ASSERT_EQ (stat (path.getFullPathName().toRawUTF8(), &st), 0);
    EXPECT_EQ (st.st_mode & 07777, 0444u);
}

TEST_F (SettingsFixture, ALinkedFileIsWrittenThroughToItsTarget)
{
    const auto target = home.getChildFile ("dotfiles/Brisqualen.settings");
    ASSERT_TRUE (target.getParentDirectory().createDirectory());
    ASSERT_TRUE (target.replaceWithText ("<PROPERTIES>" + juce::String (modeMpe) + "</PROPERTIES>"));
    const auto path = settingsFilePath();
    ASSERT_TRUE (path.getParentDirectory().createDirectory());
    ASSERT_EQ (symlink (target.getFullPathName().toRawUTF8(), path.getFullPathName().toRawUTF8()), 0);

    auto settings = openSettings (false);
    EXPECT_EQ (settings->getValue ("outputMode"), "mpe");
    settings->setValue ("input", "dev-2");
    closeSettings (settings, false);

    // A save that renamed a new file over this path would have replaced the link and left the
    // target with its old content.
    EXPECT_TRUE (path.isSymbolicLink());
    auto again = openSettingsFile (target, true);
    EXPECT_EQ (again->getValue ("outputMode"), "mpe");
    EXPECT_EQ (again->getValue ("input"), "dev-2");
    closeSettings (again, true);
}

TEST_F (SettingsFixture, WithoutAHomeNothingIsSavedAndThatIsToldOnce)
{
    // An empty File stands for having no settings path. Values can still be set in memory; each
    // save returns false, and the second failure is not told again.
    auto settings = openSettingsFile (juce::File(), false);
    NoticeLog log;
    settings->setNoticeHandler (log.handler());
    settings->setValue ("outputMode", "mpe");
    EXPECT_FALSE (settings->saveNow());
    settings->setValue ("outputMode", "mts");
    EXPECT_FALSE (settings->saveNow());
    ASSERT_EQ (log.heard.size(), 1u);
    EXPECT_EQ (log.heard[0].first, SettingsFile::Notice::cannotSave);
    closeSettings (settings, false);
}

TEST_F (SettingsFixture, ASelfTestRunTellsNothing)
{
    const auto path = settingsFilePath();
    ASSERT_TRUE (path.getParentDirectory().createDirectory());
    // In a normal run this content would be moved aside with a notice, and a failed save would be
    // told as well; a self-test run stays silent on both.
    ASSERT_TRUE (path.replaceWithText ("broken"));
    auto settings = openSettings (true);
    NoticeLog log;
    settings->setNoticeHandler (log.handler());
    settings->setValue ("outputMode", "mpe");
    EXPECT_FALSE (settings->saveNow());
    EXPECT_TRUE (log.heard.empty());
    closeSettings (settings, true);
}

TEST_F (SettingsFixture, WhatWouldNotReadBackIsNotWritten)
{
    const auto path = settingsFilePath();
    auto settings = openSettings (false);
    settings->setValue ("outputMode", "mpe");
    ASSERT_TRUE (settings->saveNow());
    const auto before = path.loadFileAsString();

    NoticeLog log;
    settings->setNoticeHandler (log.handler());
    // The value alone has as many characters as the limit allows the whole file, so with its
    // markup the file would be refused as oversized at the next start.
    settings->setValue ("uiState", juce::String::repeatedString ("x", (int) settingsFileLimit));
    EXPECT_FALSE (settings->saveNow());
    EXPECT_EQ (path.loadFileAsString(), before);
    EXPECT_EQ (log.heard.size(), 1u);
    settings->discardChanges();
    closeSettings (settings, false);
}

TEST_F (SettingsFixture, ValuesThatReadAsXmlAreStoredAsJuceStoresThem)
{
    auto settings = openSettings (false);
    settings->setValue ("input", "<b x=\"1\"><c/></b>");
    settings->setValue ("uiState", juce::String::fromUTF8 ("{\"name\": \"\xc5\x9f & <\"}"));
    closeSettings (settings, false);

    const auto text = settingsFilePath().loadFileAsString();
    // A value that parses as XML is stored as a child element and not in a val attribute, so its
    // tag ends right after the name. The uiState text starts with a brace, is no XML, and goes
    // into the attribute with its special characters escaped.
    EXPECT_TRUE (text.contains ("<VALUE name=\"input\">")) << text;
    // Parsed with JUCE's own reader rather than the bounded one, to show that the stored form is
    // one JUCE accepts.
    const auto juceRead = juce::parseXML (text);
    ASSERT_NE (juceRead, nullptr);
    EXPECT_EQ (settingsFromXml (*juceRead)["input"], "<b x=\"1\"><c/></b>");
    EXPECT_EQ (settingsFromXml (*juceRead)["uiState"], juce::String::fromUTF8 ("{\"name\": \"\xc5\x9f & <\"}"));
}

TEST (TrayLanguageWithoutSettings, IsEnglish)
{
    // Null is a supported argument and means English, so a caller may ask while no settings are
    // open, as after closeSettings has reset the pointer.
    EXPECT_FALSE (trayUsesTurkish (nullptr));
}
} // namespace
