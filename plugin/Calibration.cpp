/*
 * Finds how far a hosted synth really bends by rendering test notes on a separate instance and
 * comparing their pitches. autoCalibrate loads that instance with copy 0's sound; measureBendRange
 * then plays up to three tones through measureTone: wheel centred, a small probe bend, and a bend
 * chosen from the probe's estimate. detectPitch turns each recording into a frequency, and
 * bendRangeFromTones turns two frequencies into semitones. Zero means failure all the way up, and
 * then the stored range stays as it was.
 */
#include "Calibration.h"
#include "DremHostProcessor.h"

#include <cmath>
#include <vector>

namespace
{
juce::String utf8 (const char* text) { return juce::String::fromUTF8 (text); }

constexpr int measureBlock = 512;
constexpr int testKey = 69;
}

//==============================================================================
int detectorMinLag (double sr) { return juce::jmax (2, (int) (sr / 4000.0)); }
int detectorMaxLag (int n, double sr) { return juce::jmin (n / 3, (int) (sr / 30.0)); }

double detectPitch (const float* x, int n, double sr)
{
    if (x == nullptr || n <= 0 || ! (sr > 0.0))
        return 0.0;

    const int minLag = detectorMinLag (sr);
    const int maxLag = detectorMaxLag (n, sr);

    if (maxLag <= minLag + 2)
        return 0.0;

    // x[j + tau] reaches at most index w + maxLag, so this window keeps the reads below n; 4096
    // caps the cost.
    const int w = juce::jmin (n - maxLag - 2, 4096);

    if (w < 64)
        return 0.0;

    // Cumulative-mean-normalised difference, lags 0..maxLag+1.
    std::vector<double> dn ((size_t) maxLag + 2, 1.0);
    double running = 0.0;

    for (int tau = 1; tau <= maxLag + 1; ++tau)
    {
        double d = 0.0;
        for (int j = 0; j < w; ++j)
        {
            const double e = (double) x[j] - (double) x[j + tau];
            d += e * e;
        }
        running += d;
        // Dividing by the mean of the differences so far holds the shortest lags near 1, so they
        // do not pass for a period. Silence leaves running at 0 and every entry at 1, which ends
        // as no tone.
        dn[(size_t) tau] = running > 0.0 ? d * tau / running : 1.0;
    }

    int tau = -1;

    // The first dip under 0.1 wins, not the deepest: multiples of the period dip as well and would
    // read an octave or more too low. The inner loop walks down to the bottom of that dip.
    for (int t = minLag; t <= maxLag; ++t)
        if (dn[(size_t) t] < 0.1)
        {
            tau = t;
            while (tau + 1 <= maxLag && dn[(size_t) tau] > dn[(size_t) tau + 1])
                ++tau;
            break;
        }

    if (tau < 0)
    {
        tau = minLag;
        for (int t = minLag + 1; t <= maxLag; ++t)
            if (dn[(size_t) t] < dn[(size_t) tau])
                tau = t;

        if (dn[(size_t) tau] > 0.5)
            return 0.0;
    }

    // A parabola through three neighbours places the minimum between whole lags; dn has maxLag + 2
    // entries so that tau + 1 always exists.
    const double a = dn[(size_t) tau - 1], b = dn[(size_t) tau], c = dn[(size_t) tau + 1];
    const double den = a - 2.0 * b + c;
    double p = den > 0.0 ? tau + (a - c) * 0.5 / den : (double) tau;

    // Refine on ever larger multiples of the period, over the first half of the recording.
    const int h = n / 2;

    // An error in the lag of t periods is divided by t. For 440 Hz at 48 kHz the period is 109.09
    // samples; with 24064 samples t doubles from 2 to 64, as 128 periods no longer fit. The margin
    // of 4 covers rounding and the two extra lags tried.
    for (int t = 2; (n - h) > t * p + 4; t *= 2)
    {
        const long q = std::lround (t * p);
        double s[5];

        for (int k = -2; k <= 2; ++k)
        {
            double sum = 0.0;
            for (int j = 0; j < h; ++j)
            {
                const double e = (double) x[j] - (double) x[j + q + k];
                sum += e * e;
            }
            s[k + 2] = sum;
        }

        int best = -1;
        for (int k = 0; k <= 1; ++k)
            if (s[k + 2] < s[best + 2])
                best = k;

        const double sm = s[best + 1], s0 = s[best + 2], sp = s[best + 3];
        const double dd = sm - 2.0 * s0 + sp;
        p = ((double) q + best + (dd > 0.0 ? (sm - sp) * 0.5 / dd : 0.0)) / t;
    }

    return p > 0.0 ? sr / p : 0.0;
}

//==============================================================================
double bendRangeFromTones (double f0, double f1, int wheel)
{
    if (! (f0 > 0.0) || ! (f1 > 0.0) || wheel == 8192)
        return 0.0;

    double r = std::log2 (f1 / f0) * 12.0 * 8192.0 / (wheel - 8192);

    if (! std::isfinite (r))
        return 0.0;

    // Snap measuring noise to the whole number a synth is usually set to, but never by more
    // than 1 %: a real range of 0.96 stays 0.96. Under 0.05 it is no range at all.
    const double whole = std::round (r);
    // 2.015 becomes 2 and 12.04 becomes 12, but 12.06 stays, being more than 0.05 away.
    const double off = std::abs (r - whole);

    if (off < 0.05 && (whole == 0.0 || off <= 0.01 * std::abs (whole)))
        r = whole;

    return r;
}

double measuringCeiling (double sr) { return 0.5 * sr / detectorMinLag (sr); }

