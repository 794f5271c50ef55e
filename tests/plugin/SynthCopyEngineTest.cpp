/*
 * Checks how SynthCopyEngine spreads one MIDI stream over several copies of a synth, bends each
 * note to its tuning and sums the copies' audio. Most tests build a Rig, set cents per note, play
 * a block of events written as text and compare the log of what each copy received. The audio
 * tests render real samples and compare them with copies run alone, with a measured pitch or with
 * the same performance cut into other block sizes. Tuning, bend range and mode are set before the
 * block they should affect, since a note takes its key and bend when it starts.
 */
#include "SynthCopyEngineFixture.h"
#include "PitchMeter.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace enginetest;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace
{
using Events = std::vector<std::string>;

// One row of the routing table. The test reads expected at each index below copies without a
// bounds check, so a row needs at least that many lists; an empty list means the copy must receive
// nothing at all.
struct RoutingCase
{
    const char* name;
    int copies;
    std::vector<std::pair<int, double>> cents; // note -> cents
    Events input;                              // one block, in order
    std::vector<Events> expected;              // what each copy received
};

// GoogleTest prints a failing parameter through this operator, found because it sits in the same
// namespace as RoutingCase. Without it a failure would show the struct's raw bytes instead of the
// case name.
std::ostream& operator<< (std::ostream& os, const RoutingCase& c) { return os << c.name; }

class Routing : public ::testing::TestWithParam<RoutingCase> {};

TEST_P (Routing, EachCopyReceivesItsEvents)
{
    const auto& c = GetParam();
    Rig rig (c.copies);
    // The tuning has to be in place before the block is played, because the note-ons in it already
    // pick their key and bend from it.
    for (auto [note, cents] : c.cents)
        rig.setCents (note, cents);

    rig.play (c.input);

    // Whole lists are compared, so an extra, missing or reordered event fails the row, for example
    // a wheel message sent after its note-on instead of before it.
    for (int i = 0; i < c.copies; ++i)
        EXPECT_EQ (rig.received (i), c.expected[(size_t) i]) << "copy " << i;
}

// NaN answers false to each ordered comparison, so a plain range check can let it through. The row
// that uses it expects key 60 with a centred wheel, as if no tuning were set.
const double nan = std::numeric_limits<double>::quiet_NaN();
// With the limit of 6400 cents, or 64 keys, note 60 tuned to inf plays key 124 and note 70 tuned
// to -inf plays key 6. Note 64 would need key 128, so its copy gets no event.
const double inf = std::numeric_limits<double>::infinity();

// A note goes to the nearest key and the wheel covers the rest, over a range of 2 semitones here.
// Note 62 with +50 cents is pitch 62.5: key 63, bent by -0.5 / 2 * 8192 = -2048, so the wheel
// reads 6144. The player's wheel is added to that offset: 10000 lies 1808 above centre, which
// takes a copy at 9708 to 11516, and the sum stops at 16383. Under the pedal a note-off is passed
// on at once while the slot stays taken, so a third note on two copies steals the earliest.
INSTANTIATE_TEST_SUITE_P (SynthCopyEngine, Routing, ::testing::Values (
    RoutingCase { "free_copy_per_note", 3, {},
        { "on 60 100", "on 64 90", "on 67 80" },
        { { "ch1 pw 8192", "ch1 on 60 100" }, { "ch1 pw 8192", "ch1 on 64 90" }, { "ch1 pw 8192", "ch1 on 67 80" } } },
    RoutingCase { "stealing_takes_the_earliest_voice", 2, {},
        { "on 60 100", "on 62 100", "on 64 100" },
        { { "ch1 pw 8192", "ch1 on 60 100", "ch1 off 60", "ch1 pw 8192", "ch1 on 64 100" }, { "ch1 pw 8192", "ch1 on 62 100" } } },
    RoutingCase { "restruck_key_moves_to_least_recently_used_free_copy", 3, {},
        { "on 60 100", "on 60 70" },
        { { "ch1 pw 8192", "ch1 on 60 100", "ch1 off 60" }, { "ch1 pw 8192", "ch1 on 60 70" }, {} } },
    RoutingCase { "incoming_channels_are_ignored", 2, {},
        { "ch5 on 60 100", "ch9 on 62 100", "ch16 off 60" },
        { { "ch1 pw 8192", "ch1 on 60 100", "ch1 off 60" }, { "ch1 pw 8192", "ch1 on 62 100" } } },
    RoutingCase { "released_copy_is_reused_last", 2, {},
        { "on 60 100", "off 60", "on 62 100", "on 64 100" },
        { { "ch1 pw 8192", "ch1 on 60 100", "ch1 off 60", "ch1 pw 8192", "ch1 on 64 100" }, { "ch1 pw 8192", "ch1 on 62 100" } } },
    RoutingCase { "tuned_note_is_bent_and_may_change_key", 2, { { 60, 37.0 }, { 62, 50.0 } },
        { "on 60 100", "on 62 100" },
        { { "ch1 pw 9708", "ch1 on 60 100" }, { "ch1 pw 6144", "ch1 on 63 100" } } },
    RoutingCase { "wheel_on_any_channel_moves_every_copy_with_its_offset", 2, { { 60, 37.0 } },
        { "on 60 100", "ch4 pw 10000" },
        { { "ch1 pw 9708", "ch1 on 60 100", "ch1 pw 11516" }, { "ch1 pw 10000" } } },
    RoutingCase { "wheel_sum_is_clamped", 1, { { 60, -90.0 } },
        { "ch2 pw 16383", "on 60 100" },
        { { "ch1 pw 16383", "ch1 pw 16383", "ch1 on 59 100" } } },
    RoutingCase { "controller_and_sysex_reach_every_copy", 2, {},
        { "ch5 cc 7 99", "sysex 6" },
        { { "ch1 cc 7 99", "sysex 6" }, { "ch1 cc 7 99", "sysex 6" } } },
    RoutingCase { "poly_aftertouch_follows_the_voice_key", 2, { { 62, 60.0 } },
        { "on 60 100", "on 62 100", "ch3 at 62 40", "at 70 40" },
        { { "ch1 pw 8192", "ch1 on 60 100" }, { "ch1 pw 6554", "ch1 on 63 100", "ch1 at 63 40" } } },
    RoutingCase { "release_under_pedal_sends_note_off_and_keeps_the_slot", 2, {},
        { "cc 64 127", "on 60 100", "off 60", "on 62 100", "on 64 100" },
        { { "ch1 cc 64 127", "ch1 pw 8192", "ch1 on 60 100", "ch1 off 60", "ch1 pw 8192", "ch1 on 64 100" },
          { "ch1 cc 64 127", "ch1 pw 8192", "ch1 on 62 100" } } },
    RoutingCase { "lifting_the_pedal_frees_sustained_slots_silently", 2, {},
        { "on 60 100", "on 62 100", "cc 64 127", "off 62", "cc 64 0", "on 64 100" },
        { { "ch1 pw 8192", "ch1 on 60 100", "ch1 cc 64 127", "ch1 cc 64 0" },
          { "ch1 pw 8192", "ch1 on 62 100", "ch1 cc 64 127", "ch1 off 62", "ch1 cc 64 0", "ch1 pw 8192", "ch1 on 64 100" } } },
    RoutingCase { "all_notes_off_frees_every_voice_without_note_offs", 2, {},
        { "on 60 100", "on 62 100", "ch3 cc 123 0", "on 64 100", "off 60" },
        { { "ch1 pw 8192", "ch1 on 60 100", "ch1 cc 123 0", "ch1 pw 8192", "ch1 on 64 100" }, { "ch1 pw 8192", "ch1 on 62 100", "ch1 cc 123 0" } } },
    RoutingCase { "pitch_outside_the_keyboard_is_dropped", 1, { { 127, 60.0 }, { 0, -60.0 } },
        { "on 127 100", "off 127", "on 0 100", "off 0" },
        { {} } },
    RoutingCase { "nan_tuning_plays_equal_temperament", 1, { { 60, nan } },
        { "on 60 100" },
        { { "ch1 pw 8192", "ch1 on 60 100" } } },
    // The one offset rule of clampOffset: an infinity plays the limit of its sign, +-6400 cents.
    RoutingCase { "infinite_tuning_plays_the_offset_limit", 3, { { 60, inf }, { 70, -inf }, { 64, inf } },
        { "on 60 100", "on 70 100", "on 64 100" },
        { { "ch1 pw 8192", "ch1 on 124 100" }, { "ch1 pw 8192", "ch1 on 6 100" }, {} } },
    // Clamped to +6400 cents first, note 70 lies above the keyboard.
    RoutingCase { "huge_tuning_is_dropped_not_wrapped", 1, { { 70, 1.0e300 } },
        { "on 70 100" },
        { {} } }),
    [] (const auto& p) { return std::string (p.param.name); });

//==============================================================================
struct BendCase
{
    double cents;
    // Semitones the wheel reaches in each direction, so a full 8192 units below centre bends down
    // by this much.
    double range;
    // The key sent to the copy: 60 plus cents / 100, rounded to the nearest key, with halves going
    // up in pitch.
    int key;
    // Wheel units from the centre of 8192, negative when the chosen key lies above the wanted
    // pitch.
    int offset;
};

TEST (SynthCopyEngineBend, OffsetForCentsAndRangeIsRoundedAndClamped)
{
    // For 1234 cents the pitch is 72.34: key 72, and 0.34 / 96 * 8192 = 29.01 gives 29. With a
    // range of 0.01 the 0.3 semitones left over would need far more than the wheel has, so the
    // offset stops at 8191 or -8192, which are wheel values 16383 and 0.
    const BendCase cases[] = {
        { 37.0, 2.0, 60, 1516 },     // lround (0.185 * 8192)
        { 50.0, 2.0, 61, -2048 },    // halves round away from zero
        { -50.0, 2.0, 60, -2048 },   // 59.5 rounds up to 60
        { 100.0, 2.0, 61, 0 },
        { 30.0, 0.01, 60, 8191 },    // clamped at the top
        { -30.0, 0.01, 60, -8192 },  // and at the bottom
        { 1234.0, 96.0, 72, 29 },
        { -14.0, 1.0, 60, -1147 },
    };

    for (const auto& c : cases)
    {
        // A fresh rig for each case keeps the log down to this one note and its wheel message.
        Rig rig (1);
        rig.engine.bendRange.store (c.range);
        rig.setCents (60, c.cents);
        rig.play ({ "on 60 100" });

        EXPECT_THAT (rig.received (0), ElementsAre ("ch1 pw " + std::to_string (8192 + c.offset),
                                                    "ch1 on " + std::to_string (c.key) + " 100"))
            << c.cents << " cents, range " << c.range;
    }
}

TEST (SynthCopyEngineBend, BendRangeCountsFromTheNextNoteOn)
{
    Rig rig (2);
    rig.setCents (60, 50.0);
    rig.setCents (62, 50.0);
    rig.play ({ "on 60 100" });
    rig.engine.bendRange.store (4.0);
    // A centred wheel adds nothing, so the repeated message shows the offset each voice kept. Note
    // 60 still uses range 2 (-0.5 / 2 * 8192 = -2048, so 6144), while note 62 started under range
    // 4 (-1024, so 7168).
    rig.play ({ "on 62 100", "pw 8192" });

    EXPECT_THAT (rig.received (0), ElementsAre ("ch1 pw 6144", "ch1 on 61 100", "ch1 pw 6144"));
    EXPECT_THAT (rig.received (1), ElementsAre ("ch1 pw 7168", "ch1 on 63 100", "ch1 pw 7168"));
}

//==============================================================================
TEST (SynthCopyEngineModes, MasterModePassesEveryEventUnchangedToCopyZero)
{
    Rig rig (1);
    rig.engine.perVoiceMode.store (false);
    // Master mode must ignore this tuning: note 60 arrives on its own channel 3 with no wheel
    // message before it.
    rig.setCents (60, 37.0);
    rig.play ({ "ch3 on 60 100", "ch3 pw 9000", "ch7 cc 1 5", "sysex 4" });

    EXPECT_THAT (rig.received (0), ElementsAre ("ch3 on 60 100", "ch3 pw 9000", "ch7 cc 1 5", "sysex 4"));
}

TEST (SynthCopyEngineModes, EventsKeepTheirSamplePositions)
{
    Rig rig (2);
    rig.play ({ "on 60 100", "on 62 100", "off 60" }, { 5, 100, 511 });

    std::vector<int> p0, p1;
    for (auto& e : rig.copy (0).events()) p0.push_back (e.position);
    for (auto& e : rig.copy (1).events()) p1.push_back (e.position);

    // The wheel message takes the position of the note-on it belongs to, so 5 appears twice, and
    // it comes first in the list.
    EXPECT_THAT (p0, ElementsAre (5, 5, 511));
    EXPECT_THAT (p1, ElementsAre (100, 100));
}

TEST (SynthCopyEngineModes, WithoutASetTheOutputIsSilentAndMidiIsSwallowed)
{
    // The engine is built without a Rig here, so that no copies are installed.
    SynthCopyEngine engine;
    engine.prepare (48000.0, 512);
    juce::AudioBuffer<float> out (2, 512);
    // The buffer starts out non-zero, so the silence checked below has to be written by process
    // and cannot be left over from the caller.
    for (int c = 0; c < 2; ++c)
        juce::FloatVectorOperations::fill (out.getWritePointer (c), 0.5f, 512);
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);

    engine.process (out, midi);

    EXPECT_EQ (out.getMagnitude (0, 512), 0.0f);
    EXPECT_TRUE (midi.isEmpty());
}

