// The real program under Xvfb with whatever file sits where the MTS-ESP library belongs: it
// starts, shows its window and quits cleanly every time, and only the real library makes it
// the master; everything else reads "unavailable" (no client count in the footer).

#include "ProgramHarness.h"

#include "MtsStandIn.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sys/stat.h>

namespace
{
std::string fileBytes (const std::string& path)
{
    std::ifstream in (path, std::ios::binary);
    return std::string (std::istreambuf_iterator<char> (in), {});
}

std::string libraryBytes (MtsStandIn::Library library)
{
    MtsStandIn original (library);
    return fileBytes (original.libraryPath());
}

struct LibraryCase
{
    const char* name;
    std::function<std::string()> bytes;   // null: a FIFO or a folder, by `special`
    const char* special;
    const char* state;                    // the engine's MTS-ESP state in the normal run
};

void PrintTo (const LibraryCase& c, std::ostream* os) { *os << c.name; }

const LibraryCase libraryCases[] = {
    { "the stand-in", [] { return libraryBytes (MtsStandIn::Library::standIn); }, nullptr, "master" },
    { "its first 3000 bytes", [] { return libraryBytes (MtsStandIn::Library::standIn).substr (0, 3000); }, nullptr, "unavailable" },
    { "its arm64 twin", []
      {
          auto s = libraryBytes (MtsStandIn::Library::standIn);
          s[18] = (char) 183;   // e_machine EM_AARCH64
          s[19] = 0;
          return s;
      }, nullptr, "unavailable" },
    { "another library", [] { return libraryBytes (MtsStandIn::Library::bare); }, nullptr, "unavailable" },
    { "an empty file", [] { return std::string(); }, nullptr, "unavailable" },
    { "a text file", [] { return std::string ("MTS-ESP goes here\n"); }, nullptr, "unavailable" },
    { "a FIFO", nullptr, "fifo", "unavailable" },
    { "a folder", nullptr, "folder", "unavailable" },
};

class MtsLibraryProgram : public ::testing::TestWithParam<LibraryCase> {};
} // namespace

TEST_P (MtsLibraryProgram, StartsAndIsMasterOnlyWithTheRealLibrary)
{
    const auto& c = GetParam();
    const auto bytes = c.bytes ? c.bytes() : std::string();
    if (c.bytes && std::string (c.name) != "an empty file")
        ASSERT_FALSE (bytes.empty());

    MtsStandIn mts (MtsStandIn::Library::missing);   // CommonProgramFiles and shared memory of this test
    const auto path = mts.libraryPath();
    if (c.special != nullptr && std::string (c.special) == "fifo")
        ASSERT_EQ (mkfifo (path.c_str(), 0600), 0);
    else if (c.special != nullptr)
        ASSERT_TRUE (std::filesystem::create_directory (path));
    else
    {
        std::ofstream out (path, std::ios::binary);
        out.write (bytes.data(), (std::streamsize) bytes.size());
        ASSERT_TRUE (out.good());
    }

    ProgramHarness h;
    auto app = h.start ({});
    ASSERT_NE (h.waitForWindow (true), 0u) << "no window";
    juce::Thread::sleep (1000);
    ASSERT_TRUE (app->running()) << "ended after its window came up";
    EXPECT_TRUE (h.screenshot (("mts-library-" + juce::String (c.name).replace (" ", "-") + ".png").toStdString()));

    // A self-test beside it logs what the engine made of the library: beside a real master
    // it sees that master, else the library is no library.
    auto run = h.start ({ "--selftest", "6" }, "selftest.txt");
    ASSERT_EQ (run->wait (30000), 0);
    const auto log = h.logFile.loadFileAsString();
    const bool master = std::string (c.state) == "master";
    EXPECT_TRUE (log.contains (master ? "mts: other-master ipc=yes clients=0 " : "mts: unavailable ipc=no clients=0 ")) << log;
    EXPECT_TRUE (log.contains (juce::String ("result: port=error mts=") + (master ? "other-master" : "unavailable"))) << log;
    ASSERT_TRUE (app->running());

    auto quit = h.start ({ "--quit" }, "quit.txt");
    EXPECT_EQ (quit->wait (10000), 0);
    EXPECT_EQ (app->wait (10000), 0) << "no clean exit";
}

INSTANTIATE_TEST_SUITE_P (Files, MtsLibraryProgram, ::testing::ValuesIn (libraryCases),
    [] (const auto& row) { return juce::String (row.param.name).retainCharacters ("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789").toStdString(); });
