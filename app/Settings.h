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

#include <memory>

/** The options the file is made with; selfTest turns the automatic save off. */
juce::PropertiesFile::Options settingsOptions (bool selfTest);

/** The settings file's path, built explicitly because JUCE's Linux default differs. */
juce::File settingsFilePath();

/** Opens (reads) the settings file; a missing or unreadable file gives empty settings. */
std::unique_ptr<juce::PropertiesFile> openSettings (bool selfTest);

/** Saves pending changes (never in a self-test run) and deletes the object. */
void closeSettings (std::unique_ptr<juce::PropertiesFile>& settings, bool selfTest);

/** True when the saved view state's language is "tr": "uiState" parsed as JSON, its "lang"
    read with the default "en". False for a null pointer, a missing or malformed state.
*/
bool trayUsesTurkish (const juce::PropertiesFile* settings);
