#pragma once

// The numbers and note names the view paints.
//
//     formatSignedCents (-7.0, "tr");          // "−7,00"
//     roundedCentsLabel (0.3, 0.3);            // "±0": a real offset that rounds to nothing
//     formatFrequency (440.0, "en");           // "440.00 Hz"
//     panelNoteBase (1, "tr");                 // "Do": the sharp is drawn apart
//
// Minus signs are U+2212. Plain functions, message thread or any other.

#include <juce_core/juce_core.h>

/** "−" below −0.0049, "+" above +0.0049, else no sign; then the magnitude with two
    decimals, a decimal comma in the language "tr". */
juce::String formatSignedCents (double cents, const juce::String& language);

/** A key's short label: value rounded to a whole cent, halves away from zero, with its sign;
    a zero reads "0" when the key's real offset is under 0.005 cents, else "±0". */
juce::String roundedCentsLabel (double value, double offset);

/** hz (the note's mtsFrequency) with two decimals (a comma in "tr") and " Hz". */
juce::String formatFrequency (double hz, const juce::String& language);

/** The note panel's name of pitch class pc in the language, from the raw name table, cut
    before its "#" ("Do#" gives "Do"); the sharp is drawn as a glyph of its own. */
juce::String panelNoteBase (int pc, const juce::String& language);

