#pragma once

// The user's known folders: where settings, presets and exports go.
//
//     const juce::File config (platform::userAppDataFolder());   // empty: no home, nowhere to save
//
// On Linux the folders follow the rules JUCE 7 uses, so settings stay where they were: the
// home is $HOME (else the account's home), application data is ~/.config unless the line
// XDG_CONFIG_HOME of ~/.config/user-dirs.dirs names a folder, documents is the line
// XDG_DOCUMENTS_DIR there (when it names a folder), else ~/Documents. JUCE reads that file
// unbounded and blocking; here it is read as an outside file (a regular file of at most
// userDirsLimit bytes, never a FIFO or a device), and ignored otherwise. On Windows they are
// the shell's known folders (roaming application data, documents, profile), as in JUCE.
// Paths are UTF-8 and absolute; empty when unknown. Any thread.

#include <cstddef>
#include <string>

namespace platform
{

/** user-dirs.dirs files above this many bytes are ignored (a real one holds a few hundred). */
constexpr std::size_t userDirsLimit = 65536;

/** The user's home folder; empty when neither the environment nor the account names one. */
std::string homeFolder();

/** The per-user application-data folder (it may not exist yet); empty without a home. */
std::string userAppDataFolder();

/** The documents folder as the system names it (it may not exist); empty without a home. */
std::string documentsFolder();

/** The documents folder when it exists as a folder, else the home folder (empty without one). */
std::string existingDocumentsFolder();

/** True when utf8Path names an existing folder (a link to one counts). */
bool isFolder (const std::string& utf8Path);

} // namespace platform
