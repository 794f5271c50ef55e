#pragma once

// Resize limits that hold for a window's content, whatever frame the system or a window
// manager draws around it.
//
//     limits = std::make_unique<platform::ContentSizeLimits> (window, 760, 500, 1600, 1100);
//     ...  window.resized():  limits->update();

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace platform
{

/** JUCE counts the native frame (title bar and borders) into a window's resize limits, so the
    content of a window at its limit is smaller by the frame. This keeps the limits of a
    `juce::ResizableWindow` with a native title bar at the content's limits plus the frame.

    Windows: the frame follows from the window's style and is known once it is on the desktop.
    Linux: the window manager draws the frame, announces it only after it has framed the
    window (and may change it), and JUCE writes the size hints from a frame it read once, or
    without any limit after its own resizes. So this also watches the window on a connection
    of its own to the X server, and keeps its size hints at exactly the content's limits.
    Message thread; the window must be on the desktop and outlive this object.
*/
class ContentSizeLimits
{
public:
    ContentSizeLimits (juce::ResizableWindow& window, int minWidth, int minHeight, int maxWidth, int maxHeight);
    ~ContentSizeLimits();

    /** Sets the window's limits from its current frame; call it when the frame may have changed. */
    void update();

    struct Impl;

private:
    juce::ResizableWindow& window;
    const int minWidth, minHeight, maxWidth, maxHeight;
    juce::BorderSize<int> appliedFrame { -1 };
    std::unique_ptr<Impl> impl;
};

} // namespace platform
