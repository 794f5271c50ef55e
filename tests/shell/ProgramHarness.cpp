/*
 * Runs a program on a private X server and drives it from outside, as a user and a window manager
 * would. The constructor makes a temporary folder, copies the executable into it, starts Xvfb,
 * connects to it and fills the environment map handed to later children. start() launches the
 * copy, and the window methods poll the server over that one connection until a state is reached
 * or time runs out. Clicks and screenshots go through short-lived helper processes. ChildProcess
 * does the fork, exec and reaping for the server, the program and the helpers.
 */
#include <X11/Xlib.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "ProgramHarness.h"

extern char** environ;

//==============================================================================
ChildProcess::ChildProcess (const std::vector<std::string>& argv, const std::map<std::string, std::string>& env,
                            const std::string& stdoutFile, const std::string& stderrFile, int stdoutFd)
{
    // Merged by name, so an entry of env replaces the inherited one and the child does not get the
    // same name twice.
    std::map<std::string, std::string> all;
    for (char** e = environ; *e != nullptr; ++e)
    {
        const std::string kv (*e);
        // Splits at the first '=', so "A=b=c" gives the name A and the value "b=c". An entry
        // without '=' is dropped.
        const auto eq = kv.find ('=');
        if (eq != std::string::npos)
            all[kv.substr (0, eq)] = kv.substr (eq + 1);
    }
    for (const auto& [k, v] : env)
        all[k] = v;

    std::vector<std::string> envStrings;
    for (const auto& [k, v] : all)
        envStrings.push_back (k + "=" + v);

    processId = ::fork();
    if (processId == 0)
    {
        // A given stdoutFd wins, and stdoutFile is then not opened. The output file is truncated
        // at each start, while the error file is appended to, so several runs can share one.
        const int out = stdoutFd >= 0 ? stdoutFd : ::open (stdoutFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int err = ::open (stderrFile.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
        ::dup2 (out, 1);
        ::dup2 (err, 2);
        // execve needs pointer arrays that end in null; argv and envStrings go on owning the
        // characters. An ignored SIGPIPE would stay ignored in the new program, hence the reset to
        // its default. execve returns only on failure, and the child then leaves with 127, which
        // wait() reports as its exit code.
        std::vector<char*> args, envp;
        for (auto& a : argv)
            args.push_back (const_cast<char*> (a.c_str()));
        args.push_back (nullptr);
        for (auto& e : envStrings)
            envp.push_back (const_cast<char*> (e.c_str()));
        envp.push_back (nullptr);
        ::signal (SIGPIPE, SIG_DFL);
        ::execve (args[0], args.data(), envp.data());
        ::_exit (127);
    }
}

ChildProcess::~ChildProcess()
{
    // running() also reaps a child that has already ended, so no signal goes to a process number
    // that the system may have given away again.
    if (running())
    {
        ::kill (processId, SIGKILL);
        // Collects the killed child, which would otherwise stay a zombie for as long as this
        // process lives.
        wait (5000);
    }
}

int ChildProcess::wait (int timeoutMs)
{
    // A child can be reaped only once, so later calls answer from the stored status.
    if (status >= 0)
        return status;
    // Asks before the first sleep, then every 10 ms. A timeout of 0 asks exactly once; 25 gives up
    // at the fourth try, when waited is 30.
    for (int waited = 0;; waited += 10)
    {
        int st = 0;
        const auto r = ::waitpid (processId, &st, WNOHANG);
        if (r == processId)
        {
            // Exit code 3 gives 3, and death by SIGKILL (9) gives 128 + 9 = 137. Neither form is
            // negative, so -1 stays free to mean that there is no result yet.
            status = WIFEXITED (st) ? WEXITSTATUS (st) : 128 + WTERMSIG (st);
            return status;
        }
        if (r < 0 || waited >= timeoutMs)
            return -1;
        ::usleep (10000);
    }
}

bool ChildProcess::running()
{
    // The first test covers a failed fork, which leaves processId at -1. The zero timeout makes
    // this a check without delay, but one that stores the status if the child has ended.
    return processId > 0 && wait (0) < 0;
}

//==============================================================================
ProgramHarness::ProgramHarness()
{
    char tmpl[] = "/tmp/bqgXXXXXX";   // short: the socket path must fit sun_path
    // mkdtemp writes the unique name over the X's, so tmpl has to be a writable array.
    folder = juce::File (::mkdtemp (tmpl));
    for (auto sub : { "bin", "home", "rt", "cpf" })
        folder.getChildFile (sub).createDirectory();
    ::chmod (folder.getChildFile ("rt").getFullPathName().toRawUTF8(), 0700);

    executable = folder.getChildFile ("bin/Brisqualen");
    juce::File (BRISQUALEN_PROGRAM).copyFileTo (executable);
    ::chmod (executable.getFullPathName().toRawUTF8(), 0755);
    logFile = folder.getChildFile ("bin/selftest.log");

    // Xvfb picks a free display itself and tells us its number.
    int fds[2];
    if (::pipe (fds) == 0)
    {
        // Xvfb inherits the write end of the pipe across fork and exec, and its number goes on the
        // command line. The parent must close its own copy afterwards, or the reading loop would
        // see no end of file if Xvfb died.
        xvfb = std::make_unique<ChildProcess> (
            std::vector<std::string> { "/usr/bin/Xvfb", "-displayfd", std::to_string (fds[1]), "-screen", "0",
                                       "1280x800x24", "-noreset", "-nolisten", "tcp" },
            std::map<std::string, std::string> {}, "/dev/null", folder.getChildFile ("xvfb.txt").getFullPathName().toStdString());
        ::close (fds[1]);
        std::string number;
        char c;
        pollfd p { fds[0], POLLIN, 0 };
        // Each byte may take up to 10 s. The newline ends the number: the bytes '9', '7', newline
        // give the display ":97".
        while (::poll (&p, 1, 10000) > 0 && ::read (fds[0], &c, 1) == 1 && c != '\n')
            number += c;
        ::close (fds[0]);
        display = ":" + number;
    }
    x = XOpenDisplay (display.c_str());
    // Windows of the program may go at any time (it quits); errors about them are expected.
    XSetErrorHandler ([] (Display*, XErrorEvent*) { return 0; });
    // JUCE only looks these atoms up, never creates them; a window manager would have made
    // them long before any program starts. Without them JUCE ignores the close request.
    if (x != nullptr)
    {
        // False as the last argument means "create the atom if it does not exist".
        for (auto name : { "WM_PROTOCOLS", "WM_DELETE_WINDOW", "WM_TAKE_FOCUS", "WM_CHANGE_STATE", "WM_STATE", "_NET_WM_PING" })
            XInternAtom (x, name, False);
        XSync (x, False);
    }

    // These entries are laid over the inherited environment when a child starts, so variables not
    // named here still reach it.
    env = {
        { "HOME", folder.getChildFile ("home").getFullPathName().toStdString() },
        { "XDG_CONFIG_HOME", folder.getChildFile ("home/.config").getFullPathName().toStdString() },
        { "XDG_RUNTIME_DIR", folder.getChildFile ("rt").getFullPathName().toStdString() },
        { "DISPLAY", display },
    };
    // No MTS-ESP library unless the test put a stand-in in place (it sets the variable).
    if (std::getenv ("CommonProgramFiles") == nullptr)
        env["CommonProgramFiles"] = folder.getChildFile ("cpf").getFullPathName().toStdString();
}

ProgramHarness::~ProgramHarness()
{
    // The order matters: the tray host is a client of Xvfb and goes first, and our connection
    // closes while its server still lives, because Xlib treats a lost server as a fatal I/O error.
    // The folder goes last, after these children have stopped writing to it. Programs from start()
    // belong to the caller and are not ended here.
    trayHost.reset();
    if (x != nullptr)
        XCloseDisplay (x);
    xvfb.reset();
    folder.deleteRecursively();
}

std::unique_ptr<ChildProcess> ProgramHarness::start (const std::vector<std::string>& args,
                                                     const std::string& stdoutName, int stdoutFd)
{
    // argv[0] is the full path of the copy, which ChildProcess also passes to execve; there is no
    // search through PATH.
    std::vector<std::string> argv { executable.getFullPathName().toStdString() };
    argv.insert (argv.end(), args.begin(), args.end());
    return std::make_unique<ChildProcess> (argv, env, folder.getChildFile (stdoutName).getFullPathName().toStdString(),
                                           folder.getChildFile ("stderr.txt").getFullPathName().toStdString(), stdoutFd);
}

bool ProgramHarness::startTrayHost()
{
    trayHost = std::make_unique<ChildProcess> (
        std::vector<std::string> { "/usr/bin/trayer", "--edge", "bottom", "--align", "right", "--height", "32",
                                   "--widthtype", "pixel", "--width", "64" },
        env, "/dev/null", folder.getChildFile ("trayer.txt").getFullPathName().toStdString());

    // The tray protocol has one selection per screen, with the screen number in its name: screen 0
    // gives _NET_SYSTEM_TRAY_S0.
    const Atom selection = XInternAtom (x, ("_NET_SYSTEM_TRAY_S" + std::to_string (DefaultScreen (x))).c_str(), False);
    // 500 tries 10 ms apart, so it gives up after about 5 s. The host is left running in that
    // case.
    for (int i = 0; i < 500; ++i)
    {
        if (XGetSelectionOwner (x, selection) != None)
            return true;
        ::usleep (10000);
    }
    return false;
}

bool ProgramHarness::stopTrayHost()
{
    trayHost.reset();   // killed and reaped
    const Atom selection = XInternAtom (x, ("_NET_SYSTEM_TRAY_S" + std::to_string (DefaultScreen (x))).c_str(), False);
    // The server gives up the selection when it notices that the owner's connection is gone, which
    // may be a little after the process has ended.
    for (int i = 0; i < 500; ++i)
    {
        if (XGetSelectionOwner (x, selection) == None)
            return true;
        ::usleep (10000);
    }
    return false;
}

bool ProgramHarness::windowSize (Window w, int& width, int& height)
{
    XWindowAttributes a {};
    // A window that has gone makes the request return 0, and width and height then keep their old
    // values.
    if (w == 0 || XGetWindowAttributes (x, w, &a) == 0)
        return false;
    width = a.width;
    height = a.height;
    return true;
}

Window ProgramHarness::waitForDockedIcon (int minSize, int timeoutMs)
{
    int steady = 0;
    for (int waited = 0; waited < timeoutMs; waited += 20)
    {
        const auto icon = findTrayIcon();
        int w = 0, h = 0;
        // A parent other than the root means that a host has taken the icon in. parentOf() also
        // differs from the root when it returns 0 for a vanished window, but isViewable() then
        // fails. windowSize() has to come before the comparisons, since it fills w and h.
        const bool docked = icon != 0 && parentOf (icon) != rootWindow() && isViewable (icon)
                            && windowSize (icon, w, h) && w >= minSize && h >= minSize;
        // One bad poll starts the count again. The 15th good poll in a row reaches 15 * 20 = 300.
        steady = docked ? steady + 20 : 0;
        if (steady >= 300)
            return icon;
        ::usleep (20000);
    }
    return 0;
}

bool ProgramHarness::click (Window w, int px, int py, int button)
{
    // The point is relative to the window's top left corner. Success means that xdotool ended with
    // 0 in time, not that the program has handled the click yet.
    ChildProcess xdotool ({ "/usr/bin/xdotool", "mousemove", "--window", std::to_string (w), std::to_string (px),
                            std::to_string (py), "click", std::to_string (button) },
                          env, "/dev/null", folder.getChildFile ("xdotool.txt").getFullPathName().toStdString());
    return xdotool.wait (10000) == 0;
}

Window ProgramHarness::findMainWindow()
{
    Window root, parent, *children = nullptr;
    unsigned int count = 0;
    Window found = 0;
    // Looks at direct children of the root, which is where top-level windows stay when no window
    // manager puts frames around them. Hidden windows are found too.
    if (XQueryTree (x, DefaultRootWindow (x), &root, &parent, &children, &count) != 0)
    {
        // JUCE writes WM_NAME as UTF8_STRING, which XFetchName does not return.
        const Atom wmName = XInternAtom (x, "WM_NAME", False);
        for (unsigned int i = 0; i < count && found == 0; ++i)
        {
            Atom type;
            int format;
            unsigned long items, after;
            unsigned char* data = nullptr;
            // The length counts 32-bit units, so 64 reads up to 256 bytes of the title.
            if (XGetWindowProperty (x, children[i], wmName, 0, 64, False, AnyPropertyType, &type, &format,
                                    &items, &after, &data) == Success && data != nullptr)
            {
                // The title must match as a whole; the length comes from items.
                if (std::string (reinterpret_cast<char*> (data), items) == "Brisqualen")
                    found = children[i];
                XFree (data);
            }
        }
        if (children != nullptr)
            XFree (children);
    }
    return found;
}

bool ProgramHarness::isViewable (Window w)
{
    XWindowAttributes a {};
    // IsViewable needs the window and its ancestors to be mapped; a mapped window inside a hidden
    // parent does not count.
    return w != 0 && XGetWindowAttributes (x, w, &a) != 0 && a.map_state == IsViewable;
}

Window ProgramHarness::waitForWindow (bool viewable, int timeoutMs)
{
    // JUCE replaces its first window when it switches to the native title bar, so a window
    // counts only once it has kept its state for 300 ms.
    Window candidate = 0;
    int steady = 0;
    for (int waited = 0; waited < timeoutMs; waited += 20)
    {
        const auto w = findMainWindow();
        // With viewable false, the window must still exist and be hidden; having no window at all
        // resets the count.
        if (w != 0 && isViewable (w) == viewable)
        {
            // The first sighting counts 0, so a window needs 15 further polls to reach 300. A
            // different window id starts again from 0.
            steady = (w == candidate) ? steady + 20 : 0;
            candidate = w;
            if (steady >= 300)
                return w;
        }
        else
        {
            candidate = 0;
            steady = 0;
        }
        ::usleep (20000);
    }
    return 0;
}

namespace
{
// Depth-first search that tests w before its children. It has to go below the top level because a
// docked icon sits inside the windows of the tray host.
Window findWithProperty (Display* x, Window w, Atom property)
{
    Atom type;
    int format;
    unsigned long items, after;
    unsigned char* data = nullptr;
    if (XGetWindowProperty (x, w, property, 0, 1, False, AnyPropertyType, &type, &format, &items, &after, &data) == Success)
    {
        if (data != nullptr)
            XFree (data);
        // The type is None only when the property does not exist, so an empty property counts as
        // found.
        if (type != None)
            return w;
    }
    Window root, parent, *children = nullptr;
    unsigned int count = 0;
    Window found = 0;
    if (XQueryTree (x, w, &root, &parent, &children, &count) != 0)
    {
        for (unsigned int i = 0; i < count && found == 0; ++i)
            found = findWithProperty (x, children[i], property);
        if (children != nullptr)
            XFree (children);
    }
    return found;
}
} // namespace

Window ProgramHarness::findTrayIcon()
{
    return findWithProperty (x, DefaultRootWindow (x), XInternAtom (x, "_KDE_NET_WM_SYSTEM_TRAY_WINDOW_FOR", False));
}

Window ProgramHarness::parentOf (Window w)
{
    // parent keeps its 0 when the query fails. The list of children is not needed, but Xlib
    // allocates it and it must be freed.
    Window root, parent = 0, *children = nullptr;
    unsigned int count = 0;
    if (XQueryTree (x, w, &root, &parent, &children, &count) != 0 && children != nullptr)
        XFree (children);
    return parent;
}

Window ProgramHarness::rootWindow()
{
    return DefaultRootWindow (x);
}

void ProgramHarness::pressCloseButton (Window w)
{
    XEvent ev {};
    ev.xclient.type = ClientMessage;
    ev.xclient.window = w;
    ev.xclient.message_type = XInternAtom (x, "WM_PROTOCOLS", False);
    ev.xclient.format = 32;
    // The first data item names the protocol. This is a request and not a forced close: the
    // program decides what follows.
    ev.xclient.data.l[0] = (long) XInternAtom (x, "WM_DELETE_WINDOW", False);
    ev.xclient.data.l[1] = CurrentTime;
    // An empty event mask sends the event to the client that created the window.
    XSendEvent (x, w, False, NoEventMask, &ev);
    XFlush (x);
}

void ProgramHarness::watchIconifyRequests()
{
    // Clients send the iconify request to the root window, where this mask picks it up. Call this
    // before the action under test, as the server does not keep events for a later listener.
    XSelectInput (x, DefaultRootWindow (x), SubstructureNotifyMask);
    XFlush (x);
}

bool ProgramHarness::sawIconifyRequest (Window w, int timeoutMs)
{
    const Atom changeState = XInternAtom (x, "WM_CHANGE_STATE", False);
    for (int waited = 0; waited < timeoutMs; waited += 10)
    {
        // XPending guards XNextEvent, which would block on an empty queue and ignore the timeout.
        // Events that do not match are thrown away, so a second call cannot find them.
        while (XPending (x) > 0)
        {
            XEvent ev;
            XNextEvent (x, &ev);
            if (ev.type == ClientMessage && ev.xclient.message_type == changeState
                && ev.xclient.window == w && ev.xclient.data.l[0] == IconicState)
                return true;
        }
        ::usleep (10000);
    }
    return false;
}

bool ProgramHarness::screenshot (const std::string& name, int px, int py, int width, int height, int scale)
{
    const auto whole = folder.getChildFile ("screen.png").getFullPathName().toStdString();
    ChildProcess shot ({ "/usr/bin/import", "-window", "root", whole }, env, "/dev/null", "/dev/null");
    if (shot.wait (20000) != 0)
        return false;
    const juce::File dir (BRISQUALEN_SCREENSHOT_DIR);
    dir.createDirectory();
    // Builds the geometry as WxH+X+Y: 100 by 40 at (10, 20) is "100x40+10+20". A scale of 3
    // becomes 300%, giving 300 by 120 pixels. The point filter repeats pixels instead of blending
    // them, and +repage drops the offset that the crop leaves behind.
    const auto crop = std::to_string (width) + "x" + std::to_string (height) + "+" + std::to_string (px) + "+" + std::to_string (py);
    ChildProcess cut ({ "/usr/bin/convert", whole, "-crop", crop, "+repage", "-filter", "point", "-resize",
                        std::to_string (scale * 100) + "%", dir.getChildFile (name).getFullPathName().toStdString() },
                      env, "/dev/null", "/dev/null");
    return cut.wait (20000) == 0;
}

bool ProgramHarness::screenshot (const std::string& name)
{
    const juce::File dir (BRISQUALEN_SCREENSHOT_DIR);
    dir.createDirectory();
    ChildProcess shot ({ "/usr/bin/import", "-window", "root", dir.getChildFile (name).getFullPathName().toStdString() },
                       env, "/dev/null", "/dev/null");
    // import must end with 0 within 20 s; otherwise the destructor of shot kills it and the result
    // is false.
    return shot.wait (20000) == 0;
}
