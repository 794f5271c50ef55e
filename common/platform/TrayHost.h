#pragma once

// Whether the desktop shows system-tray icons at all.
//
//     if (platform::isSystemTrayAvailable()) window.setVisible (false); else window.setMinimised (true);

namespace platform
{

/** True when a tray icon would be shown. Windows: always. Linux: a system-tray host owns the
    X selection _NET_SYSTEM_TRAY_S<screen> on the current display. Message thread.
*/
bool isSystemTrayAvailable();

} // namespace platform
