// The engine's note path: what a key costs between the MIDI thread and the port's send.
// The fake port only counts, so the figures are the engine's own cost.

#include "Engine.h"
#include "FakeMidiPorts.h"

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace
{
struct Rig
{
    explicit Rig (const char* mode)
    {
        setenv ("CommonProgramFiles", "/nonexistent/brisqualen-no-mts", 1);
        ports.setOutputs ({ { "loopMIDI Brisqualen", "out-1" } });
        ports.recording = false;
        juce::PropertiesFile::Options o;
        o.millisecondsBeforeSaving = -1;
        settings = std::make_unique<juce::PropertiesFile> (file.getFile(), o);
        settings->setValue ("outputMode", mode);
        engine = std::make_unique<Engine> (*settings, ports, mts);
        engine->timerCallback();
    }

    juce::ScopedJuceInitialiser_GUI juce;
    juce::TemporaryFile file { ".settings" };
    FakeMidiPorts ports;
    MtsEsp mts { "/nonexistent/libMTS.so" };
    std::unique_ptr<juce::PropertiesFile> settings;
    std::unique_ptr<Engine> engine;
};

// Keys walk over two octaves, so MPE voices are reused and, past 15 held notes, stolen.
void noteOnOff (benchmark::State& state, const char* mode)
{
    Rig rig (mode);
    int i = 0;
    for (auto _ : state)
    {
        const int key = 48 + (i++ % 24);
        rig.engine->noteOn (key, 100);
        rig.engine->noteOff (key);
    }
    state.SetItemsProcessed (state.iterations() * 2);
}

void noteOnOnly (benchmark::State& state, const char* mode)
{
    Rig rig (mode);
    int i = 0;
    for (auto _ : state)
        rig.engine->noteOn (36 + (i++ % 48), 100);   // every note from the 16th on steals in MPE
    state.SetItemsProcessed (state.iterations());
}

void incomingNote (benchmark::State& state, const char* mode)
{
    Rig rig (mode);
    int i = 0;
    for (auto _ : state)
    {
        const int key = 48 + (i % 24);
        rig.engine->handleIncomingMidiMessage (nullptr, juce::MidiMessage::noteOn (1, key, (juce::uint8) 100));
        rig.engine->handleIncomingMidiMessage (nullptr, juce::MidiMessage::noteOff (1, key));
        if (++i % 1024 == 0)
            rig.engine->timerCallback();   // the 30 Hz tick empties the view's queue
    }
    state.SetItemsProcessed (state.iterations() * 2);
}

void BM_NoteOnOffMpe (benchmark::State& s) { noteOnOff (s, "mpe"); }
void BM_NoteOnOffMts (benchmark::State& s) { noteOnOff (s, "mts"); }
void BM_NoteOnStealingMpe (benchmark::State& s) { noteOnOnly (s, "mpe"); }
void BM_IncomingNoteOnOffMpe (benchmark::State& s) { incomingNote (s, "mpe"); }
void BM_IncomingNoteOnOffMts (benchmark::State& s) { incomingNote (s, "mts"); }

// The fake port's own cost for the two messages of an MPE note-on, for comparison.
void BM_FakePortSendOnly (benchmark::State& state)
{
    FakeMidiPorts ports;
    ports.setOutputs ({ { "loopMIDI Brisqualen", "out-1" } });
    ports.recording = false;
    auto out = ports.openOutput ("out-1");
    const uint8_t bend[3] { 0xE1, 0x00, 0x40 }, on[3] { 0x91, 60, 100 };
    for (auto _ : state)
    {
        out->send (bend, 3);
        out->send (on, 3);
    }
}

void BM_SetTuningMessage (benchmark::State& state)
{
    Rig rig ("mpe");
    juce::Array<juce::var> offsets;
    for (int i = 0; i < 128; ++i)
        offsets.add ((i % 12) * 3.5 - 20.0);
    auto* o = new juce::DynamicObject();
    o->setProperty ("type", "setTuning");
    o->setProperty ("offsets", offsets);
    o->setProperty ("name", "Hicaz");
    o->setProperty ("karar", 2);
    const juce::var message (o);

    for (auto _ : state)
        rig.engine->handleUi (message);
}
} // namespace

BENCHMARK (BM_NoteOnOffMpe);
BENCHMARK (BM_NoteOnOffMts);
BENCHMARK (BM_NoteOnStealingMpe);
BENCHMARK (BM_IncomingNoteOnOffMpe);
BENCHMARK (BM_IncomingNoteOnOffMts);
BENCHMARK (BM_SetTuningMessage);
BENCHMARK (BM_FakePortSendOnly);

BENCHMARK_MAIN();
