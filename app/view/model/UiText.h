#pragma once

// The view's English/Turkish text table.
//
//     auto title = uiText ("tr", "reset");                  // "Sıfırla"
//     auto toast = uiText ("en", "presetSaved", name);      // "Preset “…” saved"
//
// The table is constant data; lookups read nothing else, so they are safe from any thread,
// though the view calls them on the message thread only.

#include <juce_core/juce_core.h>

/** One row of the text table: an ASCII key and its two UTF-8 texts. */
struct UiTextRow
{
    const char* key;
    const char* english;
    const char* turkish;
};

/** Every row, in table order. */
extern const UiTextRow uiTextTable[];

/** The number of rows of uiTextTable. */
extern const int uiTextRowCount;

/** The text of key in the given language: Turkish when language is exactly "tr", English
    otherwise; the key itself when no row has it.
*/
juce::String uiText (const juce::String& language, const char* key);

/** As above, with every "%1" of the text replaced by arg (the inserted text is not searched
    again).
*/
juce::String uiText (const juce::String& language, const char* key, const juce::String& arg);
