// The real program, started under a private Xvfb display.

#include "ProgramHarness.h"

#include "MainWindow.h"
#include "MtsStandIn.h"

#include <gtest/gtest.h>

#include <regex>
#include <unistd.h>

namespace
{
juce::StringArray lines (const juce::String& text)
{
    juce::StringArray out;
    out.addTokens (text, "\n", "");
    out.removeEmptyStrings (false);
    return out;
}

/** The messages of the log lines, stamps checked and stripped. */
juce::StringArray messages (const juce::String& log)
{
    static const std::regex line (R"(^\[(\d+)\.(\d\d)s\] (.*)$)");
    juce::StringArray out;
    double last = 0;
    for (const auto& l : lines (log))
    {
        std::smatch m;
        const auto s = l.toStdString();
        EXPECT_TRUE (std::regex_match (s, m, line)) << s;
        if (m.size() != 4)
            continue;
        const double t = std::stod (m[1].str() + "." + m[2].str());
        EXPECT_GE (t, last) << s;
        last = t;
        out.add (juce::String (m[3].str()));
    }
    return out;
}

/** The stamp of the first line whose message starts with `message`. */
double stampOf (const juce::String& log, const juce::String& message)
{
    for (const auto& l : lines (log))
        if (l.fromFirstOccurrenceOf ("] ", false, false).startsWith (message))
            return l.substring (1, l.indexOf ("s]")).getDoubleValue();
    return -1;
}

//==============================================================================
TEST (SelfTestProgram, SixSecondRunLogsTheExactLinesToFileAndStdout)
{
    ProgramHarness h;
    auto run = h.start ({ "--selftest", "6" });
    ASSERT_EQ (run->wait (30000), 0);

    ASSERT_TRUE (h.logFile.existsAsFile());
    const auto log = h.logFile.loadFileAsString();
    EXPECT_EQ (h.folder.getChildFile ("stdout.txt").loadFileAsString(), log);   // the same bytes
    EXPECT_FALSE (log.containsChar ('\r'));

    const juce::StringArray expected {
        "selftest start",
        "output port: MISSING (no loopMIDI port named \"Brisqualen\")",
        "mts: unavailable ipc=no clients=0 key64 offset=-15.094 cents, freq=326.7661 Hz",
        "ui: ready",
        "test note on 64",
        "result: port=error mts=unavailable clients=0 uiReady=yes",
        "shutdown: stop device watch",
        "shutdown: close inputs",
        "shutdown: notes off, close output port",
        "shutdown: deregister MTS",
        "shutdown: engine done",
        "shutdown complete (port closed, MTS master deregistered)",
        "process exit",
    };
    // The view's own tuning arrives after "ready" and is refused: the run always plays Rast on C.
    auto got = messages (log);
    int refused = 0;
    for (int i = got.size(); --i >= 0;)
    {
        if (got[i].startsWith ("ui: setTuning '"))
        {
            EXPECT_TRUE (got[i].endsWith (" (ignored: self-test lock)")) << got[i];
            EXPECT_GT (i, got.indexOf ("ui: ready"));
            got.remove (i);
            ++refused;
        }
    }
    EXPECT_GE (refused, 1);
    EXPECT_EQ (got.joinIntoString ("\n"), expected.joinIntoString ("\n"));

    // Pacing counts from the end of the run's start (the MTS status line), not from the
    // process start: building the window takes a while.
    const auto started = stampOf (log, "mts: ");
    EXPECT_NEAR (stampOf (log, "test note on 64") - started, 3.0, 0.3);
    EXPECT_NEAR (stampOf (log, "result: ") - started, 6.0, 0.3);

    // A self-test run never writes the user's settings.
    EXPECT_FALSE (h.folder.getChildFile ("home/.config/Varnoth Audio/Brisqualen.settings").exists());
}

TEST (SelfTestProgram, TwoRunsFromOneFolderEachWriteAWholeLogOfTheirOwn)
{
    ProgramHarness h;
    auto first = h.start ({ "--selftest", "6" }, "first.txt");
    for (int i = 0; i < 100 && ! h.logFile.loadFileAsString().contains ("selftest start"); ++i)
        juce::Thread::sleep (50);
    auto second = h.start ({ "--selftest", "6" }, "second.txt");
    ASSERT_EQ (first->wait (30000), 0);
    ASSERT_EQ (second->wait (30000), 0);

    const auto secondLog = h.logFile.getSiblingFile ("selftest-2.log");
    for (const auto& [log, out] : { std::pair (h.logFile, "first.txt"), std::pair (secondLog, "second.txt") })
    {
        SCOPED_TRACE (log.getFileName());
        ASSERT_TRUE (log.existsAsFile());
        const auto text = log.loadFileAsString();
        EXPECT_EQ (h.folder.getChildFile (out).loadFileAsString(), text);   // the same bytes

        // One whole run: every line in form, one start, one result, the exit last.
        const auto got = messages (text);
        ASSERT_FALSE (got.isEmpty());
        EXPECT_EQ (got[0], "selftest start");
        EXPECT_EQ (got[got.size() - 1], "process exit");
        for (const char* once : { "selftest start", "result: ", "shutdown complete", "process exit" })
        {
            int n = 0;
            for (const auto& m : got)
                n += m.startsWith (once) ? 1 : 0;
            EXPECT_EQ (n, 1) << once;
        }
    }
    // The second run says where its log went, in the log and on standard output alike.
    EXPECT_EQ (messages (secondLog.loadFileAsString())[1], "log: selftest-2.log (selftest.log is in use by another self-test)");
    EXPECT_FALSE (h.logFile.loadFileAsString().contains ("log: "));
}

TEST (SelfTestProgram, ClosedStdoutPipeDoesNotStopTheRun)
{
    ProgramHarness h;
    int fds[2];
    ASSERT_EQ (::pipe (fds), 0);
    auto run = h.start ({ "--selftest", "6" }, "", fds[1]);
    ::close (fds[1]);
    char c = 0;
    while (::read (fds[0], &c, 1) == 1 && c != '\n') {}   // as `| head -1` reads
    ::close (fds[0]);

    ASSERT_EQ (run->wait (30000), 0);
    const auto all = messages (h.logFile.loadFileAsString());
    ASSERT_FALSE (all.isEmpty());
    EXPECT_EQ (all[all.size() - 1], "process exit");
}

//==============================================================================
TEST (SingleInstanceProgram, SecondStartShowsTheWindowAndQuitEndsTheInstance)
{
    ProgramHarness h;
    ASSERT_TRUE (h.startTrayHost());
    auto app = h.start ({});
    const auto window = h.waitForWindow (true);
    ASSERT_NE (window, 0u);

    // The icon is docked in the tray host at a size one can see, and closing the window only hides it.
    const auto icon = h.waitForDockedIcon (16);
    ASSERT_NE (icon, 0u);
    EXPECT_TRUE (h.screenshot ("window-with-tray.png"));

    h.pressCloseButton (window);
    EXPECT_EQ (h.waitForWindow (false), window);
    EXPECT_TRUE (app->running());

    // A handed-over file name that merely holds "--quit" shows the window; it quits nothing.
    auto second = h.start ({ "/x/my--quick--quit.scl" });
    EXPECT_EQ (second->wait (10000), 0);
    EXPECT_EQ (h.waitForWindow (true), window);
    EXPECT_TRUE (app->running());

    auto third = h.start ({ "--quit" });
    EXPECT_EQ (third->wait (10000), 0);
    EXPECT_EQ (app->wait (10000), 0);
    EXPECT_FALSE (h.folder.getChildFile ("rt/Brisqualen.sock").exists());
}

TEST (TrayProgram, HostStartedAfterTheProgramGetsTheIconAndTheProgramStaysReachable)
{
    ProgramHarness h;
    auto app = h.start ({});
    const auto window = h.waitForWindow (true);
    ASSERT_NE (window, 0u);

    // No host yet: closing only minimises.
    h.watchIconifyRequests();
    h.pressCloseButton (window);
    bool iconified = h.sawIconifyRequest (window, 3000);
    if (! iconified)
    {
        h.pressCloseButton (window);   // pressed while the program was still starting up
        iconified = h.sawIconifyRequest (window, 5000);
    }
    EXPECT_TRUE (iconified);
    EXPECT_TRUE (h.isViewable (window));

    // A host that starts later gets the icon, at a size one can see and click.
    ASSERT_TRUE (h.startTrayHost());
    const auto icon = h.waitForDockedIcon (16);
    ASSERT_NE (icon, 0u);
    int width = 0, height = 0;
    ASSERT_TRUE (h.windowSize (icon, width, height));
    EXPECT_EQ (width, height);   // square, as tall as the tray
    EXPECT_TRUE (h.screenshot ("tray-docked-later.png", 1152, 736, 128, 64, 4));

    // Now closing hides the window, and a click on the icon brings it back.
    h.pressCloseButton (window);
    ASSERT_EQ (h.waitForWindow (false), window);
    EXPECT_TRUE (h.click (icon, width / 2, height / 2));
    EXPECT_EQ (h.waitForWindow (true), window);

    // The host ends while the window is hidden: the window comes back, minimised.
    h.pressCloseButton (window);
    ASSERT_EQ (h.waitForWindow (false), window);
    ASSERT_TRUE (h.stopTrayHost());
    EXPECT_TRUE (h.sawIconifyRequest (window, 5000));
    EXPECT_EQ (h.waitForWindow (true), window);

    // A restarted host gets the same icon again; a second start reaches the program too.
    ASSERT_TRUE (h.startTrayHost());
    EXPECT_EQ (h.waitForDockedIcon (16), icon);
    h.pressCloseButton (window);
    ASSERT_EQ (h.waitForWindow (false), window);
    auto second = h.start ({});
    EXPECT_EQ (second->wait (10000), 0);
    EXPECT_EQ (h.waitForWindow (true), window);

    auto quit = h.start ({ "--quit" });
    EXPECT_EQ (quit->wait (10000), 0);
    EXPECT_EQ (app->wait (10000), 0);
}

TEST (TrayProgram, TheIconWindowIsShownOnlyWhileATrayHostHoldsIt)
{
    ProgramHarness h;
    auto app = h.start ({});
    ASSERT_NE (h.waitForWindow (true), 0u);

    // No host: the icon's window exists but is never on the desktop.
    Window icon = 0;
    for (int i = 0; i < 100 && icon == 0; ++i, ::usleep (20000))
        icon = h.findTrayIcon();
    ASSERT_NE (icon, 0u);
    for (int i = 0; i < 25; ++i, ::usleep (40000))
        ASSERT_FALSE (h.isViewable (icon)) << "floats on the desktop";
    EXPECT_TRUE (h.screenshot ("desktop-without-tray-host.png"));

    // A host docks it and shows it; once the host is gone the icon is hidden again.
    ASSERT_TRUE (h.startTrayHost());
    ASSERT_EQ (h.waitForDockedIcon (16), icon);
    ASSERT_TRUE (h.stopTrayHost());
    bool hidden = false;
    for (int i = 0; i < 100 && ! hidden; ++i, ::usleep (20000))
        hidden = h.parentOf (icon) == h.rootWindow() && ! h.isViewable (icon);
    EXPECT_TRUE (hidden) << "left floating by the host that ended";
    for (int i = 0; i < 10 && hidden; ++i, ::usleep (40000))
        EXPECT_FALSE (h.isViewable (icon));

    auto quit = h.start ({ "--quit" });
    EXPECT_EQ (quit->wait (10000), 0);
    EXPECT_EQ (app->wait (10000), 0);
}

TEST (MainWindowRule, ClosingHidesOnlyWhileATrayHostRuns)
{
    ProgramHarness h;
    setenv ("DISPLAY", h.display.c_str(), 1);
    juce::ScopedJuceInitialiser_GUI juce;
    auto* content = new juce::Component();
    content->setSize (900, 600);
    MainWindow window (content);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (300);
    const auto handle = (Window) (uintptr_t) window.getWindowHandle();
    EXPECT_TRUE (h.screenshot ("window-empty.png"));

    // No tray host: the window is minimised, never hidden, so it stays reachable.
    ASSERT_FALSE (window.trayAvailable());
    h.watchIconifyRequests();
    window.closeButtonPressed();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (100);
    EXPECT_TRUE (h.sawIconifyRequest (handle, 3000));
    EXPECT_TRUE (window.isVisible());
    EXPECT_TRUE (h.isViewable (handle));

    // With one, closing hides the window: the tray brings it back.
    ASSERT_TRUE (h.startTrayHost());
    EXPECT_TRUE (window.trayAvailable());
    window.closeButtonPressed();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (200);
    EXPECT_FALSE (window.isVisible());
    EXPECT_FALSE (h.isViewable (handle));
}

TEST (SingleInstanceProgram, WithoutTrayHostClosingMinimisesInsteadOfHiding)
{
    ProgramHarness h;
    auto app = h.start ({});
    const auto window = h.waitForWindow (true);
    ASSERT_NE (window, 0u);
    EXPECT_TRUE (h.screenshot ("window.png"));

    h.watchIconifyRequests();
    h.pressCloseButton (window);
    // A close pressed while the program is still starting up may come too early; press again.
    bool iconified = h.sawIconifyRequest (window, 3000);
    if (! iconified)
    {
        h.pressCloseButton (window);
        iconified = h.sawIconifyRequest (window, 5000);
    }
    EXPECT_TRUE (iconified);
    ::usleep (300000);
    EXPECT_TRUE (h.isViewable (window));   // never hidden: nothing could bring it back
    EXPECT_TRUE (app->running());

    auto quit = h.start ({ "--quit" });
    EXPECT_EQ (quit->wait (10000), 0);
    EXPECT_EQ (app->wait (10000), 0);
}

TEST (SingleInstanceProgram, QuitWithNoInstanceRunningEndsAtOnce)
{
    ProgramHarness h;
    auto quit = h.start ({ "--quit" });
    EXPECT_EQ (quit->wait (10000), 0);
    EXPECT_EQ (h.findMainWindow(), 0u);
}

//==============================================================================
TEST (SelfTestProgram, BesideARunningMasterReportsOtherMaster)
{
    MtsStandIn mts;   // CommonProgramFiles and the shared memory name, inherited by both
    ProgramHarness h;
    auto app = h.start ({});
    ASSERT_NE (h.waitForWindow (true), 0u);
    MtsPeer peer;
    for (int i = 0; i < 100 && peer.ask ("has-master") != "yes"; ++i)
        ::usleep (50000);
    ASSERT_EQ (peer.ask ("has-master"), "yes");

    // "--quit" beside "--selftest" quits the self-test process only.
    auto both = h.start ({ "--selftest", "--quit" }, "both.txt");
    EXPECT_EQ (both->wait (10000), 0);
    EXPECT_TRUE (app->running());

    // The "=" form is the same self-test, never a second normal start.
    auto run = h.start ({ "--selftest=6" });
    ASSERT_EQ (run->wait (30000), 0);
    const auto all = messages (h.logFile.loadFileAsString());
    EXPECT_TRUE (all.contains ("result: port=error mts=other-master clients=0 uiReady=yes")) << all.joinIntoString ("\n");
    ASSERT_GE (all.size(), 3);
    EXPECT_TRUE (all[2].startsWith ("mts: other-master ipc=yes clients=0 ")) << all[2];
    EXPECT_TRUE (app->running());

    auto quit = h.start ({ "--quit" });
    EXPECT_EQ (quit->wait (10000), 0);
    EXPECT_EQ (app->wait (10000), 0);
}
} // namespace
