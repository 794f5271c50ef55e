// The known folders on Linux: JUCE 7's rules for where settings and documents live, with
// ~/.config/user-dirs.dirs read only as a small regular file (a FIFO or a link to /dev/zero
// there neither blocks nor exhausts memory). And the settings writer's replace: through a
// link, never over a read-only file, keeping the old file's mode.

#include "platform/FileReplace.h"
#include "platform/KnownFolders.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <chrono>
#include <cstdlib>
#include <string>

#ifndef _WIN32
 #include <sys/stat.h>
 #include <unistd.h>

namespace
{
// Points HOME at a fresh temporary folder holding an empty .config, so the tests neither read nor
// change the real settings. The environment belongs to the whole process, so two of these tests
// must not run at once in one process.
class LinuxHome : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A writable array, because mkdtemp replaces the X's in place with the name it made.
        char pattern[] = "/tmp/brisqualen-kf-XXXXXX";
        ASSERT_NE (mkdtemp (pattern), nullptr);
        home = pattern;
        if (const char* h = std::getenv ("HOME"))
            oldHome = h;
        setenv ("HOME", home.c_str(), 1);
        ASSERT_EQ (mkdir ((home + "/.config").c_str(), 0700), 0);
    }

    void TearDown() override
    {
        setenv ("HOME", oldHome.c_str(), 1);
        juce::File (home).deleteRecursively();
    }

    // An ASSERT here returns from this helper alone; the calling test goes on after a failed
    // write, with the failure recorded.
    void writeUserDirs (const std::string& text) const
    {
        ASSERT_TRUE (juce::File (userDirs()).replaceWithText (text));
    }

    std::string userDirs() const { return home + "/.config/user-dirs.dirs"; }

    std::string home, oldHome;
};

TEST_F (LinuxHome, FoldersFollowHomeWithoutUserDirs)
{
    EXPECT_EQ (platform::homeFolder(), home);
    EXPECT_EQ (platform::userAppDataFolder(), home + "/.config");
    EXPECT_EQ (platform::documentsFolder(), home + "/Documents");
    // documentsFolder() names the folder whether or not it exists; the existing variant falls back
    // to home until the mkdir below.
    EXPECT_EQ (platform::existingDocumentsFolder(), home);   // no ~/Documents yet
    ASSERT_EQ (mkdir ((home + "/Documents").c_str(), 0700), 0);
    EXPECT_EQ (platform::existingDocumentsFolder(), home + "/Documents");
}

TEST_F (LinuxHome, UserDirsEntriesCountOnlyWhenTheyNameAFolder)
{
    ASSERT_EQ (mkdir ((home + "/Belgeler").c_str(), 0700), 0);
    // The first entry has leading blanks, quotes and $HOME to expand, and counts because Belgeler
    // was made above.
    writeUserDirs ("# comment\n  XDG_DOCUMENTS_DIR=\"$HOME/Belgeler\"\nXDG_CONFIG_HOME=\"$HOME/missing\"\n");
    EXPECT_EQ (platform::documentsFolder(), home + "/Belgeler");
    EXPECT_EQ (platform::existingDocumentsFolder(), home + "/Belgeler");
    EXPECT_EQ (platform::userAppDataFolder(), home + "/.config");   // the named folder does not exist

    // Now unquoted: the relative path is passed over for the default, while the absolute path of
    // an existing folder is taken.
    writeUserDirs ("XDG_DOCUMENTS_DIR=relative/path\nXDG_CONFIG_HOME=" + home + "/Belgeler\n");
    EXPECT_EQ (platform::documentsFolder(), home + "/Documents");
    EXPECT_EQ (platform::userAppDataFolder(), home + "/Belgeler");
}

struct HostileUserDirs
{
    const char* what;
    enum { fifo, devZero, huge, folder } kind;
};

// gtest finds this by argument-dependent lookup and prints the row's name instead of the raw bytes
// of the struct.
void PrintTo (const HostileUserDirs& row, std::ostream* os) { *os << row.what; }

class HostileUserDirsFile : public LinuxHome, public ::testing::WithParamInterface<HostileUserDirs> {};

TEST_P (HostileUserDirsFile, IsIgnoredAtOnce)
{
    const auto path = userDirs();
    switch (GetParam().kind)
    {
        case HostileUserDirs::fifo:    ASSERT_EQ (mkfifo (path.c_str(), 0600), 0); break;
        case HostileUserDirs::devZero: ASSERT_EQ (symlink ("/dev/zero", path.c_str()), 0); break;
        case HostileUserDirs::folder:  ASSERT_EQ (mkdir (path.c_str(), 0700), 0); break;
        case HostileUserDirs::huge:
            // The entry on the first line is valid and would give home itself. With its 26 bytes
            // before userDirsLimit filler characters the file is over the limit, so getting
            // ~/Documents shows that an oversized file is ignored whole, not read up to the limit.
            writeUserDirs ("XDG_DOCUMENTS_DIR=\"$HOME\"\n" + std::string (platform::userDirsLimit, '#'));
            break;
    }
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ (platform::userAppDataFolder(), home + "/.config");
    EXPECT_EQ (platform::documentsFolder(), home + "/Documents");
    // Catches a slow answer. A read that blocked for good on the FIFO would never reach this line.
    EXPECT_LT (std::chrono::steady_clock::now() - start, std::chrono::seconds (2));
}

