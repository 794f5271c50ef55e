#pragma once

// The engine's narrow view of the system's MIDI devices: list them, open an output and
// send bytes, open an input that calls back. The product uses JuceMidiPorts; tests script
// device lists and failures with a fake and record what is sent.
//
//     JuceMidiPorts ports;
//     for (auto& d : ports.outputs())
//         if (auto out = ports.openOutput (d.identifier))
//             out->send (bytes, 3);
//
// Threads: listing and opening belong on the message thread; send may run on any thread
// (the engine serialises it); an input calls its callback on its own MIDI thread.

#include <juce_audio_devices/juce_audio_devices.h>

#include <cstdint>
#include <memory>

/** One open output port; closed when destroyed. */
class MidiOutputPort
{
public:
    virtual ~MidiOutputPort() = default;

    /** The name and identifier the port was opened with. */
    virtual juce::MidiDeviceInfo getDeviceInfo() const = 0;

    /** Sends one complete MIDI message at once. Any thread; calls must not overlap. */
    virtual void send (const uint8_t* data, int size) = 0;
};

/** One open input device; closed when destroyed (stopping it first). */
class MidiInputPort
{
public:
    virtual ~MidiInputPort() = default;

    virtual juce::MidiDeviceInfo getDeviceInfo() const = 0;

    /** Starts delivering messages to the callback given at opening. */
    virtual void start() = 0;

    /** Stops delivering; no callback runs after this returns. */
    virtual void stop() = 0;
};

/** The system's MIDI devices. */
class MidiPorts
{
public:
    virtual ~MidiPorts() = default;

    virtual juce::Array<juce::MidiDeviceInfo> inputs() = 0;
    virtual juce::Array<juce::MidiDeviceInfo> outputs() = 0;

    /** Null when the device cannot be opened. */
    virtual std::unique_ptr<MidiOutputPort> openOutput (const juce::String& identifier) = 0;

    /** Null when the device cannot be opened. The callback must outlive the port. */
    virtual std::unique_ptr<MidiInputPort> openInput (const juce::String& identifier,
                                                      juce::MidiInputCallback& callback) = 0;
};

/** The product's devices, through juce::MidiInput and juce::MidiOutput. */
class JuceMidiPorts final : public MidiPorts
{
public:
    juce::Array<juce::MidiDeviceInfo> inputs() override;
    juce::Array<juce::MidiDeviceInfo> outputs() override;
    std::unique_ptr<MidiOutputPort> openOutput (const juce::String& identifier) override;
    std::unique_ptr<MidiInputPort> openInput (const juce::String& identifier,
                                              juce::MidiInputCallback& callback) override;
};
