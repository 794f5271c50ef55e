// The real program's single instance under Xvfb, when its runtime folder cannot hold the
// channel, when a start follows a "--quit" at once, and with a very long command line: a
// second start always reaches the one instance, and a "--quit" always ends it.

#include "ProgramHarness.h"

#include <gtest/gtest.h>

#include <functional>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
/** The folder read-only for this test's programs. Root writes into any folder, so for root
    it is a read-only mount, in a mount namespace of this test process (and its children)
    alone.
*/
bool makeReadOnly (const juce::File& folder)
{
    const auto path = folder.getFullPathName().toRawUTF8();
    if (::geteuid() != 0)
        return ::chmod (path, 0500) == 0;
    return ::unshare (CLONE_NEWNS) == 0
           && ::mount (nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0
           && ::mount (path, path, nullptr, MS_BIND, nullptr) == 0
           && ::mount (nullptr, path, nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY, nullptr) == 0;
}

std::vector<std::string> longLineThenQuit()
{
    std::vector<std::string> args;
    for (int i = 0; i < 700; ++i)   // 70 KB of file names before it
        args.push_back ("/music/scales/" + std::to_string (i) + "-" + std::string (80, 'x') + ".scl");
    args.push_back ("--quit");
    return args;
}

struct ChannelCase
{
    const char* name;
    std::function<bool (ProgramHarness&)> prepare;   // false: the case cannot be made here
    bool inCacheFolder;                              // the channel moves to ~/.cache/brisqualen-<uid>
    std::vector<std::string> quitArgs { "--quit" };
    bool startRightAfterQuit = false;
    std::function<void (ProgramHarness&)> afterStart = [] (ProgramHarness&) {};   // once the instance runs
};

void PrintTo (const ChannelCase& c, std::ostream* os) { *os << c.name; }

juce::File runtimeOf (const ProgramHarness& h) { return juce::File (h.env.at ("XDG_RUNTIME_DIR")); }

void makeWritableAgain (const juce::File& folder)
{
    ::umount2 (folder.getFullPathName().toRawUTF8(), MNT_DETACH);
    ::chmod (folder.getFullPathName().toRawUTF8(), 0700);
}

const ChannelCase channelCases[] = {
    { "a start 50 ms after a quit", [] (ProgramHarness&) { return true; }, false, { "--quit" }, true },
    { "a quit after 70 KB of arguments", [] (ProgramHarness&) { return true; }, false, longLineThenQuit() },
    { "a folder at the socket's name", [] (ProgramHarness& h)
      { return runtimeOf (h).getChildFile ("Brisqualen.sock").createDirectory().wasOk(); }, true },
    { "a folder at the lock's name", [] (ProgramHarness& h)
      { return runtimeOf (h).getChildFile ("Brisqualen.lock").createDirectory().wasOk(); }, true },
    { "a read-only runtime folder", [] (ProgramHarness& h) { return makeReadOnly (runtimeOf (h)); }, true },
    // Later starts would choose the runtime folder; they must still find the instance.
    { "a runtime folder writable only after the instance started", [] (ProgramHarness& h) { return makeReadOnly (runtimeOf (h)); },
      true, { "--quit" }, false, [] (ProgramHarness& h) { makeWritableAgain (runtimeOf (h)); } },
    { "a runtime folder too long for a socket address", [] (ProgramHarness& h)
      {
          auto deep = runtimeOf (h);
          for (int i = 0; i < 4; ++i)
              deep = deep.getChildFile (std::string (30, 'd'));
          if (! deep.createDirectory() || ::chmod (deep.getFullPathName().toRawUTF8(), 0700) != 0)
              return false;
          h.env["XDG_RUNTIME_DIR"] = deep.getFullPathName().toStdString();
          return true;
      }, true },
};

class InstanceChannelProgram : public ::testing::TestWithParam<ChannelCase>
{
protected:
    ~InstanceChannelProgram() override
    {
        makeWritableAgain (runtimeOf (h));   // the read-only cases
    }

    ProgramHarness h;
};
} // namespace

TEST_P (InstanceChannelProgram, EveryStartReachesTheOneInstance)
{
    const auto& c = GetParam();
    const auto runtime = runtimeOf (h);
    if (! c.prepare (h))
        GTEST_SKIP() << "cannot make " << c.name << " here";

    auto app = h.start ({});
    ASSERT_NE (h.waitForWindow (true), 0u) << "no window";
    const auto cacheSocket = h.folder.getChildFile ("home/.cache/brisqualen-" + std::to_string (::geteuid()) + "/Brisqualen.sock");
    EXPECT_EQ (cacheSocket.exists(), c.inCacheFolder);
    c.afterStart (h);

    if (c.startRightAfterQuit)
    {
        // The quitting instance turns the next start away; that start waits and takes over.
        auto quit = h.start (c.quitArgs, "quit.txt");
        ::usleep (50000);
        auto next = h.start ({}, "next.txt");
        EXPECT_EQ (quit->wait (10000), 0);
        EXPECT_EQ (app->wait (10000), 0) << "the first instance did not quit";
        ASSERT_NE (h.waitForWindow (true), 0u) << "the next start shows no window";
        juce::Thread::sleep (500);
        ASSERT_TRUE (next->running()) << "no instance is left";
        app = std::move (next);
    }
    else
    {
        // A plain second start hands over and ends; it is no instance of its own.
        auto second = h.start ({}, "second.txt");
        EXPECT_EQ (second->wait (10000), 0) << "the second start became an instance of its own";
        ASSERT_TRUE (app->running());

        auto quit = h.start (c.quitArgs, "quit.txt");
        EXPECT_EQ (quit->wait (10000), 0);
    }

    if (c.startRightAfterQuit)
    {
        auto quit = h.start ({ "--quit" }, "quit2.txt");
        EXPECT_EQ (quit->wait (10000), 0);
    }
    EXPECT_EQ (app->wait (10000), 0) << "the quit never reached the instance";
    EXPECT_EQ (h.findMainWindow(), 0u);
    EXPECT_EQ (h.folder.getChildFile ("stderr.txt").loadFileAsString().indexOf ("Brisqualen: "), -1)
        << h.folder.getChildFile ("stderr.txt").loadFileAsString();
}

INSTANTIATE_TEST_SUITE_P (Cases, InstanceChannelProgram, ::testing::ValuesIn (channelCases),
    [] (const auto& row) { return juce::String (row.param.name).retainCharacters ("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789").toStdString(); });

TEST (InstanceChannelProgramSilence, AStartThatReachesNoInstanceSaysSoAndFails)
{
    // Another process of this user holds the lock and listens nowhere (hung, or not ours).
    ProgramHarness h;
    const auto lock = runtimeOf (h).getChildFile ("Brisqualen.lock").getFullPathName().toStdString();
    ChildProcess holder ({ "/usr/bin/flock", lock, "/bin/sleep", "30" }, h.env, "/dev/null", "/dev/null");
    ::usleep (300000);

    auto quit = h.start ({ "--quit" }, "quit.txt");
    EXPECT_EQ (quit->wait (15000), 1);
    EXPECT_TRUE (h.folder.getChildFile ("stderr.txt").loadFileAsString()
                     .contains ("Brisqualen: the running instance did not answer; nothing was handed to it"));
    EXPECT_EQ (h.findMainWindow(), 0u);
}