// The lambda turns each row's text into part of the test name, so the texts must be unique and
// made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P (Rows, HostileUserDirsFile, ::testing::Values (
    HostileUserDirs { "fifo", HostileUserDirs::fifo },
    HostileUserDirs { "devzero", HostileUserDirs::devZero },
    HostileUserDirs { "huge", HostileUserDirs::huge },
    HostileUserDirs { "folder", HostileUserDirs::folder }),
    [] (const auto& row) { return std::string (row.param.what); });

TEST_F (LinuxHome, NoUsableHomeFallsBackToTheAccountOrNothing)
{
    setenv ("HOME", "relative", 1);
    EXPECT_NE (platform::homeFolder(), "relative");
    // What the account lookup gives depends on the machine, so both outcomes are allowed: an empty
    // string or an absolute path.
    EXPECT_TRUE (platform::homeFolder().empty() || platform::homeFolder().front() == '/');
}

//==============================================================================
std::string contents (const std::string& path)
{
    juce::MemoryBlock block;
    juce::File (path).loadFileAsData (block);
    return block.toString().toStdString();
}

// lstat describes a link itself, not its target, which the link tests rely on. A missing path
// gives 0, which matches no file type.
mode_t modeOf (const std::string& path)
{
    struct stat st {};
    return lstat (path.c_str(), &st) == 0 ? st.st_mode : 0;
}

TEST_F (LinuxHome, ReplaceWritesANewFileAndKeepsAnOldFilesMode)
{
    const auto path = home + "/a.settings";
    EXPECT_EQ (platform::replaceFileContents (path, "one"), platform::ReplaceResult::ok);
    EXPECT_EQ (contents (path), "one");

    ASSERT_EQ (chmod (path.c_str(), 0600), 0);
    EXPECT_EQ (platform::replaceFileContents (path, "two"), platform::ReplaceResult::ok);
    EXPECT_EQ (contents (path), "two");
    EXPECT_EQ (modeOf (path) & 07777, 0600u);
    // A finished replace leaves no intermediate file with "saving" in its name beside the
    // settings.
    EXPECT_EQ (juce::File (home).findChildFiles (juce::File::findFiles, false, "*saving*").size(), 0);
}

TEST_F (LinuxHome, ReplaceLeavesAReadOnlyFileAlone)
{
    const auto path = home + "/a.settings";
    ASSERT_EQ (platform::replaceFileContents (path, "mine"), platform::ReplaceResult::ok);
    ASSERT_EQ (chmod (path.c_str(), 0444), 0);
    // A rename over the file would succeed, since that needs write permission on the folder and
    // not on the file; so the file's own mode has to be respected for this result.
    EXPECT_EQ (platform::replaceFileContents (path, "other"), platform::ReplaceResult::readOnly);
    EXPECT_EQ (contents (path), "mine");
    EXPECT_EQ (modeOf (path) & 07777, 0444u);
}

TEST_F (LinuxHome, ReplaceWritesThroughLinksToTheTarget)
{
    ASSERT_EQ (mkdir ((home + "/dotfiles").c_str(), 0700), 0);
    const auto target = home + "/dotfiles/Brisqualen.settings";
    ASSERT_EQ (platform::replaceFileContents (target, "old"), platform::ReplaceResult::ok);
    // A relative target is resolved from the folder the link is in, here home, not from the
    // working directory. The chain is link, middle, then dotfiles/Brisqualen.settings.
    ASSERT_EQ (symlink ("dotfiles/Brisqualen.settings", (home + "/middle").c_str()), 0);   // relative
    ASSERT_EQ (symlink ((home + "/middle").c_str(), (home + "/link").c_str()), 0);

    EXPECT_EQ (platform::replaceFileContents (home + "/link", "new"), platform::ReplaceResult::ok);
    // Renaming a new file onto either name would have turned that link into a regular file, so
    // both are checked.
    EXPECT_TRUE (S_ISLNK (modeOf (home + "/link")));
    EXPECT_TRUE (S_ISLNK (modeOf (home + "/middle")));
    EXPECT_EQ (contents (target), "new");

    // A link to itself never resolves to a file; following it must end in a failure and not go on
    // forever.
    ASSERT_EQ (symlink ((home + "/loop").c_str(), (home + "/loop").c_str()), 0);
    EXPECT_EQ (platform::replaceFileContents (home + "/loop", "x"), platform::ReplaceResult::failed);
}

TEST_F (LinuxHome, ReplaceFailsWithoutAFolderAndOverAFolderOrFifo)
{
    EXPECT_EQ (platform::replaceFileContents (home + "/none/a.settings", "x"), platform::ReplaceResult::failed);
    EXPECT_EQ (platform::replaceFileContents (home + "/.config", "x"), platform::ReplaceResult::failed);
    ASSERT_EQ (mkfifo ((home + "/fifo").c_str(), 0600), 0);
    EXPECT_EQ (platform::replaceFileContents (home + "/fifo", "x"), platform::ReplaceResult::failed);
    // The FIFO must still be one afterwards: neither written to nor replaced by a regular file.
    EXPECT_TRUE (S_ISFIFO (modeOf (home + "/fifo")));
}
} // namespace
#endif
