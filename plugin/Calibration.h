#pragma once

// Measuring a hosted synth's real pitch-bend range: a test note with the wheel centred and
// bent, the pitch of each tone found by a YIN-type period detector.
//
//     auto inst = formatManager.createPluginInstance (description, 48000.0, 512, error);
//     double r = measureBendRange (*inst, 48000.0);   // semitones, 0 = not measurable
//     double f = detectPitch (samples.data(), (int) samples.size(), 48000.0);
//
// The bent tone is kept inside the detector's range (30 Hz .. 4 kHz at 48 kHz): a short
// probe bend estimates the range first, and the measuring bend is then chosen small enough
// that even a range of 96 semitones stays well below the ceiling. A full-wheel bend of a
// wide range would otherwise be read an octave or more too low and reported as a result.
//
// Message thread (or any one thread): these render the instance offline and block until done.

#include <juce_audio_processors/juce_audio_processors.h>

//==============================================================================
/** The frequency in Hz of the tone in x[0..n-1], 0 when no steady tone is found. */
double detectPitch (const float* x, int n, double sampleRate);

/** The lowest and highest lag detectPitch searches at a sample rate. */
int detectorMinLag (double sampleRate);
int detectorMaxLag (int numSamples, double sampleRate);

//==============================================================================
/** The range in semitones that a wheel value gives between the tones f0 (centred wheel) and
    f1 (wheel at value): 12 log2 (f1 / f0) 8192 / (wheel - 8192). Within 0.05 and 1 % of a
    whole number it is that number. 0 when a tone is missing or the wheel is centred.
*/
double bendRangeFromTones (double f0, double f1, int wheel);

/** The wheel value for the measuring bend, given the tone f0 with the wheel centred and a
    first estimate of the range: the top (16383) unless that would take the tone above
    ceilingHz, else the value that takes it to ceilingHz. Never below 8193.
*/
int measuringWheel (double f0, double estimatedRange, double ceilingHz);

/** The highest frequency the measuring bend aims at: half the detector's ceiling. */
double measuringCeiling (double sampleRate);

/** The wheel value of the probe that estimates the range (1/16 of a full bend up). */
constexpr int probeWheel = 8192 + 512;

//==============================================================================
/** Renders and measures one test tone on inst: wheel value, note-on of key 69, 0.4 s attack
    (discarded), 0.5 s measured on channel 0, note-off and a centred wheel, 0.6 s release.
    buffer (2+ channels x 512) and midi are the caller's scratch. Frequency in Hz, 0 = none.
*/
double measureTone (juce::AudioPluginInstance& inst, juce::AudioBuffer<float>& buffer,
                    juce::MidiBuffer& midi, double sampleRate, int wheel);

/** The bend range of inst in semitones, 0 when it cannot be measured. Prepares the instance
    for offline rendering and releases it afterwards.
*/
double measureBendRange (juce::AudioPluginInstance& inst, double sampleRate);

//==============================================================================
/** A range as the status line writes it: 2 as "2", else two decimals ("2.37"). */
juce::String formatBendRange (double semitones);

/** True when a range cannot bend a note by 50 cents, the most the copies need. */
bool bendRangeTooSmall (double semitones);
