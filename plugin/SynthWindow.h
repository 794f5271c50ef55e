#pragma once

// The window that shows copy 0's own editor. Message thread only.

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class SynthWindow : public juce::DocumentWindow
{
public:
    /** Shows editor (taken over) on the desktop, always on top, with only a close button. */
    SynthWindow (const juce::String& title, juce::Component* editor, std::function<void()> closeCallback);
    ~SynthWindow() override;

    /** Called, later and on the message thread, when the close button is pressed. */
    std::function<void()> onClose;

    void closeButtonPressed() override;
};
