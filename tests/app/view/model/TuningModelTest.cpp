/*
 * Checks the model that turns a tuning source (a built-in makam, a Scala scale or a preset) into
 * 128 key offsets, in cents away from equal temperament. The select calls and setKarar fill
 * keyOffsets, setSelectedCents changes entries by hand, and applyTuning derives the array from the
 * source again. The selected note and the shown octave move together beside that. The expected
 * makam offsets are worked out here from the catalogue, and each test builds its own model, so no
 * order between tests matters.
 */
#include "TuningModel.h"
#include "TuningNames.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
// The offset a makam puts on a key, from the catalogue's slot values.
double expectedMakamOffset (int makam, int tonic, int key)
{
    // In C++ the result of % takes the sign of the dividend, so keys below the tonic need the
    // extra + 12: key 0 on tonic 2 gives -2, then 10.
    const int d = (((key - tonic) % 12) + 12) % 12;
    const double c = builtInMakams()[(size_t) makam].cents[d];
    // A NaN slot is a step the makam does not tune, and its key stays at equal temperament.
    // Otherwise 100 cents per semitone come off: 203.77 at d = 2 leaves 3.77.
    return std::isnan (c) ? 0.0 : c - 100.0 * d;
}
} // namespace

TEST (TuningModel, StartsAsRastOnC)
{
    TuningModel m;
    EXPECT_EQ (m.source.kind, TuningSource::Kind::makam);
    EXPECT_EQ (m.karar, 0);
    EXPECT_EQ (m.selectedNote, 64);
    EXPECT_EQ (m.octave, 4);
    EXPECT_DOUBLE_EQ (m.keyOffsets[60], 0.0);
    EXPECT_DOUBLE_EQ (m.keyOffsets[61], 0.0);
    EXPECT_NEAR (m.keyOffsets[62], 203.7735849 - 200.0, 1e-6);
    EXPECT_EQ (m.currentTuningName ("en"), juce::String::fromUTF8 ("Rast C (53-TET · AEU)"));
}

TEST (TuningModel, EveryMakamOnEveryTonic)
{
    TuningModel m;

    for (int makam = 0; makam < makamCount(); ++makam)
    {
        ASSERT_TRUE (m.selectMakam (makam));

        for (int tonic = 0; tonic < 12; ++tonic)
        {
            // For a makam this is true even when the tonic is the one already set; a Scala source
            // answers false.
            ASSERT_TRUE (m.setKarar (tonic));

            for (int key = 0; key < 128; ++key)
                ASSERT_DOUBLE_EQ (m.keyOffsets[(size_t) key], expectedMakamOffset (makam, tonic, key))
                    << "makam " << makam << " tonic " << tonic << " key " << key;

            // The twelve cents count from the tonic, so entry 0 is the makam's first slot
            // whichever key the tonic is.
            EXPECT_DOUBLE_EQ (m.currentTwelveCents()[0], builtInMakams()[(size_t) makam].cents[0]);
        }
    }
}

TEST (TuningModel, SelectingAMakamTakesItsDefaultTonicAndStep)
{
    struct Case { int index; int karar; double step; const char* tr; const char* en; };
    const Case cases[] = {
        { 2,  2, commaCents, "Hicaz D (53 drem · AEU)",   "Hicaz D (53-TET · AEU)" },
        { 13, 5, commaCents, "Çargah F (53 drem · AEU)",  "Cargah F (53-TET · AEU)" },
        { 8,  4, commaCents, "Segâh E (53 drem · AEU)",   "Segah E (53-TET · AEU)" },
        { 22, 0, 50.0,       "Nihavend C (24 eşit · Arap)", "Nahawand C (24-EDO · Arabic)" },
        { 15, 0, 50.0,       "Rast C (24 eşit · Arap)",   "Rast C (24-EDO · Arabic)" },
    };

    for (const auto& c : cases)
    {
        TuningModel m;
        // No tonic is set here: selectMakam brings the makam's own, such as 2 (D) for Hicaz.
        ASSERT_TRUE (m.selectMakam (c.index));
        EXPECT_EQ (m.karar, c.karar);
        EXPECT_DOUBLE_EQ (m.stepSize(), c.step);
        EXPECT_EQ (m.currentTuningName ("tr"), juce::String::fromUTF8 (c.tr));
        EXPECT_EQ (m.currentTuningName ("en"), juce::String::fromUTF8 (c.en));
    }

    TuningModel m;
    m.selectMakam (22);
    m.setKarar (2);
    EXPECT_EQ (m.currentTuningName ("tr"), juce::String::fromUTF8 ("Nihavend D (24 eşit · Arap)"));
    m.setKarar (1);
    EXPECT_EQ (m.currentTuningName ("en"), juce::String::fromUTF8 ("Nahawand C♯ (24-EDO · Arabic)"));

    // Index 25 is one past the last makam. A refused index must leave both the offsets and the
    // source as they were.
    const auto before = m.keyOffsets;
    EXPECT_FALSE (m.selectMakam (25));
    EXPECT_FALSE (m.selectMakam (-1));
    EXPECT_EQ (m.keyOffsets, before);
    EXPECT_EQ (m.source.makamIndex, 22);
}

