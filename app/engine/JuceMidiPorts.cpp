/*
 * Adapts JUCE's MIDI devices to the port interfaces the engine uses. JuceMidiPorts opens a device
 * and hands it, already known to be non-null, to a small wrapper that owns it and forwards calls.
 * The caller owns the wrapper, and destroying it closes the device.
 */
#include "MidiPorts.h"

namespace
{
class JuceOutputPort final : public MidiOutputPort
{
public:
    explicit JuceOutputPort (std::unique_ptr<juce::MidiOutput> d) : device (std::move (d)) {}

    juce::MidiDeviceInfo getDeviceInfo() const override { return device->getDeviceInfo(); }

    void send (const uint8_t* data, int size) override
    {
        // sendMessageNow hands the bytes over in the calling thread, so messages keep the order of
        // the calls.
        device->sendMessageNow (juce::MidiMessage (data, size));
    }

private:
    std::unique_ptr<juce::MidiOutput> device;
};

class JuceInputPort final : public MidiInputPort
{
public:
    explicit JuceInputPort (std::unique_ptr<juce::MidiInput> d) : device (std::move (d)) {}
    // Stops delivery before the device member is destroyed, so the callback is not entered during
    // teardown.
    ~JuceInputPort() override { device->stop(); }

    juce::MidiDeviceInfo getDeviceInfo() const override { return device->getDeviceInfo(); }
    void start() override { device->start(); }
    void stop() override { device->stop(); }

private:
    std::unique_ptr<juce::MidiInput> device;
};
} // namespace

juce::Array<juce::MidiDeviceInfo> JuceMidiPorts::inputs()  { return juce::MidiInput::getAvailableDevices(); }
juce::Array<juce::MidiDeviceInfo> JuceMidiPorts::outputs() { return juce::MidiOutput::getAvailableDevices(); }

std::unique_ptr<MidiOutputPort> JuceMidiPorts::openOutput (const juce::String& identifier)
{
    if (auto d = juce::MidiOutput::openDevice (identifier))
        return std::make_unique<JuceOutputPort> (std::move (d));
    return nullptr;
}

std::unique_ptr<MidiInputPort> JuceMidiPorts::openInput (const juce::String& identifier,
                                                         juce::MidiInputCallback& callback)
{
    // The port comes back opened but silent: messages reach the callback only after start().
    if (auto d = juce::MidiInput::openDevice (identifier, &callback))
        return std::make_unique<JuceInputPort> (std::move (d));
    return nullptr;
}