TEST (SynthCopyEngineModes, IncomingMidiIsConsumed)
{
    Rig rig (1);
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
    rig.render (midi);
    // Other tests lean on this: TunedNoteSoundsAtItsPitch passes the same buffer to each of its
    // blocks and gets one note-on, because the first render empties it.
    EXPECT_TRUE (midi.isEmpty());
}

//==============================================================================
TEST (SynthCopyEngineSets, NewSetStartsWithCentredWheelAndPedalUp)
{
    Rig rig (2);
    rig.play ({ "pw 12000", "cc 64 127" });
    rig.install (2);
    rig.play ({ "on 60 100", "off 60", "on 62 100" });

    // A wheel position carried over from the old set would show here as 12000 instead of 8192.
    EXPECT_THAT (rig.received (0), ElementsAre ("ch1 pw 8192", "ch1 on 60 100", "ch1 off 60"));
    EXPECT_THAT (rig.received (1), ElementsAre ("ch1 pw 8192", "ch1 on 62 100"));
}

TEST (SynthCopyEngineSets, RetiredSetsAreCollectedOnlyAfterTheAudioThreadMovedOn)
{
    Rig rig (2);
    // An empty block is enough for the audio side to take up the first set, which is why that set
    // cannot be collected yet.
    rig.play ({});
    rig.install (3);
    rig.install (4);
    EXPECT_EQ (rig.engine.numSets(), 3);

    rig.engine.collectRetiredSets();
    EXPECT_EQ (rig.engine.numSets(), 3) << "the audio thread still renders the first set";

    // Rendering a block moves the audio side to the newest set. Both older ones can then go,
    // including the set of 3 copies that never rendered.
    rig.play ({ "on 60 100" });
    rig.engine.collectRetiredSets();
    EXPECT_EQ (rig.engine.numSets(), 1);
    EXPECT_EQ (rig.engine.newestSet()->numCopies, 4);
    EXPECT_THAT (rig.received (0), ElementsAre ("ch1 pw 8192", "ch1 on 60 100"));
}