int measuringWheel (double f0, double estimatedRange, double ceilingHz)
{
    if (! (f0 > 0.0) || ! (estimatedRange > 0.0) || ! (ceilingHz > f0))
        return 16383;

    // From 440 Hz up to 2000 Hz is 26.2 semitones. An estimate of 48 gives 4473 steps and wheel
    // 12665; an estimate of 2 exceeds 8191 steps and gets the full bend.
    const double semitones = 12.0 * std::log2 (ceilingHz / f0);
    const double steps = semitones / estimatedRange * 8192.0;

    if (steps >= 8191.0)
        return 16383;

    // Truncating keeps the tone under the ceiling, and at least one step keeps the wheel off 8192,
    // which bendRangeFromTones rejects.
    return 8192 + juce::jmax (1, (int) steps);
}

//==============================================================================
double measureTone (juce::AudioPluginInstance& inst, juce::AudioBuffer<float>& buffer,
                    juce::MidiBuffer& midi, double sr, int wheel)
{
    auto renderBlock = [&]
    {
        // The instance reads its input from the buffer it writes to, so old output has to go
        // first. Clearing midi afterwards sends each event once.
        if (! buffer.hasBeenCleared())
            buffer.clear();
        inst.processBlock (buffer, midi);
        midi.clear();
    };

    auto renderFor = [&] (double seconds, std::vector<float>* collect)
    {
        const int length = (int) (sr * seconds);
        for (int done = 0; done < length; done += measureBlock)
        {
            renderBlock();
            if (collect != nullptr)
                collect->insert (collect->end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + measureBlock);
        }
    };

    // Events at the same position keep their order, so the wheel is set before the note starts.
    midi.addEvent (juce::MidiMessage::pitchWheel (1, wheel), 0);
    midi.addEvent (juce::MidiMessage::noteOn (1, testKey, (juce::uint8) 100), 0);
    renderFor (0.4, nullptr);

    std::vector<float> samples;
    samples.reserve ((size_t) (sr * 0.5) + measureBlock);
    renderFor (0.5, &samples);

    // The release is rendered so that this note does not sound into the next tone's recording.
    midi.addEvent (juce::MidiMessage::noteOff (1, testKey, (juce::uint8) 0), 0);
    midi.addEvent (juce::MidiMessage::pitchWheel (1, 8192), 0);
    renderFor (0.6, nullptr);

    return detectPitch (samples.data(), (int) samples.size(), sr);
}

double measureBendRange (juce::AudioPluginInstance& inst, double sr)
{
    inst.setNonRealtime (true);
    inst.prepareToPlay (sr, measureBlock);

    const int channels = juce::jmax (2, inst.getTotalNumInputChannels(), inst.getTotalNumOutputChannels());
    juce::AudioBuffer<float> buffer (channels, measureBlock);
    juce::MidiBuffer midi;

    double r = 0.0;
    const double f0 = measureTone (inst, buffer, midi, sr, 8192);

    if (f0 > 0.0)
    {
        // A small bend first: even 96 semitones move it only 6, well inside the detector.
        const double fp = measureTone (inst, buffer, midi, sr, probeWheel);

        if (fp > 0.0)
        {
            // The probe's error is multiplied by 16 (8192 / 512), so the probe only picks the
            // wheel; the larger bend gives the result.
            const int wheel = measuringWheel (f0, bendRangeFromTones (f0, fp, probeWheel), measuringCeiling (sr));
            r = bendRangeFromTones (f0, measureTone (inst, buffer, midi, sr, wheel), wheel);
        }
    }

    inst.releaseResources();
    inst.setNonRealtime (false);
    return r;
}

//==============================================================================
juce::String formatBendRange (double r)
{
    if (r == std::floor (r))
        return juce::String ((juce::int64) r);
    return juce::String (r, 2);
}

bool bendRangeTooSmall (double r) { return r < 0.499; } // a hair under 0.5 is measuring noise

//==============================================================================
void DremHostProcessor::autoCalibrate()
{
    if (! synthDescription.has_value())
        return;

    constexpr double rate = 48000.0;
    // Preset because a refused library never reaches createPluginInstance, which would otherwise
    // fill in the error.
    juce::String error = unloadablePluginText;
    auto inst = loaderMayOpen (*synthDescription)
                  ? formatManager.createPluginInstance (*synthDescription, rate, measureBlock, error)
                  : nullptr;

    if (inst == nullptr)
    {
        setStatus ("Calibration: " + error, utf8 ("Kalibrasyon: ") + error);
        return;
    }

    inst->disableNonMainBuses();

    // The bend range can be part of the sound, so the measured instance gets copy 0's state.
    const auto state = masterCopyState();
    if (! state.isEmpty())
        inst->setStateInformation (state.getData(), (int) state.getSize());

    const double r = measureBendRange (*inst, rate);
    inst.reset();

    if (! (r > 0.0) || r > 96.0)
    {
        setStatus ("Calibration failed: no steady tone found",
                   utf8 ("Kalibrasyon başarısız: sabit bir ton bulunamadı"));
        return;
    }

    setBendRange (r);

    const auto shown = utf8 ("±") + formatBendRange (r);

    if (bendRangeTooSmall (r))
        setStatus ("Measured bend range: " + shown + ", too small to reach " + utf8 ("±50 cents"),
                   utf8 ("Ölçülen bend aralığı: ") + shown + utf8 (", ±50 cent için çok küçük"));
    else
        setStatus ("Measured bend range: " + shown, utf8 ("Ölçülen bend aralığı: ") + shown);
}
