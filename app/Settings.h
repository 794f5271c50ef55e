#pragma once

// The program's settings file: "Brisqualen.settings" in "Varnoth Audio" under the user's
// application-data folder (~/.config on Linux, %APPDATA% on Windows), JUCE PropertiesFile XML
// with the keys "outputMode", "input" and "uiState". The application owns it; only the engine
// writes to it; JUCE saves it 3000 ms after a change.
//
//     auto settings = openSettings (false);
//     Engine engine (*settings, ports, mts);
//     ...
//     closeSettings (settings, false);       // final save
//
// A self-test run reads the user's settings but never writes them: it may run beside the
// user's own instance, whose newer settings a save at its shutdown would overwrite.
// Message thread.

#include <juce_data_structures/juce_data_structures.h>

#include <cstddef>
#include <memory>

/** The options the file is made with; selfTest turns the automatic save off. */
juce::PropertiesFile::Options settingsOptions (bool selfTest);

/** The settings file's path, built explicitly because JUCE's Linux default differs. */
juce::File settingsFilePath();

/** Settings files above this many bytes are not read (ours hold a few kilobytes). */
constexpr std::size_t settingsFileLimit = 1048576;

/** What the settings path holds. */
enum class SettingsFileState
{
    absent,    ///< nothing there (a dangling link counts), or an empty file
    valid,     ///< a regular file of at most settingsFileLimit bytes holding a PROPERTIES
               ///  document that parseXmlBounded reads
    damaged    ///< anything else: a FIFO, a folder, an unreadable, oversized or broken file
};

/** Classifies path without ever blocking on it or recursing into its contents. */
SettingsFileState inspectSettingsFile (const juce::File& path);

/** Opens (reads) the settings file; a missing file gives empty settings. JUCE's own reader
    (unbounded, recursive, blocking on a FIFO) only ever sees a file found valid. A damaged
    file is treated as absent and never overwritten: a normal run first moves it aside to
    "Brisqualen.settings.damaged" (numbered when that is taken) and then starts a fresh file;
    a self-test run, or a run where the move fails, keeps its settings in memory only. A
    stored value that JUCE would parse as XML when saving is dropped unless
    parseXmlBounded reads it, so no save can recurse either.
*/
std::unique_ptr<juce::PropertiesFile> openSettings (bool selfTest);

/** openSettings for a given path (tests). */
std::unique_ptr<juce::PropertiesFile> openSettingsFile (const juce::File& path, bool selfTest);

/** Saves pending changes (never in a self-test run) and deletes the object. */
void closeSettings (std::unique_ptr<juce::PropertiesFile>& settings, bool selfTest);

/** True when the saved view state's language is "tr": "uiState" parsed as JSON (bounded),
    its "lang" read with the default "en". False for a null pointer, a missing, malformed or
    too deeply nested state.
*/
bool trayUsesTurkish (const juce::PropertiesFile* settings);
