/*
 * Builds the Scala text for a twelve-key tuning, writes it, and derives names for scales that are
 * read or saved. Text and target path come from separate functions without shared state, so the
 * caller hands both to writeSclFile. The overwrite test compares the chosen path with the one
 * sclExportTarget returned.
 */
#include "SclIo.h"

#include "Presets.h"

namespace
{
    const char* const englishNotes[12] = { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" };

    // One line of text: no line break may end it early.
    juce::String oneLine (const juce::String& text)
    {
        return text.replace ("\r\n", " ").replaceCharacters ("\r\n", "  ");
    }
}

juce::String sclLoadName (const SclFileRead& read, const juce::File& file)
{
    return sclDisplayName (read.scale.description, file.getFileNameWithoutExtension());
}

juce::String sclDisplayName (const std::string& description, const juce::String& fallback)
{
    // Cut as preset names are: the name is stored with the view's state.
    const auto name = juce::String::fromUTF8 (description.data(), (int) description.size()).trim()
                        .substring (0, presetNameLength);
    // The fallback is returned as given, neither trimmed nor cut.
    return name.isEmpty() ? fallback : name;
}

juce::String sclExportText (const juce::String& fileName, int tonic,
                            const std::array<double, 12>& cents, const juce::String& tuningName)
{
    auto description = oneLine (tuningName);
    // A leading "!" would make the description a comment; one blank keeps it a line of text.
    if (description.startsWithChar ('!'))
        description = " " + description;

    // The double remainder keeps the index in 0..11 for a negative tonic too: -1 gives 11, a B.
    const auto note = juce::String (englishNotes[((tonic % 12) + 12) % 12])
                        .replace ("#", juce::String::fromUTF8 ("\xe2\x99\xaf"));

    juce::String text;
    // The degrees below lose cents[0], so only this comment block records the tonic's own offset.
    text << "! " << oneLine (fileName) << "\n"
         << juce::String::fromUTF8 ("! Brisqualen \xc2\xb7 karar ") << note
         << ", karar key " << juce::String (cents[0], 3) << " cents from 12-TET\n"
         << description << "\n"
         << " 12\n"
         << "!\n";

    // Degrees count from the tonic, which Scala leaves unlisted: cents[0] = 10 and cents[7] = 712
    // give 702.00000. The decimal point marks cents rather than a ratio.
    for (int i = 1; i < 12; ++i)
        text << " " << juce::String (cents[(size_t) i] - cents[0], 5) << "\n";

    return text << " 2/1\n";
}

bool writeSclFile (const juce::File& file, const juce::String& text)
{
    return file.replaceWithText (text, false, false, "\n");
}

juce::File sclExportTarget (const juce::File& chosen)
{
    return chosen.hasFileExtension ("scl") ? chosen : chosen.withFileExtension ("scl");
}

bool sclExportNeedsOverwriteCheck (const juce::File& chosen, const juce::File& target)
{
    // Choosing "rast" while rast.scl exists gives true; choosing rast.scl itself gives false.
    return target != chosen && target.exists();
}

juce::String sclSuggestedFileName (const juce::String& tuningName)
{
    return juce::File::createLegalFileName (tuningName) + ".scl";
}

bool isSclFileDrag (const juce::StringArray& files)
{
    return files.size() == 1 && files[0].endsWithIgnoreCase (".scl");
}