TEST (SynthCopyEngineSets, PrepareKeepsOnlyTheNewestAndPreparesIt)
{
    Rig rig (2, TestInstrumentKind::stereo, false);
    rig.install (3);
    EXPECT_EQ (rig.engine.numSets(), 2);

    // Unlike collectRetiredSets, prepare drops the older set with no block rendered in between.
    rig.engine.prepare (44100.0, 256);
    EXPECT_EQ (rig.engine.numSets(), 1);
    EXPECT_EQ (rig.engine.newestSet()->scratch.getNumSamples(), 256);
    EXPECT_EQ (rig.copy (2).getSampleRate(), 44100.0);

    juce::MidiBuffer none;
    // This puts the set of 3 copies in use, so release below has to let go of a set that was
    // already rendering.
    rig.render (none, 256);
    rig.install (5);
    rig.engine.release();
    EXPECT_EQ (rig.engine.numSets(), 1);
    EXPECT_EQ (rig.engine.newestSet()->numCopies, 5);
}

TEST (SynthCopyEngineSets, InstallDropsNullsAndKeepsAtMostSixteen)
{
    SynthCopyEngine engine;
    std::vector<std::unique_ptr<juce::AudioPluginInstance>> v;
    engine.installCopies (std::move (v));
    EXPECT_EQ (engine.newestSet(), nullptr);

    // One null among 20 leaves 19 copies, cut to 16. The null sits within the first 16, so cutting
    // before dropping nulls would leave only 15.
    for (int i = 0; i < 20; ++i)
        v.push_back (i == 3 ? nullptr : std::make_unique<TestInstrument>());
    engine.installCopies (std::move (v));
    ASSERT_NE (engine.newestSet(), nullptr);
    EXPECT_EQ (engine.newestSet()->numCopies, 16);
}

