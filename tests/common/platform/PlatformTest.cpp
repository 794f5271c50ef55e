/*
 * Checks the platform layer against the real system: the process's own arguments, the process
 * list, output to a broken pipe and, for the most part, the channel that lets a later start hand
 * its command line to the running instance. In the channel tests one InstanceChannel gets
 * Claim::first and starts listening, further ones call claim() to hand their arguments over, and
 * the test runs the JUCE message loop until the listener's callback has stored them. Several
 * objects in one process stand in for several starts; fork() is used where another user, another
 * lock holder or a possible death by signal is needed. The fixtures redirect environment variables
 * shared by the whole process, so these tests must not run side by side in one process.
 */
#include "CommandLine.h"
#include "InstanceChannel.h"
#include "Processes.h"
#include "StdOut.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <atomic>
#include <csignal>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
TEST (ProcessArguments, AreTheArgumentsAfterTheProgramPath)
{
    // CTest runs this with a --gtest_filter argument; by hand it may have none.
    const auto args = platform::processArguments();
    for (const auto& a : args)
        EXPECT_FALSE (a.endsWith ("platform_tests")) << args.joinIntoString ("|");
    // "*" is the flag's default, so another value means that a filter was given. The comparison
    // below then works both ways: it fails if the argument is lost and also if one appears that
    // was not passed.
    const bool filter = ::testing::GTEST_FLAG (filter) != "*";
    bool sawFilter = false;
    for (const auto& a : args)
        sawFilter = sawFilter || a.startsWith ("--gtest_filter=");
    EXPECT_EQ (sawFilter, filter) << args.joinIntoString ("|");
}

TEST (ProcessList, FindsItselfIgnoringLetterCase)
{
    EXPECT_TRUE (platform::isProcessRunning ("platform_tests"));
    EXPECT_TRUE (platform::isProcessRunning ("PLATFORM_TESTS"));
    // Assumes that no program of this name runs on the test machine.
    EXPECT_FALSE (platform::isProcessRunning ("loopMIDI.exe"));
    EXPECT_TRUE (platform::programFilesFolders().isEmpty());
}

TEST (StdOut, WritingToAClosedPipeDoesNotEndTheProcess)
{
    // A child of its own, so that a SIGPIPE would show as its death, not this binary's.
    int closed[2], open[2];
    // The read end of this pipe is closed before the fork, so neither process holds one and a
    // write to it fails with EPIPE. The second pipe keeps its reader and carries what the child
    // writes later.
    ASSERT_EQ (::pipe (closed), 0);
    ASSERT_EQ (::pipe (open), 0);
    ::close (closed[0]);
    std::fflush (nullptr);   // the child must not write this process's buffered output again
    const pid_t child = ::fork();
    ASSERT_GE (child, 0);
    // The child leaves through _exit, so gtest's reporting and the static destructors do not run a
    // second time in the copy.
    if (child == 0)
    {
        // Called before descriptor 1 is pointed at the broken pipe, so its effect has to last
        // across later changes of where descriptor 1 leads.
        platform::prepareStdOut();
        ::dup2 (closed[1], 1);
        platform::writeStdOut ("x\n", 2);   // EPIPE, not SIGPIPE
        platform::writeStdOut ("y\n", 2);
        ::dup2 (open[1], 1);                 // output that is read again
        platform::writeStdOut ("after\n", 6);
        ::_exit (0);
    }
    ::close (closed[1]);
    ::close (open[1]);
    // The parent has just closed its own copy of the write end. Without that, read() would never
    // see the end of the data, and the loop below would hang after the child had gone.
    std::string got;
    char buffer[64];
    for (ssize_t n; (n = ::read (open[0], buffer, sizeof (buffer))) > 0;)
        got.append (buffer, (size_t) n);
    ::close (open[0]);
    int status = 0;
    ASSERT_EQ (::waitpid (child, &status, 0), child);
    EXPECT_TRUE (WIFEXITED (status)) << "ended by signal " << (WIFSIGNALED (status) ? WTERMSIG (status) : 0);
    EXPECT_EQ (WIFEXITED (status) ? WEXITSTATUS (status) : -1, 0);
    // Neither "x" nor "y" may turn up here: what was written to the broken pipe is lost, not kept
    // back and sent once output works again.
    EXPECT_EQ (got, "after\n");
}

