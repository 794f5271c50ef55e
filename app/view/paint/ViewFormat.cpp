/*
 * Turns cents, frequencies and pitch classes into display strings. Numbers are first formatted
 * with a point, which becomes a comma for "tr"; signs are put on separately, so magnitudes are
 * formatted without one.
 */
#include "ViewFormat.h"

#include "TuningNames.h"

#include <cmath>

static juce::String withDecimalComma (juce::String text, const juce::String& language)
{
    return language == "tr" ? text.replaceCharacter ('.', ',') : text;
}

juce::String formatSignedCents (double cents, const juce::String& language)
{
    // The dead zone keeps a sign off values that print as zero: −0.004 gives "0.00", not "−0.00".
    const juce::String sign = cents < -0.0049 ? minusSign()
                            : cents > 0.0049  ? juce::String ("+")
                                              : juce::String();
    return sign + withDecimalComma (juce::String (std::abs (cents), 2), language);
}

juce::String roundedCentsLabel (double value, double offset)
{
    // std::lround: halves go away from zero (juce::roundToInt would round them to even).
    const long n = std::isfinite (value) ? std::lround (value) : 0L;

    if (n != 0)
        return (n < 0 ? minusSign() : juce::String ("+")) + juce::String ((juce::int64) std::labs (n));

    return std::abs (offset) < 0.005 ? juce::String ("0") : juce::String::fromUTF8 ("±0");
}

juce::String formatFrequency (double hz, const juce::String& language)
{
    return withDecimalComma (juce::String (hz, 2), language) + " Hz";
}

juce::String panelNoteBase (int pc, const juce::String& language)
{
    const auto* names = language == "tr" ? turkishNoteNames : englishNoteNames;
    // The double modulo also wraps negative classes: −1 becomes 11.
    return juce::String::fromUTF8 (names[((pc % 12) + 12) % 12]).upToFirstOccurrenceOf ("#", false, false);
}