//==============================================================================
// Audio: the copies' signals are summed without any gain change.

std::vector<float> channel (const juce::AudioBuffer<float>& b, int c, int n)
{
    // The two pointers form a range, so this copies n samples, and n must not exceed the buffer's
    // length. Returning a vector lets the tests compare whole channels by value.
    return { b.getReadPointer (c), b.getReadPointer (c) + n };
}

TEST (SynthCopyEngineAudio, OutputIsTheSumOfTheCopiesSignals)
{
    const double cents[] = { 37.0, -14.0, 0.0 };
    const int notes[] = { 60, 64, 67 };

    Rig rig (3);
    std::vector<std::unique_ptr<TestInstrument>> alone;
    juce::MidiBuffer midi;

    for (int i = 0; i < 3; ++i)
    {
        rig.setCents (notes[i], cents[i]);
        midi.addEvent (juce::MidiMessage::noteOn (1, notes[i], (juce::uint8) 100), 10 * i);

        // The same copy on its own, fed what the engine sends it.
        auto& t = alone.emplace_back (std::make_unique<TestInstrument>());
        t->prepareToPlay (Rig::rate, Rig::block);
    }

    // The engine has to render first, because the events its copies log are what the separate
    // copies are fed below, wheel messages included.
    rig.render (midi);

    juce::AudioBuffer<float> expected (2, Rig::block);
    expected.clear();

    for (int i = 0; i < 3; ++i)
    {
        juce::MidiBuffer one;
        for (const auto& e : rig.copy (i).events())
            one.addEvent (e.message(), e.position);

        juce::AudioBuffer<float> b (2, Rig::block);
        alone[(size_t) i]->processBlock (b, one);
        // Each copy must be audible by itself, or a sum of silent signals would match just as
        // well.
        EXPECT_GT (b.getMagnitude (0, Rig::block), 0.01f);
        for (int c = 0; c < 2; ++c)
            expected.addFrom (c, 0, b, c, 0, Rig::block);
    }

    // Samples must match exactly, with no tolerance. Float addition depends on order, so the
    // expected sum starts from zero and adds the copies by index.
    for (int c = 0; c < 2; ++c)
        EXPECT_EQ (channel (rig.output, c, Rig::block), channel (expected, c, Rig::block)) << "channel " << c;
}

