/*
 * Gives window tests an X display, and offers helpers for X errors, input focus and the message
 * loop. startXTestServer() uses the display named in the environment or starts Xvfb and sets
 * DISPLAY, so it must run before anything connects. The server object is static and ends its Xvfb
 * when the process exits.
 */
#include "XTestServer.h"

#include <juce_events/juce_events.h>

#include <X11/Xlib.h>

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
    int ignoreError (Display*, XErrorEvent*) { return 0; }
    int ignoreIoError (Display*) { return 0; }

    class XServer
    {
    public:
        bool start (const char* screen)
        {
            // Later calls repeat the first result, also a failure, and ignore their screen
            // argument.
            if (started)
                return ok;
            started = true;

            // A display that is already there is used as it is; pid stays -1, so the destructor
            // leaves it alone.
            if (const char* d = std::getenv ("DISPLAY"); d != nullptr && *d != 0)
                return ok = true;

            int fds[2];
            if (pipe (fds) != 0)
                return false;

            pid = fork();
            if (pid == 0)
            {
                // Has the kernel send SIGTERM if the parent dies without running the destructor.
                prctl (PR_SET_PDEATHSIG, SIGTERM);
                close (fds[0]);
                const auto fd = std::to_string (fds[1]);
                const int null = open ("/dev/null", O_WRONLY);
                dup2 (null, 2);
                execlp ("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen,
                        "-nolisten", "tcp", "-noreset", (char*) nullptr);
                // Reached only if Xvfb could not be started. _exit skips the exit handlers and
                // static destructors copied from the parent.
                _exit (127);
            }
            // Without this the read below would wait forever if Xvfb ended without writing a
            // number.
            close (fds[1]);
            if (pid < 0)
            {
                close (fds[0]);
                return false;
            }

            // Xvfb writes its display number once it accepts clients.
            std::string number;
            char c = 0;
            while (read (fds[0], &c, 1) == 1 && c != '\n')
                number += c;
            close (fds[0]);

            if (number.empty())
                return false;

            setenv ("DISPLAY", (":" + number).c_str(), 1);
            return ok = true;
        }

        ~XServer()
        {
            if (pid > 0)
            {
                kill (pid, SIGTERM);
                // Waits until Xvfb has ended, so that no zombie is left.
                waitpid (pid, nullptr, 0);
            }
        }

    private:
        pid_t pid = -1;
        bool started = false, ok = false;
    };
}

bool startXTestServer (const char* screen)
{
    static XServer x;
    return x.start (screen);
}

void ignoreXErrors()
{
    XSetErrorHandler (ignoreError);
    XSetIOErrorHandler (ignoreIoError);
}

void focusXWindow (unsigned long window)
{
    // Opened at the first call and kept, so DISPLAY must be set by then; a failed attempt is kept
    // too.
    static Display* display = XOpenDisplay (nullptr);
    if (display == nullptr)
        return;

    // Setting the focus to a window that already has it would bring no FocusIn, so it moves away
    // first. Each XSync waits until the server has handled the step.
    XSetInputFocus (display, PointerRoot, RevertToPointerRoot, CurrentTime);
    XSync (display, False);
    XSetInputFocus (display, (Window) window, RevertToParent, CurrentTime);
    XSync (display, False);
}

void pumpFor (double ms)
{
    // Runs the loop in slices of 5 ms, so it may overrun the end slightly. For 12 ms that is about
    // three slices.
    const auto end = juce::Time::getMillisecondCounterHiRes() + ms;
    while (juce::Time::getMillisecondCounterHiRes() < end)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
}
