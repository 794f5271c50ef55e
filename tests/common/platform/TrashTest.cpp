/*
 * Moves real files into a trash folder under a temporary home and checks what ends up on disk: the
 * moved bytes in files/, a matching .trashinfo record in info/, or an untouched source when the
 * move fails. Each trash test writes its source with make, hands it to trashFile and reads the
 * result back by path. The last test covers the size-limited file read instead and uses the
 * fixture only for its home folder.
 */
#include "TempHome.h"

#include "platform/RegularFile.h"
#include "platform/Trash.h"

#include <sys/stat.h>
#include <unistd.h>

class Trash : public TempHome
{
protected:
    juce::File trash() const { return home.getChildFile (".local/share/Trash"); }
    juce::File make (const char* name, const std::string& text)
    {
        auto f = home.getChildFile ("docs").getChildFile (name);
        writeBytes (f, text);
        return f;
    }
    static bool trashFile (const juce::File& f) { return platform::moveToTrash (f.getFullPathName().toStdString()); }
};

TEST_F (Trash, MakesTheTrashFoldersAndWritesTheRecord)
{
    const auto f = make ("a b.json", "one");
    ASSERT_TRUE (trashFile (f));
    EXPECT_FALSE (f.exists());

    EXPECT_EQ (readBytes (trash().getChildFile ("files/a b.json")), "one");
    const auto info = trash().getChildFile ("info/a b.json.trashinfo").loadFileAsString();
    const juce::StringArray lines = juce::StringArray::fromLines (info);
    EXPECT_EQ (lines[0], "[Trash Info]");
    // The space becomes %20 while the slashes stay. The home path is compared unescaped, so it
    // must hold no character that needs escaping.
    EXPECT_EQ (lines[1], "Path=" + home.getFullPathName() + "/docs/a%20b.json");
    EXPECT_TRUE (lines[2].startsWith ("DeletionDate="));
    // The time differs on each run, so only the length is compared: 13 characters of key plus 19
    // of timestamp, 32 in all.
    EXPECT_EQ (lines[2].length(), juce::String ("DeletionDate=2026-12-21T18:00:00").length());

    struct stat st {};
    ASSERT_EQ (stat (trash().getFullPathName().toRawUTF8(), &st), 0);
    // The mask drops the file type bits, leaving the permissions: owner only.
    EXPECT_EQ (st.st_mode & 0777, 0700u);
}

TEST_F (Trash, NamesAlreadyInTheBinGetANumber)
{
    ASSERT_TRUE (trashFile (make ("p.json", "1")));
    // The previous move emptied docs/p.json, so make can write the same path again.
    ASSERT_TRUE (trashFile (make ("p.json", "2")));
    ASSERT_TRUE (trashFile (make ("p.json", "3")));
    // A stray file without a record also holds its name.
    writeBytes (trash().getChildFile ("files/q"), "stray");
    ASSERT_TRUE (trashFile (make ("q", "4")));

    EXPECT_EQ (readBytes (trash().getChildFile ("files/p.json")), "1");
    EXPECT_EQ (readBytes (trash().getChildFile ("files/p.2.json")), "2");
    EXPECT_EQ (readBytes (trash().getChildFile ("files/p.3.json")), "3");
    EXPECT_TRUE (trash().getChildFile ("info/p.3.json.trashinfo").existsAsFile());
    EXPECT_EQ (readBytes (trash().getChildFile ("files/q")), "stray");
    // With no extension the number goes at the end; p.json takes it before the extension, as
    // p.2.json.
    EXPECT_EQ (readBytes (trash().getChildFile ("files/q.2")), "4");
}

TEST_F (Trash, HonoursXdgDataHomeAndFailsForMissingFiles)
{
    const auto data = home.getChildFile ("data");
    setenv ("XDG_DATA_HOME", data.getFullPathName().toRawUTF8(), 1);
    ASSERT_TRUE (trashFile (make ("x.txt", "x")));
    EXPECT_TRUE (data.getChildFile ("Trash/files/x.txt").existsAsFile());

    EXPECT_FALSE (trashFile (home.getChildFile ("docs/missing")));
    EXPECT_FALSE (platform::moveToTrash ("relative/path"));
    EXPECT_FALSE (platform::moveToTrash (""));
}

TEST_F (Trash, AnUnwritableBinLeavesTheFileInPlace)
{
    // A plain file where the info folder belongs: no record can be written.
    writeBytes (trash().getChildFile ("info"), "not a folder");
    const auto f = make ("keep.json", "k");
    EXPECT_FALSE (trashFile (f));
    EXPECT_EQ (readBytes (f), "k");
    EXPECT_FALSE (trash().getChildFile ("files/keep.json").exists());
}

TEST_F (Trash, BoundedReadTakesOnlyRegularFilesUpToTheLimit)
{
    std::string out;
    const auto f = make ("ten", "0123456789");
    EXPECT_EQ (platform::readRegularFile (f.getFullPathName().toStdString(), 10, out), platform::ReadResult::ok);
    EXPECT_EQ (out, "0123456789");
    // The limit is inclusive: ten bytes pass at 10 and fail at 9. out still held the earlier text,
    // so the next check proves a failed read clears it.
    EXPECT_EQ (platform::readRegularFile (f.getFullPathName().toStdString(), 9, out), platform::ReadResult::tooLarge);
    EXPECT_EQ (out, "");
    EXPECT_EQ (platform::readRegularFile (home.getFullPathName().toStdString(), 10, out), platform::ReadResult::unreadable);
    // A device that never runs out of bytes is refused for its type, hence unreadable and not
    // tooLarge.
    EXPECT_EQ (platform::readRegularFile ("/dev/zero", 10, out), platform::ReadResult::unreadable);
    EXPECT_EQ (platform::readRegularFile ("/nonexistent/x", 10, out), platform::ReadResult::unreadable);
}
