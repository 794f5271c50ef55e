#pragma once

// A SynthCopyEngine with test instruments installed, and MIDI written and read as short
// texts ("on 60 100", "ch5 pw 10000"), so cases read as tables.

#include "SynthCopyEngine.h"
#include "TestInstrument.h"

#include <sstream>
#include <string>
#include <vector>

namespace enginetest
{
/** "on 60 100", "off 60", "pw 9000", "cc 64 127", "at 60 40", each with an optional leading
    "chN " (default channel 1), or "sysex N" for N bytes of system exclusive.
*/
inline juce::MidiMessage parse (const std::string& text)
{
    std::istringstream in (text);
    std::string word;
    in >> word;
    int ch = 1;

    if (word.rfind ("ch", 0) == 0)
    {
        ch = std::stoi (word.substr (2));
        in >> word;
    }

    int a = 0, b = 0;
    in >> a >> b;

    if (word == "on")  return juce::MidiMessage::noteOn (ch, a, (juce::uint8) b);
    if (word == "off") return juce::MidiMessage::noteOff (ch, a, (juce::uint8) 0);
    if (word == "pw")  return juce::MidiMessage::pitchWheel (ch, a);
    if (word == "cc")  return juce::MidiMessage::controllerEvent (ch, a, b);
    if (word == "at")  return juce::MidiMessage::aftertouchChange (ch, a, b);
    if (word == "sysex")
    {
        std::vector<juce::uint8> data ((size_t) a, 0x11);
        return juce::MidiMessage::createSysExMessage (data.data(), (int) data.size());
    }
    throw std::runtime_error ("bad event text: " + text);
}

/** The inverse of parse, with the channel always written, e.g. "ch1 on 60 100". */
inline std::string describe (const TestMidiEvent& e)
{
    if (e.size > 3)
        return "sysex " + std::to_string (e.size - 2);

    const auto m = e.message();
    const auto ch = "ch" + std::to_string (m.getChannel()) + " ";

    if (m.isNoteOn())     return ch + "on " + std::to_string (m.getNoteNumber()) + " " + std::to_string (m.getVelocity());
    if (m.isNoteOff())    return ch + "off " + std::to_string (m.getNoteNumber());
    if (m.isPitchWheel()) return ch + "pw " + std::to_string (m.getPitchWheelValue());
    if (m.isController()) return ch + "cc " + std::to_string (m.getControllerNumber()) + " " + std::to_string (m.getControllerValue());
    if (m.isAftertouch()) return ch + "at " + std::to_string (m.getNoteNumber()) + " " + std::to_string (m.getAfterTouchValue());
    return "other";
}

struct Rig
{
    static constexpr double rate = 48000.0;
    static constexpr int block = 512;

    explicit Rig (int copies, TestInstrumentKind kind = TestInstrumentKind::stereo, bool prepare = true)
    {
        if (prepare)
            engine.prepare (rate, block);
        install (copies, kind);
    }

    void install (int copies, TestInstrumentKind kind = TestInstrumentKind::stereo)
    {
        std::vector<std::unique_ptr<juce::AudioPluginInstance>> v;
        for (int i = 0; i < copies; ++i)
            v.push_back (std::make_unique<TestInstrument> (kind));
        engine.installCopies (std::move (v));
    }

    TestInstrument& copy (int i) const
    {
        return *dynamic_cast<TestInstrument*> (engine.newestSet()->copies[(size_t) i].get());
    }

    /** One block with the events, all at sample 0 unless positions say otherwise. */
    void play (const std::vector<std::string>& events, std::vector<int> positions = {})
    {
        juce::MidiBuffer midi;
        for (size_t i = 0; i < events.size(); ++i)
            midi.addEvent (parse (events[i]), i < positions.size() ? positions[i] : 0);
        render (midi);
    }

    void render (juce::MidiBuffer& midi, int samples = block)
    {
        output.setSize (2, samples, false, false, true);
        engine.process (output, midi);
    }

    /** Everything copy i received, described. */
    std::vector<std::string> received (int i) const
    {
        std::vector<std::string> out;
        for (const auto& e : copy (i).events())
            out.push_back (describe (e));
        return out;
    }

    void setCents (int note, double cents) { engine.noteCents[(size_t) note].store (cents); }

    SynthCopyEngine engine;
    juce::AudioBuffer<float> output { 2, block };
};
}
