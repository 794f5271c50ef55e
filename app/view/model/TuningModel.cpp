/*
 * Keeps the tuning source, the tonic and one cents offset for each of the 128 MIDI notes. The
 * select methods write the source first and then call applyTuning, which rebuilds the offsets from
 * it. setSelectedCents edits the offsets directly, so those edits last until the next rebuild. The
 * read methods derive steps, names and the twelve-note scale from this state.
 */
#include "TuningModel.h"

#include "ScalaKeys.h"
#include "TuningNames.h"

#include <algorithm>
#include <cmath>

TuningModel::TuningModel()
{
    applyTuning();
}

void TuningModel::applyTuning()
{
    if (source.kind == TuningSource::Kind::scala && ! source.sclDegrees.empty())
    {
        // Rooted at note 60 whatever karar holds, which is why effectiveKarar reports 0 for this
        // source.
        rootDegrees (keyOffsets, source.sclDegrees, 60);
        return;
    }

    if (source.kind == TuningSource::Kind::preset)
    {
        makeKeyOffsets (keyOffsets, source.presetCents, karar);
        return;
    }

    // A Scala source without degrees cannot arise through the operations here; fall back
    // to the makam so the offsets stay defined.
    const int index = juce::jlimit (0, makamCount() - 1, source.makamIndex);
    makeKeyOffsets (keyOffsets, builtInMakams()[(size_t) index].cents, karar);
}

bool TuningModel::selectMakam (int index)
{
    if (index < 0 || index >= makamCount())
        return false;

    source.kind = TuningSource::Kind::makam;
    source.makamIndex = index;

    // The name table is read for the first 25 makams; a later one keeps the current tonic. This
    // must precede applyTuning, which uses karar.
    if (index < 25)
        karar = makamNameTable[index].defaultKarar;

    applyTuning();
    return true;
}

void TuningModel::selectScala (const juce::String& name, std::vector<double> degrees)
{
    jassert (! degrees.empty());
    source.kind = TuningSource::Kind::scala;
    source.sclName = name;
    source.sclDegrees = std::move (degrees);
    applyTuning();
}

void TuningModel::selectPreset (const juce::String& name, const juce::String& family,
                                const juce::File& file, const double (&cents)[12], int tonic)
{
    source.kind = TuningSource::Kind::preset;
    source.presetName = name;
    // Anything other than "ar" is stored as "tr", so isArabicFamily has two cases to tell apart.
    source.presetFamily = family == "ar" ? "ar" : "tr";
    source.presetFile = file;
    std::copy (std::begin (cents), std::end (cents), std::begin (source.presetCents));
    karar = juce::jlimit (0, 11, tonic);
    applyTuning();
}

bool TuningModel::setKarar (int k)
{
    // Stored even for a Scala source, where false tells the caller that the offsets did not
    // change. A makam from index 25 on, selected later, picks it up.
    karar = juce::jlimit (0, 11, k);

    if (source.kind == TuningSource::Kind::scala)
        return false;

    applyTuning();
    return true;
}

bool TuningModel::setSelectedCents (double x, bool allOctaves)
{
    // Refused up front, since clamping cannot turn a NaN into a number.
    if (! std::isfinite (x))
        return false;

    const auto sel = (size_t) juce::jlimit (0, 127, selectedNote);
    const double old = keyOffsets[sel];
    const double c = juce::jlimit (-centsLimit, centsLimit, x);

    if (allOctaves)
    {
        // Moves the other octaves by the same difference, so they keep their distance from the
        // selected note. With note 62 going from 10 to 25 cents, notes 2, 14, 26 and so on gain
        // 15.
        for (size_t k = sel % 12; k < 128; k += 12)
            keyOffsets[k] += c - old;
    }
    else
    {
        keyOffsets[sel] = c;
    }

    return true;
}

bool TuningModel::shiftOctave (int delta)
{
    const int newOctave = juce::jlimit (minOctave, maxOctave, octave + delta);

    if (newOctave == octave)
        return false;

    // Uses the octaves really moved, after clamping, so the note keeps its place on the keyboard:
    // one octave up takes 60 to 72.
    selectedNote = juce::jlimit (0, 127, selectedNote + 12 * (newOctave - octave));
    octave = newOctave;
    return true;
}

int TuningModel::octaveOfNote (int n)
{
    if (n < 0)
        return -1;

    return std::min (std::min (n, 127) / 12 - 1, maxOctave);
}

void TuningModel::selectNote (int n)
{
    const int target = octaveOfNote (n);

    if (target != octave)
        shiftOctave (target - octave);

    // Must come last, because shiftOctave moves selectedNote as well.
    selectedNote = n < 0 ? 0 : std::min (n, 127);
}

bool TuningModel::isArabicFamily() const
{
    switch (source.kind)
    {
        case TuningSource::Kind::makam:  return isArabicMakam (source.makamIndex);
        case TuningSource::Kind::preset: return source.presetFamily == "ar";
        case TuningSource::Kind::scala:  break;
    }
    return false;
}

double TuningModel::stepSize() const
{
    return isArabicFamily() ? 50.0 : commaCents;
}

int TuningModel::effectiveKarar() const
{
    return source.kind == TuningSource::Kind::scala ? 0 : karar;
}

std::array<double, 12> TuningModel::currentTwelveCents() const
{
    const int a = effectiveKarar();
    std::array<double, 12> cents {};

    // The highest index is 60 + 11 + 11 = 82, well inside the 128 offsets. With tonic 2 and k = 4,
    // an offset of -50 at note 66 gives 350 cents. User edits to these notes are included.
    for (int k = 0; k < 12; ++k)
        cents[(size_t) k] = 100.0 * k + keyOffsets[(size_t) (60 + a + k)];

    return cents;
}

juce::String TuningModel::currentTuningName (const juce::String& language) const
{
    switch (source.kind)
    {
        case TuningSource::Kind::scala:  return source.sclName;
        case TuningSource::Kind::preset: return source.presetName;
        case TuningSource::Kind::makam:  break;
    }

    // Only a makam gets a composed name: makam, tonic note, then the family in brackets.
    return makamDisplayName (source.makamIndex, language) + " "
         + displayNoteName (englishNoteNames[juce::jlimit (0, 11, karar)])
         + " (" + familyLabel (source.makamIndex, language) + ")";
}
