/*
 * Runs the Linux side of the platform layer against the real system: process list, standard
 * output, and the Unix socket through which a later start passes its command line to the first
 * instance. The channel tests use a temporary XDG_RUNTIME_DIR each. There the first instance must
 * claim before it listens, and the message loop must run before received lines are checked.
 */
#include "CommandLine.h"
#include "InstanceChannel.h"
#include "Processes.h"
#include "StdOut.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <cstring>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
TEST (ProcessCommandLine, HoldsProgramPathAndArguments)
{
    const auto line = platform::processCommandLine();
    EXPECT_TRUE (line.contains ("shell_tests")) << line;
    // Holds only when the test program is started with a --gtest option.
    EXPECT_TRUE (line.contains ("--gtest")) << line;
}

TEST (ProcessList, FindsItselfIgnoringLetterCase)
{
    EXPECT_TRUE (platform::isProcessRunning ("shell_tests"));
    EXPECT_TRUE (platform::isProcessRunning ("SHELL_TESTS"));
    EXPECT_FALSE (platform::isProcessRunning ("loopMIDI.exe"));
    EXPECT_TRUE (platform::programFilesFolders().isEmpty());
}

TEST (StdOut, WritingToAClosedPipeDoesNotEndTheProcess)
{
    int fds[2];
    ASSERT_EQ (::pipe (fds), 0);
    ::close (fds[0]);
    // GoogleTest reports on descriptor 1 too, so it is kept and put back before the test goes on.
    const int saved = ::dup (1);
    ::dup2 (fds[1], 1);
    // Has to come before the write: by default SIGPIPE would end the whole test program.
    platform::prepareStdOut();
    platform::writeStdOut ("x\n", 2);   // EPIPE, not SIGPIPE
    ::dup2 (saved, 1);
    ::close (saved);
    ::close (fds[1]);
    // Getting this far is the result.
    SUCCEED();
}

//==============================================================================
// Each test gets its own runtime folder, so it never meets a running instance.
class InstanceChannelFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A writable array, because mkdtemp fills in the X characters in place.
        char tmpl[] = "/tmp/bqrtXXXXXX";
        ASSERT_NE (::mkdtemp (tmpl), nullptr);
        runtime = juce::File (tmpl);
        ::chmod (tmpl, 0700);
        const char* old = std::getenv ("XDG_RUNTIME_DIR");
        // Copied, since setenv may invalidate the pointer getenv returned.
        oldRuntime = old != nullptr ? old : "";
        setenv ("XDG_RUNTIME_DIR", tmpl, 1);
    }

    void TearDown() override
    {
        setenv ("XDG_RUNTIME_DIR", oldRuntime.c_str(), 1);
        runtime.deleteRecursively();
    }

    // Runs the message loop until `received` holds `count` lines or a second has passed.
    void waitFor (const juce::StringArray& received, int count)
    {
        // At most 100 rounds of 10 ms; the caller still has to check the count.
        for (int i = 0; i < 100 && received.size() < count; ++i)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
    }

    juce::ScopedJuceInitialiser_GUI juce;
    juce::File runtime;
    std::string oldRuntime;
};

TEST_F (InstanceChannelFixture, SecondStartHandsItsCommandLineToTheFirst)
{
    platform::InstanceChannel first ("BqTest");
    ASSERT_EQ (first.claim (""), platform::InstanceChannel::Claim::first);
    juce::StringArray received;
    first.startListening ([&] (const juce::String& line) { received.add (line); });

    {
        platform::InstanceChannel second ("BqTest");
        // The test runs no message loop between the claims, so a hand-over must not depend on it.
        EXPECT_EQ (second.claim ("--quit \"a b\""), platform::InstanceChannel::Claim::handedOver);
    }
    {
        platform::InstanceChannel third ("BqTest");
        EXPECT_EQ (third.claim (""), platform::InstanceChannel::Claim::handedOver);
    }
    waitFor (received, 2);
    ASSERT_EQ (received.size(), 2);
    EXPECT_EQ (received[0], "--quit \"a b\"");
    // An empty command line is still delivered as a line of its own.
    EXPECT_EQ (received[1], "");

    const auto socket = runtime.getChildFile ("BqTest.sock");
    struct stat st {};
    ASSERT_EQ (::stat (socket.getFullPathName().toRawUTF8(), &st), 0);
    // 077 masks all rights of group and others.
    EXPECT_EQ (st.st_mode & 077, 0u);
}

