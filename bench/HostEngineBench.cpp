// SynthCopyEngine's own cost per host block: routing, the copies' MIDI, the render views
// and the mixing, with copies that render nothing themselves.
#include "SynthCopyEngine.h"

#include <benchmark/benchmark.h>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;

/** A stereo instrument that costs nothing: it leaves its buffer as it gets it. */
struct SilentCopy : juce::AudioPluginInstance
{
    SilentCopy() : juce::AudioPluginInstance (BusesProperties().withOutput ("Output", juce::AudioChannelSet::stereo(), true)) {}

    void fillInPluginDescription (juce::PluginDescription& d) const override { d.name = "silent"; d.isInstrument = true; }
    const juce::String getName() const override { return "silent"; }
    void prepareToPlay (double, int) override {}
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>& b, juce::MidiBuffer&) override { benchmark::DoNotOptimize (b.getWritePointer (0)); }
    using juce::AudioPluginInstance::processBlock;
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return true; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock&) override {}
    void setStateInformation (const void*, int) override {}
};

void engineBlock (benchmark::State& state)
{
    const int copies = (int) state.range (0);
    SynthCopyEngine engine;
    engine.prepare (sampleRate, blockSize);

    std::vector<std::unique_ptr<juce::AudioPluginInstance>> v;
    for (int i = 0; i < copies; ++i)
        v.push_back (std::make_unique<SilentCopy>());
    engine.installCopies (std::move (v));

    KeyOffsets offsets {};
    makeKeyOffsets (offsets, builtInMakams()[0].cents, 0);
    engine.setTuningTable (offsets);

    juce::AudioBuffer<float> audio (2, blockSize);
    juce::MidiBuffer midi;
    int round = 0;

    for (auto _ : state)
    {
        // A lively hand: a note on, a note off and a wheel move in every block.
        midi.addEvent (juce::MidiMessage::noteOn (1, 48 + round % 36, (juce::uint8) 100), 0);
        midi.addEvent (juce::MidiMessage::noteOff (1, 48 + (round + 30) % 36), 100);
        midi.addEvent (juce::MidiMessage::pitchWheel (1, 8192 + round % 500), 300);
        ++round;

        engine.process (audio, midi);
        benchmark::DoNotOptimize (audio.getReadPointer (0));
    }

    state.counters["budget_pct"] = benchmark::Counter (blockSize / (100.0 * sampleRate), // percent of the block's real time
                                                        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
}

BENCHMARK (engineBlock)->Arg (8)->Arg (16)->Unit (benchmark::kMicrosecond);
BENCHMARK_MAIN();
