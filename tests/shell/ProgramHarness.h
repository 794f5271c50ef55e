#pragma once

// Runs the real program under a private Xvfb display, with its own HOME, runtime folder and
// MTS-ESP folder, from a copy of the executable in a temporary folder (so that its
// selftest.log and single-instance channel belong to this test alone).
//
//     ProgramHarness h;                              // Xvfb on a free display
//     auto app = h.start ({});                       // Brisqualen, no arguments
//     auto window = h.waitForWindow (true);
//     auto quit = h.start ({ "--quit" });
//     EXPECT_EQ (quit->wait (5000), 0);

#include <juce_core/juce_core.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

/** One child process; killed and reaped when destroyed if still running. */
class ChildProcess
{
public:
    ChildProcess (const std::vector<std::string>& argv, const std::map<std::string, std::string>& env,
                  const std::string& stdoutFile, const std::string& stderrFile, int stdoutFd = -1);
    ~ChildProcess();

    /** The exit code, 128 + signal when killed by one, -1 when still running after timeoutMs. */
    int wait (int timeoutMs);
    bool running();
    int pid() const { return processId; }

private:
    int processId = -1;
    int status = -1;
};

// X11 types without Xlib's macros, which clash with GoogleTest's names.
using Window = unsigned long;
struct _XDisplay;

class ProgramHarness
{
public:
    ProgramHarness();
    ~ProgramHarness();

    /** Starts the program with these arguments; its standard output goes to `stdoutName`
        in the test folder (or to stdoutFd when given).
    */
    std::unique_ptr<ChildProcess> start (const std::vector<std::string>& args,
                                         const std::string& stdoutName = "stdout.txt", int stdoutFd = -1);

    /** Starts a system-tray host (trayer) and waits until it owns the tray selection. */
    bool startTrayHost();

    /** Ends the tray host and waits until the tray selection has no owner. */
    bool stopTrayHost();

    /** The program's tray icon once a tray host holds it at a size of at least `minSize`
        square pixels, steady for 300 ms; 0 on timeout.
    */
    Window waitForDockedIcon (int minSize, int timeoutMs = 10000);

    /** The window's width and height; false when it does not exist. */
    bool windowSize (Window w, int& width, int& height);

    /** A real pointer click (XTEST, through xdotool) at a point of the window. */
    bool click (Window w, int x, int y, int button = 1);

    /** The main window, once it exists and is (or is not) viewable; 0 on timeout. */
    Window waitForWindow (bool viewable, int timeoutMs = 10000);
    Window findMainWindow();
    bool isViewable (Window w);

    /** The program's tray icon window, 0 when none. */
    Window findTrayIcon();
    Window parentOf (Window w);
    Window rootWindow();

    /** Does what a window manager does when the close button is pressed. */
    void pressCloseButton (Window w);

    /** Watches the root window for an iconify request (WM_CHANGE_STATE, IconicState). */
    void watchIconifyRequests();
    bool sawIconifyRequest (Window w, int timeoutMs);

    /** Saves the screen (or the given part of it) as PNG under the screenshot folder. */
    bool screenshot (const std::string& name);
    bool screenshot (const std::string& name, int x, int y, int width, int height, int scale);

    juce::File folder, executable, logFile;
    std::map<std::string, std::string> env;
    std::string display;
    _XDisplay* x = nullptr;

private:
    std::unique_ptr<ChildProcess> xvfb, trayHost;
};
