// No hanging notes: many keyboards play at once while the view plays, retunes and switches
// modes; after shutdown every note that was switched on has been switched off again.

#include "EngineFixture.h"

#include <array>
#include <atomic>
#include <random>
#include <thread>

namespace
{
struct Hanging
{
    // The channel is 0 to 15 as in the status byte, and at is the index of the note-on in the sent
    // list.
    int channel, key;
    size_t at;
};

/** Every (channel, key) whose last note-on is followed by neither its note-off nor an All
    Notes Off on that channel.
*/
std::vector<Hanging> hangingNotes (const std::vector<std::vector<uint8_t>>& sent)
{
    // Index of the latest unreleased note-on, or -1 for none. A repeated note-on overwrites the
    // index, so a single note-off clears the key.
    std::array<std::array<long, 128>, 16> lastOn;
    for (auto& ch : lastOn)
        ch.fill (-1);

    for (size_t i = 0; i < sent.size(); ++i)
    {
        const auto& m = sent[i];
        // Notes and controllers are three bytes long; skipping other lengths also keeps m[1] and
        // m[2] within bounds.
        if (m.size() != 3)
            continue;
        // For 0x93 this gives type 0x90 and channel 3. A note-on with velocity 0 fails the first
        // test below and is counted as a release by the second.
        const int type = m[0] & 0xF0, ch = m[0] & 0x0F;
        if (type == 0x90 && m[2] > 0)
            lastOn[(size_t) ch][m[1]] = (long) i;
        else if (type == 0x80 || type == 0x90)
            lastOn[(size_t) ch][m[1]] = -1;
        else if (type == 0xB0 && m[1] == 0x7B)
            lastOn[(size_t) ch].fill (-1);
    }

    std::vector<Hanging> left;
    for (int ch = 0; ch < 16; ++ch)
        for (int k = 0; k < 128; ++k)
            if (lastOn[(size_t) ch][(size_t) k] >= 0)
                left.push_back ({ ch, k, (size_t) lastOn[(size_t) ch][(size_t) k] });
    return left;
}
} // namespace

class NoHangingNotes : public EngineTest, public ::testing::WithParamInterface<const char*> {};

