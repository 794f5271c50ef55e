// Xlib helpers for the window tests.
//
// Without a window manager some atoms JUCE asks for do not exist, and Xlib's default error
// handler would end the process. JUCE installs its own handler only in a standalone app.

#include <X11/Xlib.h>

namespace
{
    int ignoreError (Display*, XErrorEvent*) { return 0; }
    int ignoreIoError (Display*) { return 0; }
}

void ignoreXErrors()
{
    XSetErrorHandler (ignoreError);
    XSetIOErrorHandler (ignoreIoError);
}

// Moves the X input focus away and onto window, so that its FocusIn event surely arrives:
// JUCE counts the application as active only after one.
void focusXWindow (unsigned long window)
{
    static Display* display = XOpenDisplay (nullptr);
    if (display == nullptr)
        return;

    XSetInputFocus (display, PointerRoot, RevertToPointerRoot, CurrentTime);
    XSync (display, False);
    XSetInputFocus (display, (Window) window, RevertToParent, CurrentTime);
    XSync (display, False);
}
