#pragma once

// The window's content until the real view exists: bound to the engine the same way as the
// view (the engine's uiCallback in, handleUi out), it says "ready" once the message loop
// runs and shows the port, MTS-ESP and input state and the last note.
//
//     mainWindow->setContentOwned (new PlaceholderView (*engine), true);

#include "Engine.h"

#include <juce_gui_basics/juce_gui_basics.h>

class PlaceholderView final : public juce::Component
{
public:
    /** Binds to the engine and posts "ready". Message thread; the engine must outlive it. */
    explicit PlaceholderView (Engine& engine);

    /** Detaches from the engine before anything else goes. */
    ~PlaceholderView() override;

    /** Receives the engine's messages. */
    void handleEngineMessage (const juce::var& message);

    void paint (juce::Graphics&) override;

private:
    Engine& engine;
    juce::String portText { "port: ?" }, mtsText { "mts: ?" }, inputText { "inputs: ?" }, noteText;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PlaceholderView)
};
