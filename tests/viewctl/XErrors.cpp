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
