#pragma once

// Tells when the system's MIDI device lists change. JUCE 7 on Linux offers no change
// notification, so the lists are polled on the message thread about once a second.
//
//     MidiDeviceWatch watch (ports, [this] { onDevicesChanged(); });
//     watch.start();

#include "MidiPorts.h"

#include <juce_events/juce_events.h>

#include <functional>

class MidiDeviceWatch final : private juce::Timer
{
public:
    /** Remembers the lists as they are now; nothing is called before start. */
    MidiDeviceWatch (MidiPorts& ports, std::function<void()> onChange);
    ~MidiDeviceWatch() override;

    /** Starts polling, message thread. */
    void start (int intervalMs = 1000);

    /** Ends polling; onChange is never called again. Message thread. */
    void stop();

    /** Reads the lists now and calls onChange when they differ from the last reading.
        Message thread; the timer calls it.
    */
    void poll();

private:
    void timerCallback() override { poll(); }

    MidiPorts& ports;
    std::function<void()> onChange;
    juce::Array<juce::MidiDeviceInfo> lastInputs, lastOutputs;
    bool running = false;

    JUCE_DECLARE_NON_COPYABLE (MidiDeviceWatch)
};
