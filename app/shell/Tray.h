#pragma once

// The tray icon that keeps the program reachable while its window is hidden: a left click
// shows the window, a right click opens a menu with "Show" and "Quit" (Turkish texts when
// the saved view language is "tr"). It docks again in a tray host that starts later or
// restarts, and tells when it has a host (only then may the window hide).
//
//     tray = std::make_unique<Tray> ([this] { showMainWindow(); }, [this] { requestQuit(); }, settings.get());
//
// Message thread only.

#include <juce_data_structures/juce_data_structures.h>
#include <juce_gui_extra/juce_gui_extra.h>

#include "TrayHost.h"

#include <functional>
#include <memory>

/** The 32 x 32 ARGB icon: the application logo on its plate over the whole image. */
juce::Image makeTrayIconImage();

class Tray final : public juce::SystemTrayIconComponent
{
public:
    /** `settings` may be null (English texts); it must outlive the tray. */
    Tray (std::function<void()> onShow, std::function<void()> onQuit, const juce::PropertiesFile* settings);
    ~Tray() override;

    void mouseDown (const juce::MouseEvent&) override;

    /** The logo centred in whatever size the tray host gives the icon. */
    void paint (juce::Graphics&) override;

    /** True while a tray host shows the icon. */
    bool isDocked() const;

    /** Called when isDocked changes. */
    std::function<void (bool docked)> onDockedChanged;

    /** The menu's two items, in the language of the saved view state. */
    static juce::StringArray menuTexts (const juce::PropertiesFile* settings);

    std::function<void()> onShow, onQuit;
    const juce::PropertiesFile* settings = nullptr;

private:
    juce::Image icon;
    std::unique_ptr<platform::TrayIconDock> dock;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Tray)
};
