#pragma once

// The program's one window: title "Brisqualen", its view 760 x 500 to 1600 x 1100, minimise and close
// buttons only. Closing hides it while a tray icon can bring it back; where none can (a
// Linux desktop without a tray host, or one whose host has not docked the icon), closing
// minimises it instead, so the program never becomes unreachable. It is created once and
// destroyed only at shutdown.

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace platform { class ContentSizeLimits; }

class MainWindow final : public juce::DocumentWindow
{
public:
    /** Shows the window centred, sized to fit `content` (owned). Message thread. */
    explicit MainWindow (juce::Component* content);
    ~MainWindow() override;

    /** The limits of the content (the view), not of the window with its frame. */
    static constexpr int minimumWidth = 760, minimumHeight = 500, maximumWidth = 1600, maximumHeight = 1100;

    void closeButtonPressed() override;

    /** Whether the tray can bring the window back: whether a tray host runs, unless the
        application (with its icon's docked state) or a test sets it.
    */
    std::function<bool()> trayAvailable;

private:
    std::unique_ptr<platform::ContentSizeLimits> limits;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainWindow)
};
