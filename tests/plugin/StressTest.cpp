// The message thread replaces copy sets while the audio thread processes. Run under
// ThreadSanitizer as well (scripts/test.d/tsan.sh), where a race is a failure.
#include "SynthCopyEngineFixture.h"
#include "ProcessorFixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace
{
const auto* const env = ::testing::AddGlobalTestEnvironment (new proctest::JuceEnvironment());

juce::MidiBuffer someNotes (int round)
{
    juce::MidiBuffer midi;
    // Keys run from 48 to 71, and the note-off further down names the key struck twelve rounds
    // before: round 0 strikes 48, round 12 releases it. About twelve keys are thus held at once,
    // so the smaller sets have to steal voices.
    midi.addEvent (juce::MidiMessage::noteOn (1, 48 + round % 24, (juce::uint8) 100), 0);
    midi.addEvent (juce::MidiMessage::pitchWheel (1, 8192 + (round % 100) * 10), 10);
    midi.addEvent (juce::MidiMessage::noteOff (1, 48 + (round + 12) % 24), 20);
    // The pedal goes down in rounds 7, 21 and 35 and comes up in rounds 0, 14 and 28.
    if (round % 7 == 0)
        midi.addEvent (juce::MidiMessage::controllerEvent (1, 64, round % 14 ? 127 : 0), 30);
    return midi;
}

/** Runs process on a thread of its own until stopped; counts blocks. */
template <typename Process>
struct AudioThread
{
    explicit AudioThread (Process p) : process (std::move (p)), thread ([this] { run(); }) {}
    ~AudioThread() { stop(); }

    // May run twice: a test stops the thread before it reads the final counts, and the destructor
    // then finds nothing to join. When a test returns early, the destructor does the joining,
    // since destroying a joinable std::thread ends the program.
    void stop()
    {
        running = false;
        if (thread.joinable())
            thread.join();
    }

    void run()
    {
        juce::AudioBuffer<float> audio (2, 256);
        for (int round = 0; running; ++round)
        {
            auto midi = someNotes (round);
            process (audio, midi);
            blocks.fetch_add (1);
        }
    }

    Process process;
    std::atomic<bool> running { true };
    std::atomic<long> blocks { 0 };
    // Declared last, so that process and both atomics exist before run() starts to use them.
    std::thread thread;
};

template <typename Process>
AudioThread (Process) -> AudioThread<Process>;

TEST (Stress, EngineSetsReplacedWhileTheAudioThreadProcesses)
{
    SynthCopyEngine engine;
    engine.prepare (48000.0, 256);

    // Declared after the engine, so it is destroyed first and the thread has ended before the
    // engine goes.
    AudioThread audio ([&] (juce::AudioBuffer<float>& a, juce::MidiBuffer& m) { engine.process (a, m); });

    KeyOffsets table {};
    int installed = 0;
    const auto end = juce::Time::getMillisecondCounter() + 1500;

    while (juce::Time::getMillisecondCounter() < end)
    {
        std::vector<std::unique_ptr<juce::AudioPluginInstance>> v;
        for (int i = 0; i < 1 + installed % 16; ++i)
            v.push_back (std::make_unique<TestInstrument>());
        engine.installCopies (std::move (v));
        ++installed;

        table.fill ((installed % 40) - 20.0);
        engine.setTuningTable (table);
        engine.bendRange.store (1.0 + installed % 5);
        engine.perVoiceMode.store (installed % 9 != 0);
        engine.collectRetiredSets();

        if (installed % 50 == 0)
        {
            // Let the audio thread take the newest, then everything older can go.
            const long b = audio.blocks.load();
            // One more count may come from a block that began before the newest install. The
            // second one must come from a block that began after it, so by then the older sets are
            // out of use. Nothing is installed meanwhile, as this same thread does the installing.
            while (audio.blocks.load() < b + 2)
                std::this_thread::yield();
            engine.collectRetiredSets();
            EXPECT_EQ (engine.numSets(), 1);
        }
        std::this_thread::sleep_for (std::chrono::microseconds (200));
    }

    audio.stop();
    EXPECT_GT (installed, 100);
    EXPECT_GT (audio.blocks.load(), 100);
}

TEST (Stress, ProcessorRebuildsWhileTheAudioThreadProcesses)
{
    auto p = proctest::makeProcessor();
    p->prepareToPlay (48000.0, 256);
    ASSERT_TRUE (proctest::loadAndWait (*p));

    AudioThread audio ([&] (juce::AudioBuffer<float>& a, juce::MidiBuffer& m) { p->processBlock (a, m); });

    int rebuilds = 0;
    const auto end = juce::Time::getMillisecondCounter() + 1500;

    while (juce::Time::getMillisecondCounter() < end)
    {
        p->setVoices (1 + rebuilds % 16);
        p->setMakam (rebuilds % 25);
        p->setTonic (rebuilds % 12);
        p->setBendRange (1.0 + rebuilds % 3);
        ++rebuilds;
        proctest::pumpFor (3);
        p->timerCallback();
    }

    audio.stop();
    proctest::pumpUntil ([&] { return p->status.contains ("copies"); });
    EXPECT_GT (rebuilds, 50);
    EXPECT_GT (audio.blocks.load(), 100);
}
}
