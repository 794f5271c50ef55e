/*
 * Turns makam indices, MIDI note numbers and pitch classes into the strings the view paints. Makam
 * names and families are found by catalogue index, with one range check against makamCount. The
 * note functions share pitchClassOf for the table index and displayNoteName for the sharp sign, so
 * the tables themselves can stay ASCII. Nothing here holds state that changes.
 */
#include "TuningNames.h"

#include "Makams.h"
#include "UiText.h"

#include <cstring>

// Name and catalogue entry are joined by position alone, so rows must keep the catalogue's order.
// Names repeat ("Rast" is row 0 and row 15) and cannot serve as a key.
const MakamName makamNameTable[25] = {
    { "Rast",             "Rast",            0 },
    { "Uşşak",            "Ussak",           2 },
    { "Hicaz",            "Hicaz",           2 },
    { "Hüseyni",          "Huseyni",         2 },
    { "Karcığar",         "Karcigar",        2 },
    { "Hümayun",          "Humayun",         2 },
    { "Hicazkâr",         "Hicazkar",        0 },
    { "Saba",             "Saba",            2 },
    { "Segâh",            "Segah",           4 },
    { "Hüzzam",           "Huzzam",          4 },
    { "Nihavend",         "Nihavend",        0 },
    { "Kürdilihicazkar",  "Kurdilihicazkar", 0 },
    { "Buselik",          "Buselik",         0 },
    { "Çargah",           "Cargah",          5 },
    { "Sûzinak",          "Suzinak",         0 },
    { "Rast",             "Rast",            0 },
    { "Beyati",           "Bayati",          2 },
    { "Sikâh",            "Sikah",           4 },
    { "Hüzam",            "Huzam",           4 },
    { "Saba",             "Saba",            2 },
    { "Hicaz",            "Hijaz",           2 },
    { "Hicazkâr",         "Hijazkar",        0 },
    { "Nihavend",         "Nahawand",        0 },
    { "Kürd",             "Kurd",            2 },
    { "Nikriz",           "Nikriz",          0 },
};

const char* const englishNoteNames[12] = { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" };
const char* const turkishNoteNames[12] = { "Do", "Do#", "Re", "Re#", "Mi", "Fa", "Fa#", "Sol", "Sol#", "La", "La#", "Si" };

int makamCount()
{
    return (int) builtInMakams().size();
}

bool isArabicMakam (int i)
{
    // The range test comes first, so a negative i never reaches the cast to size_t.
    return i >= 0 && i < makamCount() && std::strcmp (builtInMakams()[(size_t) i].family, "ar") == 0;
}

juce::String makamDisplayName (int i, const juce::String& language)
{
    if (i < 0 || i >= makamCount())
        return {};

    // Catalogue entries from index 25 on have no row here and show their one catalogue name in
    // both languages.
    if (i < 25)
        return juce::String::fromUTF8 (language == "tr" ? makamNameTable[i].turkish : makamNameTable[i].english);

    return juce::String::fromUTF8 (builtInMakams()[(size_t) i].name);
}

juce::String familyLabel (int i, const juce::String& language)
{
    return uiText (language, isArabicMakam (i) ? "famAr" : "famTr");
}

juce::String displayNoteName (const juce::String& text)
{
    return text.replace ("#", juce::String::fromUTF8 ("♯"));
}

static int pitchClassOf (int n)
{
    // The % of a negative number is negative in C++: -1 gives -1, then 11, which is B.
    return ((n % 12) + 12) % 12;
}

juce::String noteName (int pc, const juce::String& language)
{
    const auto* names = language == "tr" ? turkishNoteNames : englishNoteNames;
    return displayNoteName (names[pitchClassOf (pc)]);
}

juce::String noteNameWithOctave (int n)
{
    // Floor division, so that notes below 0 (never passed by the view) still read sensibly.
    const int octave = (n >= 0 ? n / 12 : (n - 11) / 12) - 1;
    // 59 gives B3; -1 gives pitch class 11 and octave -2.
    return displayNoteName (englishNoteNames[pitchClassOf (n)]) + juce::String (octave);
}

juce::String minusSign()
{
    return juce::String::fromUTF8 ("−");
}

juce::String separatorDot()
{
    return juce::String::fromUTF8 (" · ");
}
