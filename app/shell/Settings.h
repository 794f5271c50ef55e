#pragma once

// The program's settings file: "Brisqualen.settings" in "Varnoth Audio" under the user's
// application-data folder (~/.config on Linux, %APPDATA% on Windows), in JUCE's
// PropertiesFile XML with the keys "outputMode", "input" and "uiState". The application
// owns it; only the engine writes to it; it saves itself 3000 ms after a change.
//
//     auto settings = openSettings (false);
//     settings->setNoticeHandler ([&] (auto notice, auto detail) { engine.reportSettings (...); });
//     Engine engine (*settings, ports, mts);
//     ...
//     closeSettings (settings, false);       // final save
//
// Parse once: the file's bytes are read only by the bounded reader (readXmlFileBounded), and
// the values are taken from its tree. JUCE's PropertiesFile holds them in memory and never
// reads or writes a file itself; a save writes the text that JUCE's own XmlElement writer
// makes, through platform::replaceFileContents (through a link to its target; a read-only
// file is left alone). What is saved is what the reader reads back: a document over
// settingsFileLimit is not written.
//
// A self-test run reads the user's settings but never writes them: it may run beside the
// user's own instance, whose newer settings a save at its shutdown would overwrite.
// Message thread.

#include "SettingsDocument.h"

#include <juce_data_structures/juce_data_structures.h>

#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

/** The options the file is made with; selfTest turns the automatic save off. */
juce::PropertiesFile::Options settingsOptions (bool selfTest);

/** The settings file's path (platform::userAppDataFolder); none without a home. */
juce::File settingsFilePath();

/** Settings files above this many bytes are not read, nor written (ours hold a few kilobytes). */
constexpr std::size_t settingsFileLimit = 1048576;

/** What the settings path holds. */
enum class SettingsFileState
{
    absent,    ///< nothing there (a dangling link counts), or an empty file
    valid,     ///< a regular file of at most settingsFileLimit bytes holding a PROPERTIES
               ///  document that parseXmlBounded reads, of at most 4096 values
    damaged    ///< anything else: a FIFO, a folder, an unreadable, oversized or broken file
};

/** Classifies path without ever blocking on it or recursing into its contents. */
SettingsFileState inspectSettingsFile (const juce::File& path);

/** The settings, kept in a juce::PropertiesFile that has no file of its own. */
class SettingsFile final : public juce::PropertiesFile
{
public:
    /** Something the user should hear of once. */
    enum class Notice
    {
        movedAside,   ///< the file could not be read; detail: the name it was kept under
        cannotSave    ///< a save failed (no home, a read-only file or folder, a full disk)
    };

    /** Reads path as openSettingsFile describes; path may be none (nothing is saved). */
    SettingsFile (const juce::File& path, bool selfTest);

    /** Saves pending changes (never in a self-test run). */
    ~SettingsFile() override;

    /** Writes pending changes now; true when there were none or they are written. */
    bool saveNow();

    /** Forgets pending changes, so nothing is written. */
    void discardChanges();

    /** The file the settings are saved to; none when they are kept in memory only. */
    const juce::File& savedTo() const noexcept { return path; }

    /** Sets the receiver of notices and hands it those that came before. Each kind is told
        at most once per run, and never in a self-test run.
    */
    void setNoticeHandler (std::function<void (Notice, const juce::String& detail)> handler);

protected:
    void propertyChanged() override;

private:
    struct SaveTimer : juce::Timer
    {
        std::function<void()> callback;
        void timerCallback() override { callback(); }
    };

    void notify (Notice notice, const juce::String& detail);

    juce::File path;
    const bool selfTest;
    const int saveDelayMs;
    bool pending = false;
    bool toldCannotSave = false;
    SaveTimer timer;
    std::function<void (Notice, const juce::String&)> noticeHandler;
    std::vector<std::pair<Notice, juce::String>> earlyNotices;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SettingsFile)
};

/** Opens (reads) the settings file at the default path. */
std::unique_ptr<SettingsFile> openSettings (bool selfTest);

/** Opens the settings file at path. A missing or empty file gives empty settings, a valid
    one its values. A damaged file is treated as absent and never overwritten: a normal run
    first moves it aside, byte for byte, to "Brisqualen.settings.damaged" (numbered when
    that is taken) and tells movedAside, then starts a fresh file; a self-test run, or a
    run where the move fails, keeps its settings in memory only (and a normal run tells
    cannotSave at its first save).
*/
std::unique_ptr<SettingsFile> openSettingsFile (const juce::File& path, bool selfTest);

/** Saves pending changes (never in a self-test run) and deletes the object. */
void closeSettings (std::unique_ptr<SettingsFile>& settings, bool selfTest);

/** True when the saved view state's language is "tr": "uiState" parsed as JSON (bounded),
    its "lang" read with the default "en". False for a null pointer, a missing, malformed or
    too deeply nested state.
*/
bool trayUsesTurkish (const juce::PropertiesFile* settings);