TEST (SynthCopyEngineAudio, TunedNoteSoundsAtItsPitch)
{
    const double cases[] = { 37.0, -49.0, 50.0, 15.09 };

    for (double cents : cases)
    {
        Rig rig (4);
        rig.setCents (60, cents);
        std::vector<float> samples;
        juce::MidiBuffer midi;
        midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 127), 0);

        for (int b = 0; b < 100; ++b)
        {
            rig.render (midi);
            auto ch = channel (rig.output, 1, Rig::block);
            samples.insert (samples.end(), ch.begin(), ch.end());
        }

        // One wheel unit at a range of 2 semitones is 200 / 8192, about 0.024 cents, so rounding
        // the bend costs at most about 0.012 cents. The rest of the 0.05 is room for the
        // measurement.
        EXPECT_NEAR (centsBetween (keyFrequency (60, cents), measureFrequency (samples, Rig::rate)), 0.0, 0.05) << cents;
    }
}

TEST (SynthCopyEngineAudio, MonoCopyIsHeardOnBothChannels)
{
    Rig rig (1, TestInstrumentKind::mono);
    rig.play ({ "on 69 127" });

    // Checked before the comparison, since two silent channels would also be equal.
    EXPECT_GT (rig.output.getMagnitude (0, 0, Rig::block), 0.1f);
    EXPECT_EQ (channel (rig.output, 0, Rig::block), channel (rig.output, 1, Rig::block));
}

