#pragma once

// The tuning the view owns: a source, a tonic (karar), the selected key and octave, and the
// 128 key offsets computed from them and then edited by hand.
//
//     TuningModel model;                 // Rast on C
//     model.selectMakam (2);             // Hicaz on its own tonic, D
//     model.setSelectedCents (15.0, true);   // selected key +15 cents in every octave
//     model.applyTuning();               // hand edits gone again
//
// No component and no engine here; the view wraps each operation with its repaints and sends.
// Message thread only, like the view.

#include "Makams.h"

#include <juce_core/juce_core.h>

#include <array>
#include <vector>

/** Where the tuning comes from. */
struct TuningSource
{
    enum class Kind { makam = 0, scala = 1, preset = 2 };

    Kind kind = Kind::makam;
    int makamIndex = 0;                   // into builtInMakams, for kind makam
    juce::String sclName;
    std::vector<double> sclDegrees;       // 1..1024 cents, the last one the period
    juce::String presetName;
    juce::String presetFamily;            // "tr" or "ar"
    juce::File presetFile;                // none for the built-in Empty preset
    double presetCents[12] {};            // pitch of each key above the tonic key, in cents
};

//==============================================================================
/**
    The view's tuning model.

    Offsets are never NaN. Edits through setSelectedCents are clamped to ±centsLimit; the
    octave stays within -1..8, the tonic within 0..11 and the selected note within 0..127.
*/
class TuningModel
{
public:
    static constexpr double centsLimit = 4800.0;
    static constexpr int minOctave = -1, maxOctave = 8;

    TuningModel();

    //==============================================================================
    TuningSource source;
    int karar = 0;
    int selectedNote = 64;
    int octave = 4;
    KeyOffsets keyOffsets {};

    //==============================================================================
    /** Recomputes every key offset from the source and the tonic; hand edits are lost. */
    void applyTuning();

    /** Makes a built-in makam the source on its default tonic and applies it.
        Returns false, changing nothing, for an index outside the catalogue. */
    bool selectMakam (int index);

    /** Makes a Scala scale (rooted at key 60) the source and applies it. */
    void selectScala (const juce::String& name, std::vector<double> degrees);

    /** Makes a user preset the source on the given tonic and applies it. */
    void selectPreset (const juce::String& name, const juce::String& family,
                       const juce::File& file, const double (&cents)[12], int tonic);

    /** Sets the tonic (clamped). Returns true when the offsets were recomputed, false for a
        Scala source, which ignores the tonic. */
    bool setKarar (int k);

    /** Sets the selected key's offset to x clamped to ±centsLimit; with allOctaves the same
        change moves every key of its pitch class. Returns false, changing nothing, for a
        value that is not finite. */
    bool setSelectedCents (double x, bool allOctaves);

    /** Moves the shown octave by delta (clamped) and the selection with it.
        Returns false when the octave stays the same. */
    bool shiftOctave (int delta);

    /** Selects note n (clamped to 0..127, the octave following it). */
    void selectNote (int n);

    //==============================================================================
    /** The edit step: a quarter tone (50 cents) for the Arabic family, else one comma. */
    double stepSize() const;

    /** A makam of family "ar" or a preset of family "ar"; false for a Scala source. */
    bool isArabicFamily() const;

    /** The tonic sent with the tuning: 0 for a Scala source, else karar. */
    int effectiveKarar() const;

    /** Pitch of each of the 12 keys above the tonic key of octave 4, in cents above that
        key's equal-tempered pitch. */
    std::array<double, 12> currentTwelveCents() const;

    /** The tuning's display name, e.g. "Rast C (53-TET · AEU)". */
    juce::String currentTuningName (const juce::String& language) const;

    /** The octave whose keys hold note n (n clamped to 0..127, -1 for n < 0). */
    static int octaveOfNote (int n);
};