TEST_F (InstanceChannelFixture, NextStartAfterTheFirstEndedIsFirstAgain)
{
    {
        platform::InstanceChannel first ("BqTest");
        ASSERT_EQ (first.claim (""), platform::InstanceChannel::Claim::first);
        first.startListening ([] (const juce::String&) {});
    }
    EXPECT_FALSE (runtime.getChildFile ("BqTest.sock").exists());   // removed at the end

    // A socket file left behind by a crashed instance must not block the next one either.
    runtime.getChildFile ("BqTest.sock").replaceWithText ("stale");

    // Binding a Unix socket fails while its path exists, so claim has to clear the leftover file.
    platform::InstanceChannel next ("BqTest");
    EXPECT_EQ (next.claim (""), platform::InstanceChannel::Claim::first);
    juce::StringArray received;
    next.startListening ([&] (const juce::String& line) { received.add (line); });
    platform::InstanceChannel later ("BqTest");
    EXPECT_EQ (later.claim ("show"), platform::InstanceChannel::Claim::handedOver);
    waitFor (received, 1);
    EXPECT_EQ (received, juce::StringArray ("show"));
}

TEST_F (InstanceChannelFixture, FolderOthersCanEnterIsNotUsed)
{
    ::chmod (runtime.getFullPathName().toRawUTF8(), 0755);
    const auto folder = platform::InstanceChannel::runtimeFolder ("BqTest");
    // 0755 lets others in, so another folder or none at all may be returned.
    EXPECT_NE (folder, runtime);
    if (folder != juce::File())
    {
        struct stat st {};
        // lstat does not follow a symbolic link, so the entry itself is judged.
        ASSERT_EQ (::lstat (folder.getFullPathName().toRawUTF8(), &st), 0);
        EXPECT_EQ (st.st_mode & 077, 0u);
        EXPECT_EQ (st.st_uid, ::geteuid());
    }
}

TEST_F (InstanceChannelFixture, CommandLineOfAnotherUserIsIgnored)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to connect as another user";

    platform::InstanceChannel first ("BqTest");
    ASSERT_EQ (first.claim (""), platform::InstanceChannel::Claim::first);
    juce::StringArray received;
    first.startListening ([&] (const juce::String& line) { received.add (line); });

    // Open the folder and the socket to everyone, so only the peer check stands in the way.
    const auto socket = runtime.getChildFile ("BqTest.sock").getFullPathName().toStdString();
    ::chmod (runtime.getFullPathName().toRawUTF8(), 0755);
    ::chmod (socket.c_str(), 0777);

    const pid_t child = ::fork();
    if (child == 0)
    {
        // The group goes first: after setuid the process may no longer change it. The child leaves
        // through _exit so that it runs none of the parent's test or exit handlers.
        if (::setgid (65534) != 0 || ::setuid (65534) != 0)
            ::_exit (2);
        const int fd = ::socket (AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un addr {};
        addr.sun_family = AF_UNIX;
        // The last byte stays 0 from the initialiser, which keeps the path terminated.
        std::strncpy (addr.sun_path, socket.c_str(), sizeof (addr.sun_path) - 1);
        if (::connect (fd, reinterpret_cast<sockaddr*> (&addr), sizeof (addr)) != 0)
            ::_exit (3);
        (void) ! ::send (fd, "--quit", 6, MSG_NOSIGNAL);   // the server may already have hung up
        ::close (fd);
        ::_exit (0);
    }
    int status = 0;
    ::waitpid (child, &status, 0);
    ASSERT_TRUE (WIFEXITED (status));
    // 2 means the user change failed and 3 the connection, so 0 proves that the other user did
    // connect.
    ASSERT_EQ (WEXITSTATUS (status), 0);

    ::chmod (runtime.getFullPathName().toRawUTF8(), 0700);
    // The folder is private again by now; otherwise this channel would pass it over and miss the
    // first one's socket.
    platform::InstanceChannel same ("BqTest");
    EXPECT_EQ (same.claim ("mine"), platform::InstanceChannel::Claim::handedOver);
    waitFor (received, 1);
    // Gives a late "--quit" another 100 ms to show up before the list is compared.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (100);
    EXPECT_EQ (received, juce::StringArray ("mine"));
}
} // namespace
