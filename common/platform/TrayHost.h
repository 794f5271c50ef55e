#pragma once

// The system tray as the platform offers it: whether a tray host runs, and keeping an icon
// docked in it.
//
//     dock = std::make_unique<platform::TrayIconDock> (trayComponent.getWindowHandle());
//     dock->onDockedChanged = [this] (bool docked) { ... };
//     if (dock->isDocked()) window.setVisible (false); else window.setMinimised (true);

#include <functional>
#include <memory>

namespace platform
{

/** True when a tray icon would be shown. Windows: always. Linux: a system-tray host owns the
    X selection _NET_SYSTEM_TRAY_S<screen> on the current display. Message thread.
*/
bool isSystemTrayAvailable();

//==============================================================================
/** Keeps a tray icon's window docked in the system tray, for as long as this object lives.

    Windows: the shell keeps the icon; this reports it as docked and does nothing else.
    Linux: JUCE asks the tray host to dock the icon once, when the icon is made. This object
    asks again whenever a tray host appears (a host started later, or restarted: it announces
    itself with a MANAGER message), tells when the icon is docked or has lost its host, and
    keeps the window's size hints asking for a square icon as tall as the tray gives it
    (JUCE rewrites them without a minimum size, which hosts such as trayer show one pixel
    wide). While no host holds the icon its window stays unmapped, so that it never floats
    on the desktop as a small window of its own. It listens on a connection of its own to
    the X server, on the message thread.
*/
class TrayIconDock
{
public:
    /** `iconWindow` is the native handle of the tray icon's window; it must outlive this. */
    explicit TrayIconDock (void* iconWindow);
    ~TrayIconDock();

    /** True while a tray host holds the icon (Windows: always). Message thread. */
    bool isDocked() const;

    /** Called on the message thread when isDocked changes. */
    std::function<void (bool docked)> onDockedChanged;

    /** The smallest and largest square size the icon asks for, in pixels. */
    static constexpr int minimumIconSize = 16, maximumIconSize = 64, initialIconSize = 22;

    struct Impl;

private:
    std::unique_ptr<Impl> impl;
};

} // namespace platform
