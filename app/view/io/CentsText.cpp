/*
 * Converts cents between numbers and editor text, and decides whether the text left in the editor
 * is applied.
 */
#include "CentsText.h"

const char* const centsEditorCharacters = "0123456789.,-+";

juce::String centsShown (double cents, bool turkish)
{
    const auto text = juce::String (cents, 2);
    return turkish ? text.replaceCharacter ('.', ',') : text;
}

juce::String stepShown (double cents)
{
    return juce::String (cents, 2);
}

double centsTyped (const juce::String& text)
{
    return text.replaceCharacter (',', '.').getDoubleValue();
}

bool centsTextHasDigit (const juce::String& text)
{
    return text.containsAnyOf ("0123456789");
}

bool centsFocusLossApplies (const juce::String& text, const juce::String& shown)
{
    // With 12.346 stored and "12.35" shown, untouched text is not applied, so the key keeps
    // 12.346.
    return text != shown && centsTextHasDigit (text);
}
