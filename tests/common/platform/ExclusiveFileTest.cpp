// The self-test's log is held this way; the same test runs natively and under Wine.

#include "platform/ExclusiveFile.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace
{
// Reads through a handle of its own while the holder may still have the file open, so it shows
// what really reached the file. A file that cannot be opened also reads as "", so an empty result
// does not prove that the file exists.
std::string contents (const std::filesystem::path& p)
{
    std::ifstream in (p, std::ios::binary);
    return std::string (std::istreambuf_iterator<char> (in), {});
}

struct Folder
{
    Folder() : path (std::filesystem::temp_directory_path() / ("exclusive-" + std::to_string (std::rand())))
    {
        std::filesystem::create_directories (path);
    }
    // The error_code overload matters: the throwing one would end the process if a removal failed
    // inside a destructor.
    ~Folder() { std::error_code e; std::filesystem::remove_all (path, e); }
    std::filesystem::path path;
};
} // namespace

TEST (ExclusiveFile, OneHolderAtATimeAndARefusedOpenTouchesNothing)
{
    Folder folder;
    const auto file = folder.path / "selftest.log";
    const auto name = file.u8string();
    { std::ofstream (file, std::ios::binary) << "old run\n"; }

    platform::ExclusiveFile first, second;
    ASSERT_TRUE (first.open (name));
    EXPECT_EQ (contents (file), "");                    // emptied once it is ours
    ASSERT_TRUE (first.append ("[1.00s] one\n", 12));

    EXPECT_FALSE (second.open (name));                  // held: refused, not emptied
    EXPECT_FALSE (second.isOpen());
    EXPECT_FALSE (second.append ("x", 1));
    // Appending again after the refused open shows that the first holder kept both its hold and
    // its write position.
    ASSERT_TRUE (first.append ("[2.00s] two\n", 12));
    EXPECT_EQ (contents (file), "[1.00s] one\n[2.00s] two\n");

    first.close();
    ASSERT_TRUE (second.open (name));                   // free again
    EXPECT_EQ (contents (file), "");
    ASSERT_TRUE (second.append ("three\n", 6));
    second.close();
    EXPECT_EQ (contents (file), "three\n");
}

TEST (ExclusiveFile, WhatIsNoWritableRegularFileIsRefused)
{
    // Declared before the ExclusiveFile objects, so it is destroyed after them and the folder is
    // not removed under an open file.
    Folder folder;
    platform::ExclusiveFile f;
    EXPECT_FALSE (f.open (folder.path.u8string()));                              // a folder
    EXPECT_FALSE (f.open ((folder.path / "missing" / "selftest.log").u8string()));
    EXPECT_FALSE (f.open (""));
    EXPECT_FALSE (f.isOpen());

    ASSERT_TRUE (f.open ((folder.path / "a.log").u8string()));
    ASSERT_TRUE (f.open ((folder.path / "b.log").u8string()));                  // the first is let go
    platform::ExclusiveFile other;
    // f still holds b.log here, so this succeeds because moving on released a.log, not because f
    // was closed.
    EXPECT_TRUE (other.open ((folder.path / "a.log").u8string()));
}
