#pragma once

// Names the view shows for makams, notes and tuning families.
//
//     makamDisplayName (22, "tr");    // "Nihavend"
//     noteName (1, "en");             // "C♯"
//     noteNameWithOctave (61);        // "C♯4"
//
// Plain functions over constant tables; the language is "en" or "tr" (anything but "tr"
// reads as English).

#include <juce_core/juce_core.h>

/** Display names and default tonic of one built-in makam, parallel to builtInMakams. */
struct MakamName
{
    const char* turkish;   // UTF-8
    const char* english;   // ASCII
    int defaultKarar;
};

/** The 25 rows, by catalogue index. */
extern const MakamName makamNameTable[25];

extern const char* const englishNoteNames[12];
extern const char* const turkishNoteNames[12];

/** The number of built-in makams. */
int makamCount();

/** True when makam i exists and belongs to the Arabic (quarter-tone) family. */
bool isArabicMakam (int i);

/** The makam's shown name in the language; empty for an index outside the catalogue. */
juce::String makamDisplayName (int i, const juce::String& language);

/** "famAr" or "famTr" of the text table, by the makam's family. */
juce::String familyLabel (int i, const juce::String& language);

/** text with every "#" shown as "♯". */
juce::String displayNoteName (const juce::String& text);

/** Name of pitch class pc (any integer, reduced modulo 12) in the language, "#" as "♯". */
juce::String noteName (int pc, const juce::String& language);

/** English name of MIDI note n with its octave number: 60 gives "C4", 61 "C♯4". */
juce::String noteNameWithOctave (int n);

/** The minus sign and the separator that painted numbers and names use. */
juce::String minusSign();
juce::String separatorDot();