TEST (TuningModel, TonicIsClamped)
{
    TuningModel m;
    // A tonic out of range goes to the nearest end and does not wrap: 14 becomes 11, not 2.
    m.setKarar (14);
    EXPECT_EQ (m.karar, 11);
    m.setKarar (-3);
    EXPECT_EQ (m.karar, 0);
}

TEST (TuningModel, ScalaIsRootedAtKey60AndIgnoresTheTonic)
{
    TuningModel m;
    // A tonic other than 0 is set first, so a scale rooted on it instead of on key 60 would show
    // below.
    m.setKarar (7);
    m.selectScala ("seven", { 171.4, 342.9, 514.3, 685.7, 857.1, 1028.6, 1200.0 });

    EXPECT_DOUBLE_EQ (m.keyOffsets[60], 0.0);
    EXPECT_NEAR (m.keyOffsets[61], 71.4, 1e-9);                  // degree 1 on key 61
    EXPECT_NEAR (m.keyOffsets[67], 500.0, 1e-9);                 // one period above key 60
    // Seven degrees make a period, so key 53 sounds at 6000 - 1200 = 4800 cents, against 5300 in
    // equal temperament.
    EXPECT_NEAR (m.keyOffsets[53], 4800.0 - 5300.0, 1e-9);       // one period below
    EXPECT_NEAR (m.keyOffsets[54], 4800.0 + 171.4 - 5400.0, 1e-9);
    EXPECT_EQ (m.effectiveKarar(), 0);
    EXPECT_DOUBLE_EQ (m.stepSize(), commaCents);
    EXPECT_EQ (m.currentTuningName ("en"), "seven");

    const auto before = m.keyOffsets;
    EXPECT_FALSE (m.setKarar (2));                 // stored, not applied
    EXPECT_EQ (m.karar, 2);
    EXPECT_EQ (m.keyOffsets, before);
    EXPECT_NEAR (m.currentTwelveCents()[1], 171.4, 1e-9);   // measured from key 60 still

    // The last degree is the period, so a single degree of 100 repeats on each key and lands on
    // equal temperament.
    m.selectScala ("semitone", { 100.0 });
    for (double x : m.keyOffsets)
        EXPECT_NEAR (x, 0.0, 1e-9);
}

TEST (TuningModel, PresetAppliesItsTwelveCentsFromItsTonic)
{
    double cents[12];
    for (int k = 0; k < 12; ++k)
        cents[k] = 100.0 * k + k;               // key k above the tonic: +k cents
    // The tonic itself may be detuned; entry 0 must not be taken as 0.
    cents[0] = -7.0;

    TuningModel m;
    m.selectPreset ("Mine", "ar", juce::File(), cents, 2);

    EXPECT_EQ (m.source.kind, TuningSource::Kind::preset);
    EXPECT_EQ (m.karar, 2);
    EXPECT_DOUBLE_EQ (m.keyOffsets[62], -7.0);
    EXPECT_DOUBLE_EQ (m.keyOffsets[50], -7.0);
    EXPECT_DOUBLE_EQ (m.keyOffsets[65], 3.0);
    EXPECT_DOUBLE_EQ (m.keyOffsets[61], 11.0);   // 11 semitones above D
    EXPECT_DOUBLE_EQ (m.stepSize(), 50.0);
    EXPECT_EQ (m.currentTuningName ("tr"), "Mine");

    // The family decides the step: "ar" gives 50 cents, while "scl" is stored as "tr" and gives
    // the comma.
    m.selectPreset ("Other", "scl", juce::File(), cents, 0);
    EXPECT_EQ (m.source.presetFamily, "tr");
    EXPECT_DOUBLE_EQ (m.stepSize(), commaCents);
}

