/*
 * Pins the exact strings shown for cents, key labels, frequencies and note names, mostly in both
 * English and Turkish. The cents and label tests run tables of cases; the frequency test chains
 * mtsFrequency into formatFrequency, so a change in either the pitch calculation or the rounding
 * shows up here.
 */
#include <ViewFormat.h>

#include <MtsEsp.h>
#include <OctaveKeys.h>

#include <gtest/gtest.h>

#include <limits>

namespace
{
    // The expected texts hold non-ASCII signs such as − and ±, so they are decoded explicitly as
    // UTF-8 before comparing.
    juce::String u (const char* utf8) { return juce::String::fromUTF8 (utf8); }

    struct CentsCase { double cents; const char* language; const char* expected; };

    TEST (ViewFormat, SignedCentsAtTheSignBordersAndInBothLanguages)
    {
        // The sign is chosen from the unrounded value, apart from the digits, so the band's edge
        // lies between 0.0049 and 0.00495. The minus is U+2212, not a hyphen.
        const CentsCase cases[] = {
            { 0.0,       "en", "0.00" },
            { 0.0049,    "en", "0.00" },        // inside the no-sign band
            { -0.0049,   "en", "0.00" },
            { -0.004,    "en", "0.00" },
            { 0.00495,   "en", "+0.00" },       // signed, yet still rounds to zero
            { -0.00495,  "en", u8"−0.00" },
            { 0.006,     "en", "+0.01" },
            { 12.3456,   "en", "+12.35" },
            { -7.0,      "en", u8"−7.00" },
            { -7.0,      "tr", u8"−7,00" },
            { 22.641509, "tr", "+22,64" },
            { -4800.0,   "tr", u8"−4800,00" },
            { 1200.0 / 53.0 * 2, "en", "+45.28" },
        };

        for (const auto& c : cases)
            EXPECT_EQ (formatSignedCents (c.cents, c.language), u (c.expected)) << c.cents << " " << c.language;
    }

    struct LabelCase { double value, offset; const char* expected; };

    TEST (ViewFormat, KeyLabelsRoundHalvesAwayFromZero)
    {
        // The value gives the digits; the offset decides between 0 and ±0 when they round to zero,
        // so value 0.2 with offset 40 gives ±0.
        const LabelCase cases[] = {
            { 0.0,   0.0,   "0" },
            { 0.3,   0.3,   u8"±0" },   // a real offset too small to show
            { 0.004, 0.004, "0" },      // below the edited threshold
            { 0.6,   0.6,   "+1" },
            { 0.5,   0.5,   "+1" },     // roundToInt would give 0 (half to even)
            { -0.5,  -0.5,  u8"−1" },
            { 2.5,   2.5,   "+3" },
            { -2.5,  -2.5,  u8"−3" },
            { -15.09, -15.09, u8"−15" },
            { 0.2,   40.0,  u8"±0" },   // the eased value shows, the real offset colours
            { 75.4,  75.4,  "+75" },
        };

        for (const auto& c : cases)
            EXPECT_EQ (roundedCentsLabel (c.value, c.offset), u (c.expected)) << c.value;
    }

    TEST (ViewFormat, FrequenciesWithTwoDecimalsAndTheTurkishComma)
    {
        EXPECT_EQ (formatFrequency (mtsFrequency (69, 0.0), "en"), "440.00 Hz");
        EXPECT_EQ (formatFrequency (mtsFrequency (69, 0.0), "tr"), "440,00 Hz");
        EXPECT_EQ (formatFrequency (mtsFrequency (60, 0.0), "en"), "261.63 Hz");
        EXPECT_EQ (formatFrequency (mtsFrequency (81, -1200.0), "en"), "440.00 Hz");
        EXPECT_EQ (formatFrequency (mtsFrequency (64, -15.094), "tr"), "326,77 Hz");
        // The readout shows what is published: the offset clamped to +-6400 cents.
        EXPECT_EQ (formatFrequency (mtsFrequency (69, 1.0e9), "en"), "17739.69 Hz");
        // 6400 cents is 5.333 octaves, and 440 × 2^5.333 is about 17739.69; an infinite offset
        // must land on that same limit.
        EXPECT_EQ (formatFrequency (mtsFrequency (69, std::numeric_limits<double>::infinity()), "en"), "17739.69 Hz");
    }

    TEST (ViewFormat, PanelNamesLoseTheirSharpSoItIsNeverDoubled)
    {
        EXPECT_EQ (panelNoteBase (1, "en"), "C");
        EXPECT_EQ (panelNoteBase (1, "tr"), "Do");
        EXPECT_EQ (panelNoteBase (10, "tr"), "La");
        EXPECT_EQ (panelNoteBase (7, "tr"), "Sol");
        EXPECT_EQ (panelNoteBase (11, "en"), "B");

        for (int pc = 0; pc < 12; ++pc)
        {
            EXPECT_FALSE (panelNoteBase (pc, "en").containsAnyOf (u8"#♯"));
            // Pitch class 1 reads as plain C, so the name alone cannot show that it is a sharp;
            // isBlack must single out exactly these five.
            EXPECT_EQ (octaveKeys::isBlack (pc), pc == 1 || pc == 3 || pc == 6 || pc == 8 || pc == 10);
        }
    }
}
