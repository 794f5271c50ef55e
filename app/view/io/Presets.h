#pragma once

// User presets: one small JSON file per saved tuning in the user's presets folder.
//
//     PresetEntry p;  p.name = "Rast mine";  p.family = "tr";  ...
//     if (auto file = writePresetFile (defaultPresetsFolder(), p))   // fails on anything
//         ...                                                        // that would not load back
//     auto list = listPresets (defaultPresetsFolder(), "Empty", "Every key 0 ¢, tune it by hand");
//
// Files are read bounded (regular files of at most presetFileLimit bytes, through the shared
// non-recursive JSON parser) and written in one fixed shape by our own writer:
// UTF-8 without byte-order mark, "\r\n" line ends, non-ASCII letters unescaped.
// Message thread only (plain file work, no shared state).

#include <juce_core/juce_core.h>

#include <optional>
#include <vector>

/** One entry of the My-presets list; the Empty entry has no file. */
struct PresetEntry
{
    juce::File file;
    juce::String name;
    juce::String base;     ///< what the preset was made from
    juce::String family;   ///< "tr", "ar" or "scl"; empty for the Empty entry
    int karar = 0;         ///< tonic pitch class 0..11
    double cents[12] {};   ///< pitch of the k-th key above the tonic key, cents above its 12-TET pitch
};

/** Files above this many bytes are never read. */
constexpr size_t presetFileLimit = 65536;

/** Names and bases are kept to this many characters. */
constexpr int presetNameLength = 80;

/** The marker every preset file carries as "type". */
extern const char* const presetFileType;

/** "Varnoth Audio/Brisqualen/Presets" under the user's application-data folder. */
juce::File defaultPresetsFolder();

/** True when value is an array of exactly 12 finite numbers within ±4800; fills out on the
    way, so on false out may be partly written.
*/
bool parseTwelveCents (const juce::var& value, double (&out)[12]);

/** List order: natural comparison of the names, letter case ignored. */
bool presetNameLess (const PresetEntry& a, const PresetEntry& b);

/** The name as stored: trimmed at both ends, then cut to 80 characters. */
juce::String storedPresetName (const juce::String& name);

/** The visible file name (without ".json") a stored name maps to: its legal file name
    without leading dots or blanks, or "Preset" when nothing is left.
*/
juce::String presetFileBaseName (const juce::String& storedName);

/** The file a preset name maps to, always inside folder: presetFileBaseName plus ".json",
    or, for number 2 and above, plus " (number).json".
*/
juce::File presetFileFor (const juce::File& folder, const juce::String& storedName, int number = 1);

/** The file text of a preset, in the fixed shape. */
juce::String presetFileText (const PresetEntry& preset);

/** The preset a file text describes, or nothing when the reader's rules refuse it.
    fileName (without ".json") names it when the text has no usable name.
*/
std::optional<PresetEntry> parsePresetText (const juce::String& text, const juce::String& fileName);

/** Reads one preset file (bounded); nothing for a file the list would leave out. */
std::optional<PresetEntry> readPresetFile (const juce::File& file);

/** The Empty entry followed by every accepted visible "*.json" file of folder in name order
    (a name starting with "." is hidden).
*/
std::vector<PresetEntry> listPresets (const juce::File& folder, const juce::String& emptyName,
                                      const juce::String& emptyBase);

/** Writes preset (its name stored as storedPresetName, its base cut to 80 characters) into
    folder. A preset file of the same name is replaced; a file of another preset, or any
    other file, under the same file name is kept, and the first free numbered name
    ("Rast mine (2).json") is taken instead. The text is flushed to disk before it replaces
    anything. Nothing is written, and nothing comes back, when the name is empty, the folder
    cannot be made, the write fails, or the text would not be accepted by readPresetFile.
    On success the written file.
*/
std::optional<juce::File> writePresetFile (const juce::File& folder, const PresetEntry& preset);

/** Moves a preset file to the recycle bin. True when it is there now; on false the file
    stays where it was (it is never deleted for good).
*/
bool removePresetFile (const juce::File& file);