TEST (TuningModel, SingleKeyEditsAreClampedAndNonFiniteValuesIgnored)
{
    struct Case { double typed; double stored; };
    const Case cases[] = { { 12.5, 12.5 }, { 9999.0, 4800.0 }, { -9999.0, -4800.0 }, { 4800.0, 4800.0 } };

    for (const auto& c : cases)
    {
        TuningModel m;
        const auto before = m.keyOffsets;
        ASSERT_TRUE (m.setSelectedCents (c.typed, false));
        EXPECT_DOUBLE_EQ (m.keyOffsets[64], c.stored);

        for (int k = 0; k < 128; ++k)
        {
            if (k != 64)
            {
                ASSERT_DOUBLE_EQ (m.keyOffsets[(size_t) k], before[(size_t) k]);
            }
        }
    }

    TuningModel m;
    const auto before = m.keyOffsets;
    // Infinity is refused, not clamped to 4800 as a large finite value is.
    const double inf = std::numeric_limits<double>::infinity();
    for (double bad : { std::nan (""), inf, -inf })
    {
        EXPECT_FALSE (m.setSelectedCents (bad, false));
        EXPECT_FALSE (m.setSelectedCents (bad, true));
    }
    EXPECT_EQ (m.keyOffsets, before);
}

TEST (TuningModel, AllOctaveEditsMoveThePitchClassByTheSameDifference)
{
    TuningModel m;
    m.selectNote (64);
    m.setSelectedCents (10.0, false);
    m.keyOffsets[40] = 3.0;                    // another E already differs

    const auto before = m.keyOffsets;
    // The difference is 15 - 10 = 5, so key 40 goes from 3 to 8 and keeps its distance from key
    // 64.
    ASSERT_TRUE (m.setSelectedCents (15.0, true));

    for (int k = 0; k < 128; ++k)
    {
        const double expected = k % 12 == 4 ? before[(size_t) k] + 5.0 : before[(size_t) k];
        ASSERT_DOUBLE_EQ (m.keyOffsets[(size_t) k], expected) << "key " << k;
    }

    // Only the typed value is clamped; the other octaves follow by the same difference.
    m.setSelectedCents (9999.0, true);
    EXPECT_DOUBLE_EQ (m.keyOffsets[64], 4800.0);
    EXPECT_DOUBLE_EQ (m.keyOffsets[40], 3.0 + 5.0 + (4800.0 - 15.0));
}

TEST (TuningModel, ResetDropsHandEdits)
{
    TuningModel m;
    m.selectMakam (2);
    const auto applied = m.keyOffsets;
    m.setSelectedCents (123.0, true);
    m.shiftOctave (-2);
    // The selection is now key 40, which the all-octave edit has already changed, so two kinds of
    // edit lie on top of each other there.
    m.setSelectedCents (-40.0, false);
    // Guards the last check, which would also pass if the edits had done nothing.
    ASSERT_NE (m.keyOffsets, applied);

    m.applyTuning();
    EXPECT_EQ (m.keyOffsets, applied);
}

TEST (TuningModel, OctaveShiftsCarryTheSelectionAndStopAtTheEnds)
{
    TuningModel m;
    EXPECT_TRUE (m.shiftOctave (-1));
    EXPECT_EQ (m.octave, 3);
    EXPECT_EQ (m.selectedNote, 52);

    // From octave 3 five of the twenty steps fit, so the selection moves by 60, from 52 to 112.
    EXPECT_TRUE (m.shiftOctave (20));
    EXPECT_EQ (m.octave, 8);
    EXPECT_EQ (m.selectedNote, 112);
    EXPECT_FALSE (m.shiftOctave (1));

    EXPECT_TRUE (m.shiftOctave (-20));
    EXPECT_EQ (m.octave, -1);
    EXPECT_EQ (m.selectedNote, 4);
    EXPECT_FALSE (m.shiftOctave (-1));
}

TEST (TuningModel, SelectingANoteFollowsWithTheOctave)
{
    struct Case { int n; int note; int octave; };
    // The octave is note / 12 - 1, held between -1 and 8. Note 125 would give 9 and shows 8, so a
    // selection can lie outside the shown keys 108 to 119.
    const Case cases[] = { { 125, 125, 8 }, { -1, 0, -1 }, { 200, 127, 8 }, { 60, 60, 4 }, { 11, 11, -1 }, { 12, 12, 0 } };

    for (const auto& c : cases)
    {
        TuningModel m;
        m.selectNote (c.n);
        EXPECT_EQ (m.selectedNote, c.note) << c.n;
        EXPECT_EQ (m.octave, c.octave) << c.n;
    }
}
