/*
 * Keeps a window's resize limits at its content's limits plus the current native frame. update()
 * reads the frame from the peer and hands the sums to JUCE. On Linux, Impl also listens on its own
 * X connection, restores the size hints when they differ from the content's limits, and calls
 * update() a moment after the frame may have changed.
 */
#include "WindowLimits.h"

#if ! defined (_WIN32)
 #include <X11/Xatom.h>
 #include <X11/Xlib.h>
 #include <X11/Xutil.h>
#endif

namespace platform
{

#if defined (_WIN32)

struct ContentSizeLimits::Impl {};

#else

// Errors on this connection (the window gone between two requests) reach the error handler
// JUCE installed for the process, which ignores them.
struct ContentSizeLimits::Impl : private juce::Timer
{
    Impl (ContentSizeLimits& o, ::Window w) : owner (o), window (w)
    {
        display = XOpenDisplay (nullptr);
        if (display == nullptr || window == 0)
            return;

        frameExtents = XInternAtom (display, "_NET_FRAME_EXTENTS", False);
        XSelectInput (display, window, StructureNotifyMask | PropertyChangeMask);
        keepSizeHints();
        XFlush (display);

        juce::LinuxEventLoop::registerFdCallback (ConnectionNumber (display), [this] (int) { processEvents(); });
    }

    ~Impl() override
    {
        stopTimer();
        if (display == nullptr)
            return;
        // Unregister while the display is still open: the descriptor is read from it, and a later
        // callback would use a closed connection.
        juce::LinuxEventLoop::unregisterFdCallback (ConnectionNumber (display));
        XCloseDisplay (display);
    }

    /** The hints in physical pixels, the content's own limits: what the window manager holds
        the window's client area to.
    */
    void keepSizeHints()
    {
        // The limits are logical sizes: at scale 1.5 a minimum width of 760 becomes 1140 pixels.
        // Without a peer the scale is 1.
        const double scale = owner.window.getPeer() != nullptr ? owner.window.getPeer()->getPlatformScaleFactor() : 1.0;
        const int minW = juce::roundToInt (owner.minWidth * scale), minH = juce::roundToInt (owner.minHeight * scale);
        const int maxW = juce::roundToInt (owner.maxWidth * scale), maxH = juce::roundToInt (owner.maxHeight * scale);

        XSizeHints hints {};
        long supplied = 0;
        if (XGetWMNormalHints (display, window, &hints, &supplied) == 0)
            hints = {};
        // Hints that already match must not be written again: each write raises a PropertyNotify,
        // which leads back here and would never end.
        if ((hints.flags & (PMinSize | PMaxSize)) == (PMinSize | PMaxSize) && hints.min_width == minW
            && hints.min_height == minH && hints.max_width == maxW && hints.max_height == maxH)
            return;

        hints.flags |= PMinSize | PMaxSize;
        hints.min_width = minW;
        hints.min_height = minH;
        hints.max_width = maxW;
        hints.max_height = maxH;
        XSetWMNormalHints (display, window, &hints);
    }

    void processEvents()
    {
        bool frameMayHaveChanged = false;
        // Drain the whole queue, since events Xlib has already read do not make the descriptor
        // readable again.
        while (display != nullptr && XPending (display) > 0)
        {
            XEvent ev;
            XNextEvent (display, &ev);
            if (ev.type == PropertyNotify && ev.xproperty.window == window)
            {
                if (ev.xproperty.atom == XA_WM_NORMAL_HINTS)
                    keepSizeHints();
                else if (ev.xproperty.atom == frameExtents)
                    frameMayHaveChanged = true;
            }
            else if (ev.type == ReparentNotify || ev.type == MapNotify)
            {
                frameMayHaveChanged = true;
            }
        }
        if (display != nullptr)
            XFlush (display);

        // JUCE reads the new frame from its own connection: look once it has.
        if (frameMayHaveChanged)
            startTimer (50);
    }

    void timerCallback() override
    {
        // JUCE timers repeat, so stop it: one look follows a burst of events.
        stopTimer();
        owner.update();
    }

    ContentSizeLimits& owner;
    ::Window window = 0;
    Display* display = nullptr;
    Atom frameExtents = None;
};

#endif

ContentSizeLimits::ContentSizeLimits (juce::ResizableWindow& w, int minW, int minH, int maxW, int maxH)
    : window (w), minWidth (minW), minHeight (minH), maxWidth (maxW), maxHeight (maxH)
{
    update();
   #if ! defined (_WIN32)
    impl = std::make_unique<Impl> (*this, (::Window) reinterpret_cast<uintptr_t> (window.getWindowHandle()));
   #endif
}

ContentSizeLimits::~ContentSizeLimits() = default;

void ContentSizeLimits::update()
{
    juce::BorderSize<int> frame;
    if (const auto* peer = window.getPeer())
        if (const auto known = peer->getFrameSizeIfPresent())
            frame = *known;
    // appliedFrame starts at -1 on each side, so the first call gets through even with an empty
    // frame.
    if (frame == appliedFrame)
        return;

    // Stored before the limits are set, because that can resize the window and re-enter update()
    // from resized(); the nested call then returns above.
    appliedFrame = frame;
    // A minimum height of 500 with 30 pixels of frame on top and 1 below gives 531.
    window.setResizeLimits (minWidth + frame.getLeftAndRight(), minHeight + frame.getTopAndBottom(),
                            maxWidth + frame.getLeftAndRight(), maxHeight + frame.getTopAndBottom());
}

} // namespace platform