TEST (SynthCopyEngineAudio, LongerHostBlockIsRenderedInPiecesOfThePreparedSize)
{
    // 2.5 prepared blocks at once, a note-off in the second piece, against the same
    // performance in prepared-size blocks.
    const int total = 2 * Rig::block + Rig::block / 2;
    // Falls 188 samples into the second piece, so the engine must both pick the right piece and
    // shift the position to that piece's start.
    const int offAt = Rig::block + 188;
    Rig longRig (2), shortRig (2);

    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 69, (juce::uint8) 127), 0);
    midi.addEvent (juce::MidiMessage::noteOn (1, 76, (juce::uint8) 127), 40);
    midi.addEvent (juce::MidiMessage::noteOff (1, 69, (juce::uint8) 0), offAt);
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 127), total + 5); // past the end: last piece
    juce::AudioBuffer<float> longOut (2, total);
    longRig.engine.process (longOut, midi);

    juce::AudioBuffer<float> shortOut (2, total);
    for (int start = 0; start < total; start += Rig::block)
    {
        const int n = std::min (Rig::block, total - start);
        juce::MidiBuffer part;
        if (start == 0)
        {
            part.addEvent (juce::MidiMessage::noteOn (1, 69, (juce::uint8) 127), 0);
            part.addEvent (juce::MidiMessage::noteOn (1, 76, (juce::uint8) 127), 40);
        }
        if (start == Rig::block)
            part.addEvent (juce::MidiMessage::noteOff (1, 69, (juce::uint8) 0), offAt - start);
        // The late note lies past the end of this part too, so both rigs get it in their last,
        // half-length block.
        if (start + n >= total)
            part.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 127), total + 5 - start);
        juce::AudioBuffer<float> out (2, n);
        shortRig.engine.process (out, part);
        for (int ch = 0; ch < 2; ++ch)
            shortOut.copyFrom (ch, start, out, ch, 0, n);
    }

    EXPECT_GT (longOut.getMagnitude (0, 2 * Rig::block, Rig::block / 2), 0.1f) << "the last piece sounds too";
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < total; ++i)
            ASSERT_EQ (longOut.getSample (ch, i), shortOut.getSample (ch, i)) << "channel " << ch << ", sample " << i;

    for (int c = 0; c < 2; ++c)
    {
        EXPECT_EQ (longRig.copy (c).longestBlock(), Rig::block) << "no copy gets more than it was prepared for";
        // Two full pieces and one half piece, the same number of blocks the short rig was given.
        EXPECT_EQ (longRig.copy (c).blocksProcessed(), 3);
        EXPECT_EQ (longRig.received (c), shortRig.received (c));
    }
    // Events 0 and 1 are the wheel message and note-on of note 69, so event 2 is its note-off.
    // Blocks count from zero, which makes 1 the second piece.
    EXPECT_EQ (longRig.copy (0).events()[2].block, 1);
    EXPECT_EQ (longRig.copy (0).events()[2].position, 188);
}

