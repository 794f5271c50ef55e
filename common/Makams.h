#pragma once

// The built-in makam catalogue and the one tuning quantity both deliverables share.
//
//     const auto& makams = builtInMakams();           // 25 records, "Rast" first
//     KeyOffsets offsets;
//     makeKeyOffsets (offsets, makams[0].cents, 0);   // Rast on C
//     double e4 = offsets[64];                        // about -15.094 cents
//
// No framework here: plain records and free functions, safe from any thread.

#include <array>
#include <vector>

/** One built-in makam. cents[d] is the pitch, relative to the tonic key's equal-tempered
    pitch, of the degree on the chromatic slot d semitones above the tonic; NaN marks a
    slot that holds no degree. family is "tr" (53-comma steps) or "ar" (quarter tones);
    anything other than "ar" counts as Turkish.
*/
struct MakamPreset
{
    const char* name;
    double cents[12];
    const char* family;
};

/** Offsets in cents from twelve-tone equal temperament for MIDI keys 0..127. */
using KeyOffsets = std::array<double, 128>;

/** One comma of the 53-division of the octave, in cents. */
constexpr double commaCents = 1200.0 / 53.0;

/** The 25 built-in makams in fixed order (15 Turkish, then 10 Arabic). Built on the first
    call, thread-safely; the index is a makam's identity everywhere in the system.
*/
const std::vector<MakamPreset>& builtInMakams();

/** Fills out for every key from twelve slot values on a tonic pitch class. The key's pitch
    class counted from the tonic picks the slot; its value minus 100 cents per semitone is
    the offset, and a NaN slot gives 0. Any tonic works: it is reduced modulo 12.
*/
void makeKeyOffsets (KeyOffsets& out, const double (&cents)[12], int tonic);