TEST_P (NoHangingNotes, afterARandomRunFromSeveralThreadsAndShutdown)
{
    const juce::StringArray inputs { "in-a", "in-b", "in-c", "in-d" };
    ports.setInputs ({ { "A", "in-a" }, { "B", "in-b" }, { "C", "in-c" }, { "D", "in-d" } });
    start();
    // What the view receives is ignored here; only the port's messages are judged.
    engine->uiCallback = [] (const juce::var&) {};

    constexpr int eventsPerThread = 30000;
    // Set to the full count before a thread starts, so the loop below cannot end early.
    std::atomic<int> playing { inputs.size() };
    std::atomic<int> round { 0 };   // mode changes so far; keyboards keep pace with them
    std::vector<std::thread> keyboards;
    for (int t = 0; t < inputs.size(); ++t)
    {
        // t is captured by value because the loop goes on changing it; the rest is shared by
        // reference and outlives the threads, which are joined below.
        keyboards.emplace_back ([&, t]
        {
            // One generator per thread, since mt19937 may not be shared without a lock. The fixed
            // seeds repeat the events, though not how the threads interleave.
            std::mt19937 rng (1234u + (unsigned) t);
            std::uniform_int_distribution<int> key (30, 100), channel (1, 16), velocity (1, 127), what (0, 99);
            for (int i = 0; i < eventsPerThread; ++i)
            {
                // Before event 12000 a keyboard waits for 12 mode changes, so fast threads cannot
                // play everything in one mode.
                if (i % 1000 == 0)
                    while (round.load() < i / 1000)
                        std::this_thread::yield();
                // Of 100 draws, 50 press, 10 release by velocity 0, 35 send a note-off and 5 move
                // a controller. Key and channel are drawn anew, so many releases match no held
                // key.
                const int w = what (rng);
                const auto k = key (rng), ch = channel (rng);
                const auto m = w < 50 ? juce::MidiMessage::noteOn (ch, k, (juce::uint8) velocity (rng))
                             : w < 60 ? juce::MidiMessage::noteOn (ch, k, (juce::uint8) 0)
                             : w < 95 ? juce::MidiMessage::noteOff (ch, k, (juce::uint8) velocity (rng))
                                      : juce::MidiMessage::controllerEvent (ch, 1, velocity (rng));
                ports.play (inputs[t], m);
            }
            --playing;
        });
    }

    // The message thread meanwhile: mode changes, tunings, screen keys and ticks.
    std::mt19937 rng (99u);
    std::uniform_int_distribution<int> what (0, 99), key (0, 127);
    // Offsets beyond 50 cents also move the note: 140 cents is nearest to the next key up, raised
    // by 40.
    std::uniform_real_distribution<double> cents (-150.0, 150.0);
    const char* modes[] = { "mts", "mpe", "auto" };
    int modeChanges = 0;
    while (playing > 0)
    {
        const int w = what (rng);
        if (w < 10)
        {
            // The round is raised only after the switch returns, so waiting keyboards resume in
            // the new mode.
            engine->handleUi (ui ("setOutputMode", { { "mode", modes[modeChanges++ % 3] } }));
            ++round;
        }
        else if (w < 15)
        {
            KeyOffsets k;
            for (auto& c : k)
                c = cents (rng);
            engine->setTuning (k, "random", 0);
        }
        else if (w < 40)
        {
            engine->handleUi (ui (w < 25 ? "noteOn" : "noteOff", { { "key", key (rng) } }));
        }
        else if (w < 45)
        {
            engine->timerCallback();
        }
        std::this_thread::sleep_for (std::chrono::microseconds (20));
    }
    // Joining first ensures that no input plays during the final mode change and shutdown.
    for (auto& k : keyboards)
        k.join();

    // Shut down in the chosen mode with keys held.
    engine->handleUi (ui ("setOutputMode", { { "mode", GetParam() } }));
    // These 40 presses get no release, so shutdown itself has to end them.
    for (int i = 0; i < 40; ++i)
        ports.play (inputs[i % 4], juce::MidiMessage::noteOn (1 + i % 16, key (rng), (juce::uint8) 100));

    engine->shutdown();
    // Taken after shutdown so that its releases are included.
    const auto sent = ports.sent();

    const auto left = hangingNotes (sent);
    // At most ten are listed; the total follows below.
    for (size_t i = 0; i < std::min<size_t> (left.size(), 10); ++i)
        ADD_FAILURE() << "channel " << left[i].channel + 1 << " key " << left[i].key
                      << " switched on at message " << left[i].at << " is never switched off";
    EXPECT_TRUE (left.empty()) << left.size() << " hanging notes in " << sent.size() << " messages";

    // The run really mixed the modes and ran out of channels.
    long plainOns = 0, mpeOns = 0, steals = 0;
    // Stops one short of the end because the steal test reads the next message; written as i + 1 <
    // size, it also holds for an empty list.
    for (size_t i = 0; i + 1 < sent.size(); ++i)
    {
        const auto& m = sent[i];
        if (m.size() == 3 && m[0] == 0x90 && m[2] > 0)
            ++plainOns;
        if (m.size() == 3 && (m[0] & 0xF0) == 0x90 && (m[0] & 0x0F) > 0)
            ++mpeOns;
        // A steal shows as a note-off followed at once by a bend on the same channel, such as 82
        // 3D 00 and then E2 00 40.
        if (m.size() == 3 && (m[0] & 0xF0) == 0x80 && (m[0] & 0x0F) > 0 && sent[i + 1][0] == (0xE0 | (m[0] & 0x0F)))
            ++steals;
    }
    EXPECT_GE (modeChanges, eventsPerThread / 1000);
    // Without these minimums the test could pass on a run that hardly used one of the modes or
    // never stole a voice.
    EXPECT_GT (plainOns, 1000);
    EXPECT_GT (mpeOns, 1000);
    EXPECT_GT (steals, 100);
}

INSTANTIATE_TEST_SUITE_P (EndingIn, NoHangingNotes, ::testing::Values ("mts", "mpe"));
