#include "TrayHost.h"

#if ! defined (_WIN32)
 #include <juce_events/juce_events.h>   // before Xlib, whose macros clash with JUCE's names
 #include <X11/Xatom.h>
 #include <X11/Xlib.h>
 #include <X11/Xutil.h>
 #include <string>
#endif

namespace platform
{

#if defined (_WIN32)

bool isSystemTrayAvailable() { return true; }

struct TrayIconDock::Impl {};
TrayIconDock::TrayIconDock (void*) {}
TrayIconDock::~TrayIconDock() = default;
bool TrayIconDock::isDocked() const { return true; }

#else

static std::string traySelectionName (Display* display)
{
    return "_NET_SYSTEM_TRAY_S" + std::to_string (DefaultScreen (display));
}

bool isSystemTrayAvailable()
{
    // An own short-lived connection: cheap, and independent of JUCE's internal one.
    Display* display = XOpenDisplay (nullptr);
    if (display == nullptr)
        return false;

    const Atom atom = XInternAtom (display, traySelectionName (display).c_str(), False);
    const bool owned = atom != None && XGetSelectionOwner (display, atom) != None;
    XCloseDisplay (display);
    return owned;
}

//==============================================================================
// Errors on this connection (a host window gone between two requests) reach the error
// handler JUCE installed for the process, which ignores them.
struct TrayIconDock::Impl
{
    Impl (TrayIconDock& o, ::Window w) : owner (o), icon (w)
    {
        display = XOpenDisplay (nullptr);
        if (display == nullptr || icon == 0)
            return;

        root = DefaultRootWindow (display);
        selection = XInternAtom (display, traySelectionName (display).c_str(), False);
        managerMessage = XInternAtom (display, "MANAGER", False);
        opcode = XInternAtom (display, "_NET_SYSTEM_TRAY_OPCODE", False);

        XSelectInput (display, root, StructureNotifyMask);   // hosts announce themselves there
        XSelectInput (display, icon, StructureNotifyMask | PropertyChangeMask);
        manager = watchCurrentManager();
        docked = hasHost();
        keepHiddenUnlessDocked();
        keepSizeHints();
        if (docked)
            followCurrentSize();   // JUCE's own request may have been served before we watched
        XFlush (display);

        juce::LinuxEventLoop::registerFdCallback (ConnectionNumber (display), [this] (int) { processEvents(); });
        processEvents();
    }

    ~Impl()
    {
        if (display == nullptr)
            return;
        juce::LinuxEventLoop::unregisterFdCallback (ConnectionNumber (display));
        XCloseDisplay (display);
    }

    /** The selection owner, watched so that its end is seen; None when no host runs. */
    ::Window watchCurrentManager()
    {
        XGrabServer (display);   // the owner must not go between the question and the watch
        const auto w = XGetSelectionOwner (display, selection);
        if (w != None)
            XSelectInput (display, w, StructureNotifyMask);
        XUngrabServer (display);
        return w;
    }

    bool hasHost()
    {
        ::Window rootReturn = 0, parent = 0, *children = nullptr;
        unsigned int count = 0;
        if (XQueryTree (display, icon, &rootReturn, &parent, &children, &count) == 0)
            return false;
        if (children != nullptr)
            XFree (children);
        return parent != 0 && parent != root;
    }

    void requestDock()
    {
        if (manager == None)
            return;
        keepSizeHints();
        // A host (trayer's GtkSocket) that takes the window while it is mapped shows it one
        // pixel wide and never resizes it; one that maps it itself sizes it from its hints.
        if (! hasHost())
            XUnmapWindow (display, icon);
        XEvent ev {};
        ev.xclient.type = ClientMessage;
        ev.xclient.window = manager;
        ev.xclient.message_type = opcode;
        ev.xclient.format = 32;
        ev.xclient.data.l[0] = CurrentTime;
        ev.xclient.data.l[1] = 0;   // SYSTEM_TRAY_REQUEST_DOCK
        ev.xclient.data.l[2] = (long) icon;
        XSendEvent (display, manager, False, NoEventMask, &ev);
        XFlush (display);
    }

