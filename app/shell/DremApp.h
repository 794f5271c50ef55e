#pragma once

// The program's application object: one instance per user, the settings file, the engine,
// the main window and the tray icon, created in that order by initialise and released in
// reverse by shutdown; in a self-test run (Brisqualen --selftest [seconds]) also the
// 100 ms pacing timer of SelfTest.h.
//
// A second ordinary start hands its arguments to the running instance and ends: the
// running one quits on the argument "--quit", else shows its window. A start with the
// argument "--selftest" (or "--selftest=N") runs beside a running instance.
//
// Message thread only.

#include "Engine.h"
#include "InstanceChannel.h"
#include "MainWindow.h"
#include "MidiPorts.h"
#include "MtsEsp.h"
#include "ProductInfo.h"
#include "Settings.h"
#include "Tray.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class DremApp final : public juce::JUCEApplication,
                      public juce::Timer
{
public:
    DremApp() = default;

    /** Deletes what shutdown has not: tray, window, engine, settings, in that order. */
    ~DremApp() override;

    const juce::String getApplicationName() override { return productName; }
    const juce::String getApplicationVersion() override { return productVersion; }

    /** True exactly when an argument asks for a self-test run. Elsewhere JUCE's own
        mechanism keeps one instance; on Linux, where it hands nothing over, initialise
        does it through a platform::InstanceChannel.
    */
    bool moreThanOneInstanceAllowed() override;

    void initialise (const juce::String& commandLine) override;
    void shutdown() override;

    /** A second start's command line as JUCE hands it over (Windows): split into arguments
        for handleSecondStart.
    */
    void anotherInstanceStarted (const juce::String& commandLine) override;

    /** The argument "--quit" quits; anything else shows the window. */
    void handleSecondStart (const juce::StringArray& arguments);
    void systemRequestedQuit() override;

    /** The tray's "Show": brings the window to the front and refreshes the view's status. */
    void showMainWindow();

    /** The tray's "Quit". */
    void requestQuit();

    /** The tray icon lost its host: a hidden window comes back, minimised. */
    void keepWindowReachable();

    /** The self-test's 100 ms pacing. */
    void timerCallback() override;

private:
    void startSelftest();
    void releaseTestNote();

    // Outside-world seams the engine holds references to: they outlive it.
    std::unique_ptr<platform::InstanceChannel> instanceChannel;
    std::unique_ptr<MidiPorts> ports;
    std::unique_ptr<MtsEsp> mtsEsp;

    std::unique_ptr<SettingsFile> settings;
    std::unique_ptr<Engine> engine;
    std::unique_ptr<MainWindow> mainWindow;
    std::unique_ptr<Tray> tray;
    int selfTestSeconds = 0;
    int lastTestNoteSlot = 0;
    juce::uint32 selfTestStartMs = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DremApp)
};
