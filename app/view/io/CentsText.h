#pragma once

// The text of the cents editor and of the step buttons' tooltips.
//
//     editor.setText (centsShown (12.5, true));              // "12,50" in Turkish
//     double typed = centsTyped ("-3,25");                    // -3.25: comma and point alike
//     tip = uiText ("flatter", stepShown (commaCents));       // "22.64", a point in both languages
//
// Plain functions, message thread or any other.

#include <juce_core/juce_core.h>

/** The characters the cents editor lets through. */
extern const char* const centsEditorCharacters;

/** The most characters the cents editor holds. */
constexpr int centsEditorMaxLength = 10;

/** A key's offset as the editor shows it: two decimals, a decimal comma when turkish. */
juce::String centsShown (double cents, bool turkish);

/** A step in cents as the tooltips show it: two decimals and a point in every language. */
juce::String stepShown (double cents);

/** The number a typed text means: "," reads as ".", then as juce::String::getDoubleValue
    (what cannot be read counts as 0, so an empty text gives 0).
*/
double centsTyped (const juce::String& text);

/** True when text holds at least one decimal digit. */
bool centsTextHasDigit (const juce::String& text);

/** What leaving the editor does with its text. shown is the text the editor last showed
    for the key: leaving it untouched must not round the key to two decimals, and a text
    without a digit puts the shown value back.
*/
bool centsFocusLossApplies (const juce::String& text, const juce::String& shown);
