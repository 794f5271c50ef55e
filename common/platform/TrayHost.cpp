#include "TrayHost.h"

#if ! defined (_WIN32)
 #include <X11/Xlib.h>
 #include <string>
#endif

namespace platform
{

#if defined (_WIN32)

bool isSystemTrayAvailable() { return true; }

#else

bool isSystemTrayAvailable()
{
    // An own short-lived connection: cheap, and independent of JUCE's internal one.
    Display* display = XOpenDisplay (nullptr);
    if (display == nullptr)
        return false;

    const auto selection = "_NET_SYSTEM_TRAY_S" + std::to_string (DefaultScreen (display));
    const Atom atom = XInternAtom (display, selection.c_str(), False);
    const bool owned = atom != None && XGetSelectionOwner (display, atom) != None;
    XCloseDisplay (display);
    return owned;
}

#endif

} // namespace platform
