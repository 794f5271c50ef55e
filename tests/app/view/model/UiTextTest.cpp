/*
 * Checks the table of interface texts and the uiText lookup over it. The first test walks the rows
 * and looks each key up again in both languages; the later tests pin what the lookup falls back to
 * for an unknown language or key, and how an argument fills the %1 placeholder.
 */
#include "UiText.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace
{
// Broader than its name: empty text and a line break anywhere, even mid-text, also count.
bool hasOuterBlank (const juce::String& s)
{
    return s.isEmpty() || s != s.trim() || s.containsAnyOf ("\r\n");
}
} // namespace

TEST (UiText, EveryRowHasAUniqueKeyAndCleanTextsInBothLanguages)
{
    ASSERT_EQ (uiTextRowCount, 79);   // 73, plus the bin's refusal, the export's replace question and the two settings notices
    std::set<std::string> keys;

    for (int i = 0; i < uiTextRowCount; ++i)
    {
        const auto& row = uiTextTable[i];
        SCOPED_TRACE (row.key);
        EXPECT_TRUE (keys.insert (row.key).second) << "duplicate key";

        for (const char* text : { row.english, row.turkish })
        {
            const auto s = juce::String::fromUTF8 (text);
            // Decoding and encoding again must give the same bytes, which a malformed sequence
            // would not survive.
            EXPECT_EQ (s.toStdString(), std::string (text)) << "not valid UTF-8";
            EXPECT_FALSE (hasOuterBlank (s));
        }

        EXPECT_EQ (uiText ("en", row.key), juce::String::fromUTF8 (row.english));
        EXPECT_EQ (uiText ("tr", row.key), juce::String::fromUTF8 (row.turkish));
    }
}

TEST (UiText, LanguageSelectsTheColumnAndAnythingButTrIsEnglish)
{
    EXPECT_EQ (uiText ("tr", "reset"), juce::String::fromUTF8 ("Sıfırla"));
    EXPECT_EQ (uiText ("en", "reset"), "Reset");
    EXPECT_EQ (uiText ("TR", "reset"), "Reset");
    EXPECT_EQ (uiText ("", "reset"), "Reset");
    EXPECT_EQ (uiText ("tr", "famAr"), juce::String::fromUTF8 ("24 eşit · Arap"));
}

TEST (UiText, UnknownKeyReturnsItselfInBothFormsAndLanguages)
{
    for (const char* lang : { "en", "tr" })
    {
        EXPECT_EQ (uiText (lang, "noSuchKey"), "noSuchKey");
        EXPECT_EQ (uiText (lang, "noSuchKey", "x"), "noSuchKey");
        EXPECT_EQ (uiText (lang, "Reset"), "Reset");   // keys are case-sensitive
    }
}

TEST (UiText, PlaceholderIsReplacedOnceAndVerbatim)
{
    EXPECT_EQ (uiText ("en", "modeSet", "MPE"), "Output: MPE");
    EXPECT_EQ (uiText ("tr", "modeSet", "MPE"), juce::String::fromUTF8 ("Çıkış: MPE"));
    // The inserted value is not scanned again: a %1 inside it stays as typed, so user text
    // containing %1 comes out unchanged.
    EXPECT_EQ (uiText ("en", "modeSet", "%1%1"), "Output: %1%1");
    EXPECT_EQ (uiText ("en", "reset", "ignored"), "Reset");
    EXPECT_EQ (uiText ("tr", "presetSaved", "Hicaz 2"),
               juce::String::fromUTF8 ("“Hicaz 2” preseti kaydedildi"));
}

TEST (UiText, AboutRowsReadTheSameInBothLanguagesAndTakeTheVersion)
{
    for (const char* key : { "menuAbout", "about" })
    {
        // An unknown key returns itself in both languages, so the equality below would pass even
        // with the row gone; this line shows that the row exists.
        EXPECT_NE (uiText ("en", key), key);
        EXPECT_EQ (uiText ("en", key), uiText ("tr", key));
    }

    EXPECT_TRUE (uiText ("en", "about", "1.0.0").contains ("1.0.0"));
    EXPECT_FALSE (uiText ("tr", "about", "1.0.0").contains ("%1"));
}