TEST (SynthCopyEngineModes, ChangeOfModeEndsEveryNoteTheNewRoutingCannotReach)
{
    // Counts the keys that sound over the first copies of the rig; a voiceFrequency above zero
    // means the key is on in that copy.
    const auto sounding = [] (const Rig& rig, int copies)
    {
        int n = 0;
        for (int c = 0; c < copies; ++c)
            for (int key = 0; key < 128; ++key)
                n += rig.copy (c).voiceFrequency (key) > 0.0 ? 1 : 0;
        return n;
    };

    {
        // Four voices held, one of them under the pedal; then master mode: the note-offs
        // reach copy 0 alone, so every copy must be silent by then.
        Rig rig (4);
        rig.setCents (62, 30.0);
        rig.play ({ "cc 64 127", "on 60 100", "on 62 100", "on 64 100", "on 65 100", "off 65", "pw 9000" });
        ASSERT_EQ (sounding (rig, 4), 3) << "the test synth has no pedal: 65 is off in its copy, held in its slot";

        rig.engine.perVoiceMode.store (false);
        // In master mode these events go to copy 0 alone. Notes 62 and 64 sound in other copies,
        // so only the change of mode itself can have ended them.
        rig.play ({ "off 60", "off 62", "off 64", "cc 64 0" });
        EXPECT_EQ (sounding (rig, 4), 0);
        // The pedal-up played above does not reach copies 1 to 3, so the one in their logs has to
        // come from the mode change.
        for (int c = 1; c < 4; ++c)
            EXPECT_THAT (rig.received (c), ::testing::Contains ("ch1 cc 64 0")) << "copy " << c << "'s pedal goes up";
        EXPECT_EQ (rig.copy (0).events().back().message().isController(), true);

        // Passed through now: a new note reaches copy 0 unbent, but at the wheel's position.
        rig.play ({ "ch3 on 67 90" });
        EXPECT_EQ (rig.received (0).back(), "ch3 on 67 90");
    }
    {
        // Notes passed through on any channel, then per-voice again: no voice knows them.
        Rig rig (3);
        rig.engine.perVoiceMode.store (false);
        rig.play ({ "ch3 on 60 100", "ch1 on 64 100" });
        ASSERT_EQ (sounding (rig, 3), 2);

        rig.engine.perVoiceMode.store (true);
        // These notes were passed through without a voice being assigned, so their note-offs match
        // none. The silence has to come from the switch back.
        rig.play ({ "ch3 off 60", "off 64" });
        EXPECT_EQ (sounding (rig, 3), 0);

        rig.play ({ "on 67 100" });
        EXPECT_EQ (sounding (rig, 3), 1) << "per-voice routing plays again";
    }
}
}
