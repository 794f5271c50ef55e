/*
 * Checks how a synth's pitch bend range is measured, from the arithmetic up to the processor that
 * stores the result. The first tests feed generated sines to the pitch detector; the next turn
 * pairs of pitches into semitones and pick a wheel position for measuring. Later ones run the
 * whole measurement on TestInstrument, whose bendRange is set by the test and so is the known
 * answer. The last group goes through autoCalibrate and compares the stored range, the engine's
 * value and the status text; there a synth must be loaded before copy 0 can be altered.
 */
#include "Calibration.h"
#include "ProcessorFixture.h"

#include <cmath>
#include <random>

using namespace proctest;

namespace
{
// The pointer exists so that this registration runs during static initialisation, before the tests
// start. GoogleTest owns the environment and deletes it.
const auto* const env = ::testing::AddGlobalTestEnvironment (new JuceEnvironment());


// The phase is computed afresh from i in double, not summed sample by sample, so rounding cannot
// build up over 24064 samples and spoil a comparison to 0.01 cents.
std::vector<float> sine (double hz, double sr, int n, float level = 0.25f)
{
    std::vector<float> x ((size_t) n);
    for (int i = 0; i < n; ++i)
        x[(size_t) i] = level * (float) std::sin (juce::MathConstants<double>::twoPi * hz * i / sr);
    return x;
}

// Positive when measured is sharp. A failed detection of 0 Hz gives minus infinity, which
// EXPECT_NEAR rejects.
double cents (double reference, double measured) { return 1200.0 * std::log2 (measured / reference); }

//==============================================================================
TEST (DetectPitch, FindsSinesAcrossItsRange)
{
    // The periods reach both ends of the lag range at 48 kHz: 31 Hz lasts 1548 samples, just under
    // the longest lag of 1600, and 3900 Hz lasts 12.3, just over the shortest of 12.
    struct { double hz, sr; } cases[] = {
        { 440.0, 48000.0 }, { 31.0, 48000.0 }, { 110.0, 48000.0 }, { 1234.5, 48000.0 },
        { 1990.0, 48000.0 }, { 3900.0, 48000.0 }, { 440.0, 44100.0 }, { 200.0, 8000.0 } };

    for (auto c : cases)
    {
        const auto x = sine (c.hz, c.sr, 24064);
        const double f = detectPitch (x.data(), (int) x.size(), c.sr);
        // At 440 Hz and 48 kHz a step of one whole lag is about 16 cents, so this tolerance
        // demands a result far finer than the sample grid.
        EXPECT_NEAR (cents (c.hz, f), 0.0, 0.01) << c.hz << " Hz at " << c.sr;
    }
}

TEST (DetectPitch, GivesNothingForSilenceNoiseOrTooShortARecording)
{
    const std::vector<float> silence (24064, 0.0f);
    EXPECT_EQ (detectPitch (silence.data(), (int) silence.size(), 48000.0), 0.0);

    // A fixed seed repeats the same noise on each run, so the outcome cannot change by chance.
    std::mt19937 rng (7);
    std::uniform_real_distribution<float> u (-0.5f, 0.5f);
    std::vector<float> noise (24064);
    for (auto& s : noise)
        s = u (rng);
    EXPECT_EQ (detectPitch (noise.data(), (int) noise.size(), 48000.0), 0.0);

    const auto shortTone = sine (440.0, 48000.0, 90); // maxLag 30, window only 58
    EXPECT_EQ (detectPitch (shortTone.data(), 90, 48000.0), 0.0);
    EXPECT_EQ (detectPitch (nullptr, 0, 48000.0), 0.0);
}

TEST (DetectPitch, LagLimitsFollowTheSampleRate)
{
    // Both minimum lags correspond to 4000 Hz (48000 / 12, 8000 / 2). The maximum follows 30 Hz:
    // 48000 / 30 = 1600, and 8000 / 30 = 266.7 is cut to 266.
    EXPECT_EQ (detectorMinLag (48000.0), 12);
    EXPECT_EQ (detectorMaxLag (24064, 48000.0), 1600);
    EXPECT_EQ (detectorMinLag (8000.0), 2);
    EXPECT_EQ (detectorMaxLag (24064, 8000.0), 266);
}

// The reason the measuring bend is chosen: a tone above the detector's ceiling is read as a
// subharmonic, so a full-wheel bend of 48 semitones from key 69 would come out as 36.
TEST (DetectPitch, ReadsATonePastItsCeilingAsASubharmonic)
{
    // The period is 6.8 samples, shorter than the minimum lag of 12. Two periods, 13.6 samples, do
    // fit, hence the reading of 3520 Hz.
    const auto x = sine (7040.0, 48000.0, 24064);
    const double f = detectPitch (x.data(), (int) x.size(), 48000.0);
    EXPECT_NEAR (f, 3520.0, 1.0);
    EXPECT_NEAR (12.0 * std::log2 (f / 440.0) * 8192.0 / 8191.0, 36.0, 0.05);
}

//==============================================================================
TEST (BendRangeFromTones, SnapsOnlyNearWholeNumbers)
{
    // The wheel rests at 8192, so its top value 16383 is 8191 steps up and reaches slightly less
    // than the full range: 1.99976 semitones for a range of 2.
    auto at = [] (double range, int wheel) { return 440.0 * std::pow (2.0, range * (wheel - 8192) / 8192.0 / 12.0); };
    // Snapping is relative: 47.97 and 1.97 both miss a whole number by 0.03, but that is 0.06 % of
    // 48 and 1.5 % of 2.
    struct { double real; double expected; } cases[] = {
        { 2.0, 2.0 }, { 12.0, 12.0 }, { 2.37, 2.37 }, { 1.99, 2.0 }, { 47.97, 48.0 }, { 47.7, 47.7 },
        { 1.97, 1.97 },  // 1.5 % from 2: kept
        { 0.96, 0.96 },  // 4 % from 1: kept
        { 0.04, 0.0 },   // no range at all
        { 0.5, 0.5 } };

    for (auto c : cases)
        EXPECT_NEAR (bendRangeFromTones (440.0, at (c.real, 16383), 16383), c.expected, 1e-9) << c.real;

    EXPECT_EQ (bendRangeFromTones (0.0, 440.0, 16383), 0.0);
    EXPECT_EQ (bendRangeFromTones (440.0, 0.0, 16383), 0.0);
    // A centred wheel bends nothing, so there is no distance to divide by.
    EXPECT_EQ (bendRangeFromTones (440.0, 440.0, 8192), 0.0);
    EXPECT_NEAR (bendRangeFromTones (440.0, at (96.0, 10000), 10000), 96.0, 1e-9);
}

TEST (MeasuringWheel, KeepsTheBentToneUnderTheCeiling)
{
    // 2000 Hz has a period of 24 samples, twice the shortest lag.
    const double ceiling = measuringCeiling (48000.0);
    EXPECT_EQ (ceiling, 2000.0);

    for (double r : { 0.05, 2.0, 12.0, 26.0, 30.0, 48.0, 96.0, 200.0 })
    {
        // From 440 Hz the ceiling lies 26.2 semitones up. A 48 semitone range therefore allows
        // about 8192 * 26.2 / 48 = 4474 steps above centre, a wheel value near 12665.
        const int v = measuringWheel (440.0, r, ceiling);
        const double bent = 440.0 * std::pow (2.0, r * (v - 8192) / 8192.0 / 12.0);
        EXPECT_GT (v, 8192) << r;
        EXPECT_LE (v, 16383) << r;
        EXPECT_LE (bent, ceiling * 1.0001) << r;
        if (r <= 26.0)
        {
            EXPECT_EQ (v, 16383) << r; // small ranges: the whole wheel, the finest measure
        }
    }

    EXPECT_EQ (measuringWheel (440.0, 0.0, ceiling), 16383);  // the wheel did nothing
    EXPECT_EQ (measuringWheel (440.0, -2.0, ceiling), 16383); // or bent the wrong way
}

TEST (FormatBendRange, WholeNumbersPlainOthersWithTwoDecimals)
{
    EXPECT_EQ (formatBendRange (2.0), "2");
    EXPECT_EQ (formatBendRange (96.0), "96");
    EXPECT_EQ (formatBendRange (2.37), "2.37");
    EXPECT_EQ (formatBendRange (0.5), "0.50");
    EXPECT_EQ (formatBendRange (0.4999), "0.50");
    EXPECT_TRUE (bendRangeTooSmall (0.3));
    // The limit agrees with the printed text: 0.4995 reads as 0.50 and must not be called too
    // small.
    EXPECT_FALSE (bendRangeTooSmall (0.4995));
    EXPECT_FALSE (bendRangeTooSmall (2.0));
}

//==============================================================================
class MeasureBendRange : public ::testing::TestWithParam<double> {};

TEST_P (MeasureBendRange, MeasuresTheTestInstrumentWithinOnePercent)
{
    TestInstrument synth;
    synth.bendRange = GetParam();
    const double r = measureBendRange (synth, 48000.0);
    EXPECT_NEAR (r, GetParam(), GetParam() * 0.01);
}

INSTANTIATE_TEST_SUITE_P (Ranges, MeasureBendRange,
                          ::testing::Values (0.06, 0.25, 0.5, 1.0, 2.0, 2.37, 7.0, 12.0, 24.0, 36.0, 39.0, 40.0, 48.0, 60.0, 72.0, 96.0));

TEST (MeasureBendRange, GivesNothingForNoRangeNoSoundOrAnInvertedWheel)
{
    struct { const char* name; double range; float level; } cases[] = {
        { "wheel ignored", 0.0, 0.25f }, { "tiny range", 0.03, 0.25f },
        { "silent", 2.0, 0.0f }, { "inverted wheel", -2.0, 0.25f } };

    for (auto c : cases)
    {
        TestInstrument synth;
        synth.bendRange = c.range;
        synth.level = c.level;
        // Callers may treat any result that is not positive as a failure, so the exact value is
        // left open.
        EXPECT_LE (measureBendRange (synth, 48000.0), 0.0) << c.name;
    }
}

//==============================================================================
struct CalibrationCase
{
    double real;
    const char* shown;
};

class AutoCalibrate : public ::testing::TestWithParam<CalibrationCase> {};

TEST_P (AutoCalibrate, StoresTheMeasuredRangeOfCopyZerosSound)
{
    auto p = makeProcessor();
    ASSERT_TRUE (loadAndWait (*p));
    copyOf (*p, 0).bendRange = GetParam().real; // saved in its state, which calibration uses

    p->autoCalibrate();

    EXPECT_NEAR (p->bendRange, GetParam().real, GetParam().real * 0.01);
    // Exact equality: the engine must receive the stored number itself, not a second rounding of
    // it.
    EXPECT_EQ (p->engine.bendRange.load(), p->bendRange);
    EXPECT_EQ (p->status, utf8 ("Measured bend range: ±") + GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P (Ranges, AutoCalibrate,
                          ::testing::Values (CalibrationCase { 0.5, "0.50" }, CalibrationCase { 2.0, "2" },
                                             CalibrationCase { 12.0, "12" }, CalibrationCase { 24.0, "24" },
                                             CalibrationCase { 48.0, "48" }, CalibrationCase { 96.0, "96" }));

TEST (AutoCalibrate, ReportsARangeTooSmallForFiftyCents)
{
    auto p = makeProcessor();
    ASSERT_TRUE (loadAndWait (*p));
    copyOf (*p, 0).bendRange = 0.3;

    p->autoCalibrate();
    EXPECT_NEAR (p->bendRange, 0.3, 0.003);
    EXPECT_EQ (p->status, utf8 ("Measured bend range: ±0.30, too small to reach ±50 cents"));

    // The language is read when the status is composed, so a second calibration is needed to see
    // the Turkish text.
    p->turkish = true;
    p->autoCalibrate();
    EXPECT_EQ (p->status, utf8 ("Ölçülen bend aralığı: ±0.30, ±50 cent için çok küçük"));
}

TEST (AutoCalibrate, FailsWithoutChangingTheRangeWhenNoToneOrNoBend)
{
    struct { const char* name; double range; float level; } cases[] = {
        { "ignores the wheel", 0.0, 0.25f }, { "makes no sound", 12.0, 0.0f } };

    for (auto c : cases)
    {
        auto p = makeProcessor();
        ASSERT_TRUE (loadAndWait (*p));
        // 7 differs from the initial range of 2, so a failure that reset the range would show.
        p->setBendRange (7.0);
        copyOf (*p, 0).bendRange = c.range;
        copyOf (*p, 0).level = c.level;

        p->autoCalibrate();
        EXPECT_EQ (p->bendRange, 7.0) << c.name;
        EXPECT_EQ (p->engine.bendRange.load(), 7.0) << c.name;
        EXPECT_EQ (p->status, "Calibration failed: no steady tone found") << c.name;

        p->turkish = true;
        p->autoCalibrate();
        EXPECT_EQ (p->status, utf8 ("Kalibrasyon başarısız: sabit bir ton bulunamadı")) << c.name;
    }
}

TEST (AutoCalibrate, ReportsASynthThatCannotBeCreated)
{
    auto p = makeProcessor();
    p->loadSynth (TestPluginFormat::describe (TestInstrumentKind::failing));
    pumpFor (20);
    p->autoCalibrate();
    EXPECT_EQ (p->status, "Calibration: the test instrument refused to start");
    EXPECT_EQ (p->bendRange, 2.0);
}

TEST (AutoCalibrate, DoesNothingWithoutASynthAndLeavesTheCopiesAlone)
{
    auto p = makeProcessor();
    const int before = TestPluginFormat::instancesCreated();
    p->autoCalibrate();
    EXPECT_EQ (p->status, "");
    EXPECT_EQ (TestPluginFormat::instancesCreated(), before);

    ASSERT_TRUE (loadAndWait (*p));
    // An unchanged set pointer shows that calibration did not rebuild the copies, and zero
    // processed blocks that the test note never ran through copy 0.
    auto* set = p->engine.newestSet();
    const int alive = TestPluginFormat::instancesAlive();
    p->autoCalibrate();
    EXPECT_EQ (p->engine.newestSet(), set);
    EXPECT_EQ (TestPluginFormat::instancesAlive(), alive); // the measuring instance is gone
    EXPECT_EQ (copyOf (*p, 0).blocksProcessed(), 0);
}
}