    /** Hosts size an icon from its minimum size: keep one there, whoever wrote the hints last. */
    void keepSizeHints()
    {
        XSizeHints hints {};
        long supplied = 0;
        if (XGetWMNormalHints (display, icon, &hints, &supplied) == 0)
            hints = {};
        if ((hints.flags & PMinSize) != 0 && (hints.flags & PMaxSize) == 0
            && hints.min_width == size && hints.min_height == size)
            return;

        hints.flags = (hints.flags | PMinSize | PBaseSize) & ~PMaxSize;
        hints.min_width = hints.min_height = size;
        hints.base_width = hints.base_height = size;
        XSetWMNormalHints (display, icon, &hints);
    }

    /** A square as tall (or, in an upright tray, as wide) as the host makes the icon. A host
        that squeezes it below the smallest size is asked once more: JUCE's own request, made
        while the window is mapped, ends that way.
    */
    void followHostSize (int width, int height)
    {
        if (! docked)
            return;
        const int wanted = juce::jlimit (minimumIconSize, maximumIconSize, juce::jmax (width, height));
        if (wanted != size)
        {
            size = wanted;
            keepSizeHints();
        }
        if (juce::jmin (width, height) < minimumIconSize && redockedFor != manager)
        {
            redockedFor = manager;
            requestDock();
        }
    }

    void followCurrentSize()
    {
        ::Window rootReturn = 0;
        int x = 0, y = 0;
        unsigned int width = 0, height = 0, border = 0, depth = 0;
        if (XGetGeometry (display, icon, &rootReturn, &x, &y, &width, &height, &border, &depth) != 0)
            followHostSize ((int) width, (int) height);
    }

    /** Undocked, the icon's window would float on the desktop as a small window of its own
        (JUCE maps it, and a host that ends maps it again on the root). A host maps it itself
        once it has taken it.
    */
    void keepHiddenUnlessDocked()
    {
        if (! docked)
            XUnmapWindow (display, icon);
    }

    void setDocked (bool nowDocked)
    {
        if (nowDocked == docked)
            return;
        docked = nowDocked;
        if (owner.onDockedChanged)
            owner.onDockedChanged (docked);
    }

    void processEvents()
    {
        while (display != nullptr && XPending (display) > 0)
        {
            XEvent ev;
            XNextEvent (display, &ev);
            switch (ev.type)
            {
                case ClientMessage:
                    if (ev.xclient.window == root && ev.xclient.message_type == managerMessage
                        && (Atom) ev.xclient.data.l[1] == selection)
                    {
                        const auto previous = manager;
                        manager = watchCurrentManager();   // a new host: dock there
                        if (manager != previous || ! docked)
                            requestDock();
                    }
                    break;

                case DestroyNotify:
                    if (ev.xdestroywindow.window == manager)
                    {
                        manager = watchCurrentManager();   // a successor may have taken over already
                        requestDock();
                    }
                    else if (ev.xdestroywindow.window == icon)
                    {
                        setDocked (false);
                    }
                    break;

                case ReparentNotify:
                    if (ev.xreparent.window == icon)
                    {
                        setDocked (ev.xreparent.parent != root);
                        keepHiddenUnlessDocked();
                    }
                    break;

                case MapNotify:
                    if (ev.xmap.window == icon)
                        keepHiddenUnlessDocked();
                    break;

                case ConfigureNotify:
                    if (ev.xconfigure.window == icon)
                        followHostSize (ev.xconfigure.width, ev.xconfigure.height);
                    break;

                case PropertyNotify:
                    if (ev.xproperty.window == icon && ev.xproperty.atom == XA_WM_NORMAL_HINTS)
                        keepSizeHints();
                    break;

                default:
                    break;
            }
        }
        if (display != nullptr)
            XFlush (display);
    }

    TrayIconDock& owner;
    ::Window icon = 0, root = 0, manager = None, redockedFor = None;
    Display* display = nullptr;
    Atom selection = None, managerMessage = None, opcode = None;
    int size = initialIconSize;
    bool docked = false;
};

TrayIconDock::TrayIconDock (void* iconWindow)
    : impl (std::make_unique<Impl> (*this, (::Window) reinterpret_cast<uintptr_t> (iconWindow)))
{
}

TrayIconDock::~TrayIconDock() = default;

bool TrayIconDock::isDocked() const { return impl->docked; }

#endif

} // namespace platform