//==============================================================================
// Each test gets its own runtime folder, so it never meets a running instance.
class InstanceChannelFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Kept short because the socket's path must fit into sun_path, 108 bytes on Linux: these
        // 15 characters and "/BqTest.sock" make 27.
        char tmpl[] = "/tmp/bqrtXXXXXX";
        ASSERT_NE (::mkdtemp (tmpl), nullptr);
        runtime = juce::File (tmpl);
        ::chmod (tmpl, 0700);
        const char* old = std::getenv ("XDG_RUNTIME_DIR");
        // Copied at once, since the setenv below may invalidate the pointer that getenv returned.
        oldRuntime = old != nullptr ? old : "";
        setenv ("XDG_RUNTIME_DIR", tmpl, 1);
    }

    // Runs after the test body has returned, so the channels that were its locals are already
    // destroyed when their folder is deleted.
    void TearDown() override
    {
        setenv ("XDG_RUNTIME_DIR", oldRuntime.c_str(), 1);
        runtime.deleteRecursively();
    }

    // Runs the message loop until `received` holds `count` messages or a second has passed.
    template <typename List>
    void waitFor (const List& received, int count)
    {
        // Running out of time is not reported here, so callers assert the size before they index
        // into the list.
        for (int i = 0; i < 100 && (int) received.size() < count; ++i)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
    }

    // Declared first, so the message manager is there before the other members and is destroyed
    // after them.
    juce::ScopedJuceInitialiser_GUI juce;
    juce::File runtime;
    std::string oldRuntime;
};

TEST_F (InstanceChannelFixture, SecondStartHandsItsArgumentsToTheFirstWholly)
{
    platform::InstanceChannel first ("BqTest");
    ASSERT_EQ (first.claim ({}), platform::InstanceChannel::Claim::first);
    std::vector<juce::StringArray> received;
    first.startListening ([&] (const juce::StringArray& args) { received.push_back (args); });

    // Blanks, quotes and empty arguments arrive as they were sent: none splits or merges.
    const juce::StringArray tricky { "--quit \"a b\"", "", "x\" --quit \"y", juce::String::fromUTF8 ("\xc3\xa7.scl") };
    {
        platform::InstanceChannel second ("BqTest");
        // The message loop is not running while claim() blocks this thread, so the first instance
        // has to take the line on some other thread.
        EXPECT_EQ (second.claim (tricky), platform::InstanceChannel::Claim::handedOver);
    }
    {
        platform::InstanceChannel third ("BqTest");
        // An empty command line is still a message: it must arrive as an empty array, not go
        // missing, which is why two messages are awaited below.
        EXPECT_EQ (third.claim ({}), platform::InstanceChannel::Claim::handedOver);
    }
    waitFor (received, 2);
    ASSERT_EQ (received.size(), 2u);
    EXPECT_EQ (received[0], tricky);
    EXPECT_EQ (received[1], juce::StringArray());

    const auto socket = runtime.getChildFile ("BqTest.sock");
    struct stat st {};
    ASSERT_EQ (::stat (socket.getFullPathName().toRawUTF8(), &st), 0);
    // 077 selects the permissions of group and others; none of them may be set on the socket.
    EXPECT_EQ (st.st_mode & 077, 0u);
}

TEST_F (InstanceChannelFixture, NextStartAfterTheFirstEndedIsFirstAgain)
{
    {
        platform::InstanceChannel first ("BqTest");
        ASSERT_EQ (first.claim ({}), platform::InstanceChannel::Claim::first);
        first.startListening ([] (const juce::StringArray&) {});
    }
    EXPECT_FALSE (runtime.getChildFile ("BqTest.sock").exists());   // removed at the end

    // A socket file left behind by a crashed instance must not block the next one either.
    runtime.getChildFile ("BqTest.sock").replaceWithText ("stale");

    // A name that exists makes bind() fail with EADDRINUSE, whatever kind of file it is, so the
    // leftover has to be cleared for this instance to listen. The hand-over below proves that it
    // really does.
    platform::InstanceChannel next ("BqTest");
    EXPECT_EQ (next.claim ({}), platform::InstanceChannel::Claim::first);
    std::vector<juce::StringArray> received;
    next.startListening ([&] (const juce::StringArray& args) { received.push_back (args); });
    platform::InstanceChannel later ("BqTest");
    EXPECT_EQ (later.claim ({ "show" }), platform::InstanceChannel::Claim::handedOver);
    waitFor (received, 1);
    ASSERT_EQ (received.size(), 1u);
    EXPECT_EQ (received[0], juce::StringArray ("show"));
}

TEST_F (InstanceChannelFixture, FolderOthersCanEnterIsNotUsed)
{
    ::chmod (runtime.getFullPathName().toRawUTF8(), 0755);
    const auto folder = platform::InstanceChannel::runtimeFolder ("BqTest");
    EXPECT_NE (folder, runtime);
    // An empty File means that no fit folder was found, which is allowed. If there is one, it must
    // be closed to others and belong to us; lstat makes sure a link is not judged by its target.
    if (folder != juce::File())
    {
        struct stat st {};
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
    ASSERT_EQ (first.claim ({}), platform::InstanceChannel::Claim::first);
    std::vector<juce::StringArray> received;
    first.startListening ([&] (const juce::StringArray& args) { received.push_back (args); });

    // Open the folder and the socket to everyone, so only the peer check stands in the way.
    const auto socket = runtime.getChildFile ("BqTest.sock").getFullPathName().toStdString();
    ::chmod (runtime.getFullPathName().toRawUTF8(), 0755);
    ::chmod (socket.c_str(), 0777);

    std::fflush (nullptr);   // the child must not write this process's buffered output again
    const pid_t child = ::fork();
    if (child == 0)
    {
        // The group goes first, because after setuid the process may no longer change it. The exit
        // codes tell the parent what failed: 2 for changing the user, 3 for connecting.
        if (::setgid (65534) != 0 || ::setuid (65534) != 0)
            ::_exit (2);
        const int fd = ::socket (AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un addr {};
        addr.sun_family = AF_UNIX;
        // The address was zeroed above and at most size - 1 bytes are copied, so the path stays
        // terminated.
        std::strncpy (addr.sun_path, socket.c_str(), sizeof (addr.sun_path) - 1);
        if (::connect (fd, reinterpret_cast<sockaddr*> (&addr), sizeof (addr)) != 0)
            ::_exit (3);
        (void) ! ::send (fd, "--quit", 7, MSG_NOSIGNAL);   // the server may already have hung up
        ::close (fd);
        ::_exit (0);
    }
    int status = 0;
    ::waitpid (child, &status, 0);
    ASSERT_TRUE (WIFEXITED (status));
    // Code 0 proves that the other user did get connected. Without this check a failed connect
    // would look the same as an ignored command line.
    ASSERT_EQ (WEXITSTATUS (status), 0);

    ::chmod (runtime.getFullPathName().toRawUTF8(), 0700);
    // The folder was closed to others again just before, since a runtime folder they can enter is
    // not used and this start would look for the instance elsewhere.
    platform::InstanceChannel same ("BqTest");
    EXPECT_EQ (same.claim ({ "mine" }), platform::InstanceChannel::Claim::handedOver);
    waitFor (received, 1);
    // Gives a wrongly accepted "--quit" another 100 ms to arrive before the count is checked.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (100);
    ASSERT_EQ (received.size(), 1u);
    EXPECT_EQ (received[0], juce::StringArray ("mine"));
}

/** A same-user peer that connects and trickles one byte every 0.9 s, never in time. */
class SlowPeer
{
public:
    // Connects in the constructor itself, so the caller can check `connected` straight away; only
    // the slow sending runs on the thread. From then on the thread owns the descriptor and closes
    // it.
    explicit SlowPeer (const juce::File& socket)
    {
        fd = ::socket (AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un addr {};
        addr.sun_family = AF_UNIX;
        std::strncpy (addr.sun_path, socket.getFullPathName().toRawUTF8(), sizeof (addr.sun_path) - 1);
        connected = ::connect (fd, reinterpret_cast<sockaddr*> (&addr), sizeof (addr)) == 0;
        thread = std::thread ([this]
        {
            // The explicit length keeps the zero byte at the end, which the literal alone would
            // lose. Seven bytes with 0.9 s after each take 6.3 s.
            for (const char c : std::string ("--quit\0", 7))
            {
                // Once the listener has hung up, MSG_NOSIGNAL turns the SIGPIPE into a failed
                // send, and the loop ends early.
                if (::send (fd, &c, 1, MSG_NOSIGNAL) != 1)
                    break;
                ::usleep (900000);
            }
            ::close (fd);
        });
    }

    // Blocks until the thread is done, up to 6.3 s. Destroying a thread that can still be joined
    // would end the process.
    ~SlowPeer() { thread.join(); }

    bool connected = false;

private:
    int fd = -1;
    std::thread thread;
};

TEST_F (InstanceChannelFixture, TricklingPeerDelaysNoOtherStartAndMissesItsDeadline)
{
    platform::InstanceChannel first ("BqTest");
    ASSERT_EQ (first.claim ({}), platform::InstanceChannel::Claim::first);
    std::vector<juce::StringArray> received;
    first.startListening ([&] (const juce::StringArray& args) { received.push_back (args); });

    {
        // Held by pointer because each thread keeps the address of its SlowPeer, which must not
        // move when the vector grows.
        std::vector<std::unique_ptr<SlowPeer>> slow;
        for (int i = 0; i < 3; ++i)
        {
            slow.push_back (std::make_unique<SlowPeer> (runtime.getChildFile ("BqTest.sock")));
            ASSERT_TRUE (slow.back()->connected);
        }
        juce::Thread::sleep (200);   // they are taken first

        const auto started = juce::Time::getMillisecondCounterHiRes();
        platform::InstanceChannel second ("BqTest");
        EXPECT_EQ (second.claim ({ "--quit" }), platform::InstanceChannel::Claim::handedOver);
        waitFor (received, 1);
        const auto took = juce::Time::getMillisecondCounterHiRes() - started;
        ASSERT_EQ (received.size(), 1u);
        EXPECT_EQ (received[0], juce::StringArray ("--quit"));
        // Half of one deadline for claim and delivery together: if the three slow peers were
        // served one after the other before this start, it would take far longer.
        EXPECT_LT (took, platform::InstanceChannel::messageDeadlineMs / 2);
    }   // the slow peers finish after 6.3 s, long past their deadline

    juce::MessageManager::getInstance()->runDispatchLoopUntil (100);
    // By now the peers are joined and the loop has run again, so a line of theirs that had been
    // accepted would have raised the count.
    EXPECT_EQ (received.size(), 1u);   // theirs never counted
}

// Handed to the channel's constructor to mark the command lines that end an instance. It matches a
// whole argument: { "--quit" } does, { "a --quit" } does not.
bool asksToQuit (const juce::StringArray& args) { return args.contains ("--quit"); }

TEST_F (InstanceChannelFixture, QuittingInstanceTakesNoLaterLineSoItsStartBecomesTheInstance)
{
    using Claim = platform::InstanceChannel::Claim;
    // On the heap so that the test can choose the moment when the quitting instance goes away.
    auto first = std::make_unique<platform::InstanceChannel> ("BqTest", asksToQuit);
    ASSERT_EQ (first->claim ({}), Claim::first);
    std::vector<juce::StringArray> received;
    first->startListening ([&] (const juce::StringArray& args) { received.push_back (args); });

    platform::InstanceChannel quit ("BqTest", asksToQuit);
    // The message loop has not run yet, so the callback has not seen this line. The channel must
    // start turning others away when it accepts the line, not when the callback handles it.
    EXPECT_EQ (quit.claim ({ "--quit" }), Claim::handedOver);

    // The start right after it is turned away, waits, and becomes the instance once the
    // quitting one has gone; its line never reached the quitting one.
    std::atomic<int> claimed { -1 };
    platform::InstanceChannel next ("BqTest", asksToQuit);
    // Needs a thread of its own: claim() does not return until the first instance is gone, and it
    // is this thread that has to destroy it.
    std::thread starter ([&] { claimed = (int) next.claim ({ "next.scl" }); });
    juce::Thread::sleep (300);
    // -1 stands for a claim() that has not returned, as no value of Claim is stored before that.
    EXPECT_EQ (claimed.load(), -1) << "it must wait while the quitting instance holds the lock";
    waitFor (received, 1);
    first.reset();
    // After the join, `claimed` is final and `next` can be used from this thread again.
    starter.join();
    EXPECT_EQ (claimed.load(), (int) Claim::first);
    ASSERT_EQ (received.size(), 1u);
    EXPECT_EQ (received[0], juce::StringArray ("--quit"));

    // And it serves the starts after it.
    std::vector<juce::StringArray> nextReceived;
    next.startListening ([&] (const juce::StringArray& args) { nextReceived.push_back (args); });
    platform::InstanceChannel later ("BqTest", asksToQuit);
    EXPECT_EQ (later.claim ({ "show" }), Claim::handedOver);
    waitFor (nextReceived, 1);
    ASSERT_EQ (nextReceived.size(), 1u);
    EXPECT_EQ (nextReceived[0], juce::StringArray ("show"));
}

TEST_F (InstanceChannelFixture, AnInstanceThatStoppedAcceptingTurnsStartsAwayAndAQuitOnlyStartNeverServes)
{
    using Claim = platform::InstanceChannel::Claim;
    {
        // "--quit" with nobody running: it holds the lock only while it ends, and listens not.
        platform::InstanceChannel quitter ("BqTest", asksToQuit);
        ASSERT_EQ (quitter.claim ({ "--quit" }), Claim::first);
        // claim() leaves no socket behind for a start that only wants to quit, so there is nothing
        // another start could hand its line to.
        EXPECT_FALSE (runtime.getChildFile ("BqTest.sock").exists());
    }

    auto first = std::make_unique<platform::InstanceChannel> ("BqTest", asksToQuit);
    ASSERT_EQ (first->claim ({}), Claim::first);
    int calls = 0;
    first->startListening ([&] (const juce::StringArray&) { ++calls; });
    first->stopAccepting();   // the tray's Quit

    // claim() below blocks this thread, so the old instance is ended from another one, 400 ms
    // later. Getting Claim::first then means the start waited for the lock instead of handing its
    // line to an instance that was leaving.
    std::thread ender ([&] { juce::Thread::sleep (400); first.reset(); });
    platform::InstanceChannel next ("BqTest", asksToQuit);
    EXPECT_EQ (next.claim ({}), Claim::first);
    ender.join();
    // Lets a line that was accepted after stopAccepting() reach the callback, so that the zero
    // below means something.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (100);
    EXPECT_EQ (calls, 0);
}

TEST_F (InstanceChannelFixture, TheWholeCommandLineTravelsHoweverLong)
{
    using Claim = platform::InstanceChannel::Claim;
    platform::InstanceChannel first ("BqTest", asksToQuit);
    ASSERT_EQ (first.claim ({}), Claim::first);
    std::vector<juce::StringArray> received;
    first.startListening ([&] (const juce::StringArray& args) { received.push_back (args); });

    // 2 MB of file names, the most a default stack limit lets a process be given, then "--quit".
    juce::StringArray line;
    // Each name has 14 + 1 to 4 digits + 1 + 1000 + 4 characters, 1020 to 1023, so 2048 of them
    // come to about 2.09 million bytes.
    for (int i = 0; i < 2048; ++i)
        line.add ("/music/scales/" + juce::String (i) + "-" + juce::String::repeatedString ("x", 1000) + ".scl");
    // Put last on purpose: a line cut short anywhere would lose it.
    line.add ("--quit");
    {
        platform::InstanceChannel second ("BqTest", asksToQuit);
        EXPECT_EQ (second.claim (line), Claim::handedOver);
    }
    waitFor (received, 1);
    ASSERT_EQ (received.size(), 1u);
    EXPECT_EQ (received[0], line);

    // A line longer than any the system gives a process is refused whole, never cut short.
    platform::InstanceChannel third ("BqTest", asksToQuit);
    juce::StringArray huge;
    // This argument alone is as long as the whole message may be, so adding "--quit" surely takes
    // the line over the limit.
    huge.add (juce::String::repeatedString ("y", (int) platform::InstanceChannel::maxMessageBytes));
    huge.add ("--quit");
    EXPECT_EQ (third.claim (huge), Claim::tooLong);
}

TEST_F (InstanceChannelFixture, ALockHolderThatNeverAnswersIsReportedNotHandedOver)
{
    // Another process of ours holds the lock and listens nowhere.
    const auto lock = runtime.getChildFile ("BqTest.lock").getFullPathName().toStdString();
    // The same name the channel uses for its lock, the application name with ".lock". O_CLOEXEC
    // acts on exec only, so the forked child keeps the descriptor.
    const int fd = ::open (lock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE (fd, 0);
    // The child takes the lock itself and holds on to the open file, so the parent closing its own
    // copy does not release it. It sleeps for 30 s, longer than the wait under test, and is killed
    // at the end.
    const pid_t holder = ::fork();
    if (holder == 0)
    {
        ::flock (fd, LOCK_EX);
        ::sleep (30);
        ::_exit (0);
    }
    ::close (fd);
    // Time for the child to get the lock; if claim() came first, it would find the lock free and
    // become the first instance.
    juce::Thread::sleep (200);

    const auto started = juce::Time::getMillisecondCounterHiRes();
    platform::InstanceChannel second ("BqTest", asksToQuit);
    EXPECT_EQ (second.claim ({ "--quit" }), platform::InstanceChannel::Claim::noAnswer);
    const auto took = juce::Time::getMillisecondCounterHiRes() - started;
    // Giving up early is as wrong as hanging: the wait must last handOverWaitMs, less 100 ms of
    // tolerance, and end within 2 s after it. These are EXPECTs, so a failure still reaches the
    // kill and waitpid below.
    EXPECT_GE (took, platform::InstanceChannel::handOverWaitMs - 100);
    EXPECT_LT (took, platform::InstanceChannel::handOverWaitMs + 2000);
    ::kill (holder, SIGKILL);
    ::waitpid (holder, nullptr, 0);
}

/** What can make a runtime folder unable to hold the channel. */
struct UnfitFolder
{
    const char* what;
    // Gets a fresh private folder that XDG_RUNTIME_DIR already names, and spoils it; it may also
    // point the variable elsewhere, as the long path row does.
    std::function<void (const juce::File& runtime)> make;
};

TEST_F (InstanceChannelFixture, ARuntimeFolderThatCannotHoldTheChannelFallsBackToThePrivateOne)
{
    char cacheTemplate[] = "/tmp/bqcXXXXXX";
    ASSERT_NE (::mkdtemp (cacheTemplate), nullptr);
    const juce::File cache (cacheTemplate);
    const char* oldCache = std::getenv ("XDG_CACHE_HOME");
    const std::string savedCache = oldCache != nullptr ? oldCache : "";
    // Sends the fallback into a temporary folder, so the user's real cache is not touched.
    setenv ("XDG_CACHE_HOME", cacheTemplate, 1);

    const std::vector<UnfitFolder> rows {
        { "a folder at the socket's name", [] (const juce::File& rt) { rt.getChildFile ("BqTest.sock").createDirectory(); } },
        { "a folder at the lock's name", [] (const juce::File& rt) { rt.getChildFile ("BqTest.lock").createDirectory(); } },
        { "a read-only folder", [] (const juce::File& rt) { ::chmod (rt.getFullPathName().toRawUTF8(), 0500); } },
        { "a path too long for a socket address", [] (const juce::File& rt)
          {
              // Four levels of 31 characters each, slash included, add 124 to the 15 of the
              // runtime folder. That is 139 before the socket's name, more than the 108 bytes of
              // sun_path on Linux. The folder is made private below, so its length alone rules it
              // out.
              auto deep = rt;
              for (int i = 0; i < 4; ++i)
                  deep = deep.getChildFile (juce::String::repeatedString ("d", 30));
              ASSERT_TRUE (deep.createDirectory());
              ::chmod (deep.getFullPathName().toRawUTF8(), 0700);
              // Replaces the value the loop set just before calling make; the next row sets it
              // back.
              setenv ("XDG_RUNTIME_DIR", deep.getFullPathName().toRawUTF8(), 1);
          } },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.what);
        if (std::string (row.what) == "a read-only folder" && ::geteuid() == 0)
            continue;   // root writes there anyway; the program test mounts one read-only
        // Starts each row from an empty folder, without what the row before planted. This works
        // after the read-only row because every completed row ends by giving the folder mode 0700
        // again.
        runtime.deleteRecursively();
        ASSERT_TRUE (runtime.createDirectory());
        ::chmod (runtime.getFullPathName().toRawUTF8(), 0700);
        setenv ("XDG_RUNTIME_DIR", runtime.getFullPathName().toRawUTF8(), 1);
        row.make (runtime);

        // The private folder is named after the application in lower case and the effective user
        // id: "bqtest-1000" for user 1000.
        const auto own = cache.getChildFile ("bqtest-" + juce::String ((int) ::geteuid()));
        EXPECT_EQ (platform::InstanceChannel::runtimeFolder ("BqTest"), own);

        std::vector<juce::StringArray> received;
        {
            platform::InstanceChannel first ("BqTest", asksToQuit);
            ASSERT_EQ (first.claim ({}), platform::InstanceChannel::Claim::first);
            first.startListening ([&] (const juce::StringArray& args) { received.push_back (args); });
            platform::InstanceChannel second ("BqTest", asksToQuit);
            EXPECT_EQ (second.claim ({ "--quit" }), platform::InstanceChannel::Claim::handedOver);
            waitFor (received, 1);
        }
        ASSERT_EQ (received.size(), 1u);
        EXPECT_EQ (received[0], juce::StringArray ("--quit"));
        ::chmod (runtime.getFullPathName().toRawUTF8(), 0700);
    }

    // Only the copy is used here, as the setenv calls may have invalidated oldCache; that pointer
    // is merely compared with null, to tell a variable that was unset from an empty one.
    setenv ("XDG_CACHE_HOME", savedCache.c_str(), 1);
    if (oldCache == nullptr)
        unsetenv ("XDG_CACHE_HOME");
    cache.deleteRecursively();
}

//==============================================================================
// Without XDG_RUNTIME_DIR the channel lives in /tmp/<name>-<uid>, unless that name is
// taken by anything but a private folder of ours: then a folder in our cache folder.
class FallbackFolder : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Saves only the variables that are set, so TearDown leaves the others unset instead of
        // making them empty.
        for (auto name : { "XDG_RUNTIME_DIR", "XDG_CACHE_HOME" })
            if (const char* v = std::getenv (name))
                saved[name] = v;
        unsetenv ("XDG_RUNTIME_DIR");
        char tmpl[] = "/tmp/bqcacheXXXXXX";
        ASSERT_NE (::mkdtemp (tmpl), nullptr);
        cache = juce::File (tmpl);
        setenv ("XDG_CACHE_HOME", tmpl, 1);
        // The process id keeps the name under /tmp apart from that of another test run at the same
        // time.
        appName = "BqFolder" + juce::String (::getpid());
        // Has to match the name the channel builds: process 4321 of user 1000 gives
        // "/tmp/bqfolder4321-1000".
        tmpPath = "/tmp/" + appName.toLowerCase().toStdString() + "-" + std::to_string (::geteuid());
    }

    void TearDown() override
    {
        unsetenv ("XDG_CACHE_HOME");
        for (const auto& [k, v] : saved)
            setenv (k.c_str(), v.c_str(), 1);
        removeTmpPath();
        cache.deleteRecursively();
    }

    // unlink takes away a file, or a link without touching its target. On a folder it fails, and
    // the recursive delete then does the work.
    void removeTmpPath()
    {
        ::unlink (tmpPath.c_str());
        juce::File (tmpPath).deleteRecursively();
    }

    juce::ScopedJuceInitialiser_GUI juce;
    std::map<std::string, std::string> saved;
    juce::File cache;
    juce::String appName;
    std::string tmpPath;
};

TEST_F (FallbackFolder, TakenNamesAreNeverUsedAndOneInstanceStillReachesTheOther)
{
    struct Row
    {
        const char* what;
        std::function<void (const std::string&)> make;   // plants something at the /tmp name
        bool needsRoot;
        // Whether the channel is expected to settle at the /tmp name or to pass it over for the
        // cache folder.
        bool tmpUsed;
    };
    const std::vector<Row> rows {
        { "nothing there", [] (const std::string&) {}, false, true },
        { "our own folder, open to others", [] (const std::string& p) { ::mkdir (p.c_str(), 0755); ::chmod (p.c_str(), 0755); }, false, true },
        { "a link to a private folder of ours", [this] (const std::string& p)
          {
              // The target would pass every check by itself, being private and ours, so this row
              // is refused only if the link itself is noticed.
              cache.getChildFile ("target").createDirectory();
              ::chmod (cache.getChildFile ("target").getFullPathName().toRawUTF8(), 0700);
              (void) ! ::symlink (cache.getChildFile ("target").getFullPathName().toRawUTF8(), p.c_str());
          }, false, false },
        { "a file", [] (const std::string& p) { juce::File (p).replaceWithText ("x"); }, false, false },
        { "another user's open folder", [] (const std::string& p)
          {
              ::mkdir (p.c_str(), 0777);
              ::chmod (p.c_str(), 0777);
              (void) ! ::chown (p.c_str(), 65534, 65534);
          }, true, false },
        { "another user's private folder", [] (const std::string& p)
          {
              ::mkdir (p.c_str(), 0700);
              (void) ! ::chown (p.c_str(), 65534, 65534);
          }, true, false },
    };

    juce::StringArray notRun;
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.what);
        if (row.needsRoot && ::geteuid() != 0)
        {
            notRun.add (row.what);   // only root can make a folder for another user
            continue;
        }
        removeTmpPath();
        row.make (tmpPath);
        // Taken after planting and before the channel looks, with lstat, so a planted link is
        // recorded as a link.
        struct stat before {};
        const bool existed = ::lstat (tmpPath.c_str(), &before) == 0;

        const auto folder = platform::InstanceChannel::runtimeFolder (appName);
        ASSERT_NE (folder, juce::File());
        // Compares two truth values, so it fails both when a taken name is used and when a usable
        // one is passed over.
        EXPECT_EQ (folder == juce::File (tmpPath), row.tmpUsed) << folder.getFullPathName();
        struct stat st {};
        ASSERT_EQ (::lstat (folder.getFullPathName().toRawUTF8(), &st), 0);
        EXPECT_TRUE (S_ISDIR (st.st_mode));
        // Exactly 0700, also for the row that planted our folder with 0755: that one is used, but
        // has to be closed to others first.
        EXPECT_EQ (st.st_mode & 0777, 0700u);
        EXPECT_EQ (st.st_uid, ::geteuid());

        // One instance, and the next start reaches it with "--quit".
        std::vector<juce::StringArray> received;
        {
            platform::InstanceChannel first (appName);
            ASSERT_EQ (first.claim ({}), platform::InstanceChannel::Claim::first);
            first.startListening ([&] (const juce::StringArray& args) { received.push_back (args); });
            platform::InstanceChannel second (appName);
            EXPECT_EQ (second.claim ({ "--quit" }), platform::InstanceChannel::Claim::handedOver);
            for (int i = 0; i < 100 && received.empty(); ++i)
                juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
        }
        // Checked after both channels are destroyed; the list lies outside their scope and
        // outlives them.
        ASSERT_EQ (received.size(), 1u);
        EXPECT_EQ (received[0], juce::StringArray ("--quit"));

        // What was planted there is left as it was: nothing of ours went into it.
        if (existed && ! row.tmpUsed)
        {
            struct stat after {};
            ASSERT_EQ (::lstat (tmpPath.c_str(), &after), 0);
            EXPECT_EQ (after.st_mode, before.st_mode);
            EXPECT_EQ (after.st_uid, before.st_uid);
            // A folder planted by another user must still be empty: no lock or socket may have
            // been created in it.
            if (S_ISDIR (after.st_mode))
            {
                EXPECT_EQ (juce::File (tmpPath).getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);
            }
            // Matters for the link row, where following the link would have put files into the
            // target. For rows before it there is no such folder, and the count is 0.
            EXPECT_EQ (cache.getChildFile ("target").getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);
        }
    }
    // Comes after the loop, so the rows that could run have been checked in full; the message
    // names those that could not.
    if (! notRun.isEmpty())
        GTEST_SKIP() << "not run as root, so these rows could not plant another user's folder: "
                     << notRun.joinIntoString ("; ");
}
} // namespace
