/*
 * Loads the saved settings once, keeps them in memory and writes them back as a whole document.
 * Construction sorts the path into absent, valid or damaged and fills the property set from the
 * parsed tree. After that propertyChanged marks changes pending and starts a timer that leads to
 * saveNow. A failed save leaves the changes pending for a later attempt. Notices raised before a
 * handler is set wait in earlyNotices, and the self-test flag keeps both writing and notices off.
 */
#include "Settings.h"

#include "ProductInfo.h"
#include "SafeJson.h"
#include "SafeXml.h"
#include "platform/FileReplace.h"
#include "platform/KnownFolders.h"
#include "platform/RegularFile.h"

namespace
{
// Ours hold three; a document of thousands is none of ours, and each value costs a linear
// search in JUCE's property set.
constexpr int settingsValueLimit = 4096;

juce::PropertiesFile::Options memoryOnly (bool selfTest)
{
    auto options = settingsOptions (selfTest);
    options.doNotSave = true;
    options.millisecondsBeforeSaving = -1;
    return options;
}

// The tree of path when it is a settings document; null when absent or damaged.
SettingsFileState readSettingsDocument (const juce::File& path, std::unique_ptr<juce::XmlElement>& document)
{
    document.reset();
    if (! path.exists())
        return SettingsFileState::absent;

    const auto pathText = path.getFullPathName().toStdString();
    // The kind is checked before the size: a FIFO can report zero bytes too and would pass for an
    // empty file. It goes on to the bounded reader instead and ends as damaged.
    if (platform::isRegularFile (pathText) && path.getSize() == 0)
        return SettingsFileState::absent;

    auto xml = readXmlFileBounded (path, settingsFileLimit);
    if (xml == nullptr || ! xml->hasTagName ("PROPERTIES") || xml->getNumChildElements() > settingsValueLimit)
        return SettingsFileState::damaged;

    document = std::move (xml);
    return SettingsFileState::valid;
}

// Keeps a damaged file under a name of its own; none when it stays where it is.
juce::File moveAside (const juce::File& path)
{
    const auto aside = path.getSiblingFile (path.getFileName() + ".damaged").getNonexistentSibling (false);
    // A move counts when the old name is free afterwards as well; otherwise a later save could
    // write over the damaged file.
    return path.moveFileTo (aside) && ! path.exists() ? aside : juce::File();
}

bool writeSettings (const juce::File& path, const juce::StringPairArray& values)
{
    // An empty path is the memory-only case and fails here, which is how a run without a file
    // comes to tell cannotSave.
    if (path == juce::File() || ! path.getParentDirectory().createDirectory())
        return false;

    const auto text = settingsToXml (values)->toString();
    const auto bytes = text.toStdString();

    // Never write what the next start would refuse.
    if (bytes.size() > settingsFileLimit || parseXmlBounded (text) == nullptr)
        return false;

    return platform::replaceFileContents (path.getFullPathName().toStdString(), bytes) == platform::ReplaceResult::ok;
}
} // namespace

juce::PropertiesFile::Options settingsOptions (bool selfTest)
{
    juce::PropertiesFile::Options options;
    options.applicationName = productName;
    options.filenameSuffix = ".settings";
    options.folderName = companyName;
    options.osxLibrarySubFolder = "Application Support";
    if (selfTest)
        options.millisecondsBeforeSaving = -1;   // only explicit saves, and those never come
    return options;
}

juce::File settingsFilePath()
{
    const auto folder = platform::userAppDataFolder();
    if (folder.empty())
        return {};
    const auto options = settingsOptions (false);
    return juce::File (juce::String::fromUTF8 (folder.c_str()))
        .getChildFile (options.folderName)
        .getChildFile (options.applicationName + options.filenameSuffix);
}

SettingsFileState inspectSettingsFile (const juce::File& path)
{
    // The tree is dropped. Sharing the constructor's reader makes this the answer that opening the
    // file would act on, without moving anything aside.
    std::unique_ptr<juce::XmlElement> document;
    return readSettingsDocument (path, document);
}

//==============================================================================
SettingsFile::SettingsFile (const juce::File& p, bool isSelfTest)
    : juce::PropertiesFile (juce::File(), memoryOnly (isSelfTest)),
      path (p),
      selfTest (isSelfTest),
      saveDelayMs (settingsOptions (isSelfTest).millisecondsBeforeSaving)
{
    timer.callback = [this] { saveNow(); };

    std::unique_ptr<juce::XmlElement> document;
    switch (readSettingsDocument (path, document))
    {
        case SettingsFileState::absent:
            break;

        case SettingsFileState::valid:
        {
            const auto values = settingsFromXml (*document);
            // Set on the property array directly, not through setValue, so propertyChanged is not
            // called and loading leaves nothing pending.
            for (int i = 0; i < values.size(); ++i)
                getAllProperties().set (values.getAllKeys()[i], values.getAllValues()[i]);
            break;
        }

        case SettingsFileState::damaged:
        {
            // Nothing may read the damaged file, and nothing may replace it.
            const auto aside = selfTest ? juce::File() : moveAside (path);
            if (aside == juce::File())
                path = juce::File();   // in memory only
            else
                notify (Notice::movedAside, aside.getFileName());
            break;
        }
    }
}

SettingsFile::~SettingsFile()
{
    timer.stopTimer();
    noticeHandler = nullptr;   // nobody is left to tell
    if (! selfTest)
        saveNow();
}

bool SettingsFile::saveNow()
{
    // A juce::Timer repeats until stopped, so without this a failed save would be tried again at
    // each interval; the next change restarts it.
    timer.stopTimer();
    if (! pending)
        return true;
    if (selfTest)
        return false;

    if (writeSettings (path, getAllProperties()))
    {
        pending = false;
        return true;
    }
    notify (Notice::cannotSave, path.getFullPathName());
    return false;
}

void SettingsFile::discardChanges()
{
    timer.stopTimer();
    pending = false;
}

// Each change restarts the countdown, so a burst is saved once: with 3000 ms, changes at 0 and
// 2000 ms are written at about 5000 ms. A delay of 0 saves at once; a negative one just leaves the
// change pending.
void SettingsFile::propertyChanged()
{
    sendChangeMessage();
    pending = true;
    if (saveDelayMs > 0)
        timer.startTimer (saveDelayMs);
    else if (saveDelayMs == 0)
        saveNow();
}

void SettingsFile::setNoticeHandler (std::function<void (Notice, const juce::String&)> handler)
{
    noticeHandler = std::move (handler);
    if (noticeHandler == nullptr)
        return;
    // Taken out before the loop, so a handler that causes another notice cannot alter the list
    // being walked.
    const auto early = std::exchange (earlyNotices, {});
    for (const auto& [notice, detail] : early)
        noticeHandler (notice, detail);
}

void SettingsFile::notify (Notice notice, const juce::String& detail)
{
    if (selfTest)
        return;
    if (notice == Notice::cannotSave)
    {
        if (toldCannotSave)
            return;
        toldCannotSave = true;
    }
    if (noticeHandler != nullptr)
        noticeHandler (notice, detail);
    else
        earlyNotices.emplace_back (notice, detail);
}

//==============================================================================
std::unique_ptr<SettingsFile> openSettingsFile (const juce::File& path, bool selfTest)
{
    return std::make_unique<SettingsFile> (path, selfTest);
}

std::unique_ptr<SettingsFile> openSettings (bool selfTest)
{
    return openSettingsFile (settingsFilePath(), selfTest);
}

// In a normal run the final save happens while the notice handler is still set, so a failure can
// be told. The destructor clears the handler first and then tries once more what is still pending.
void closeSettings (std::unique_ptr<SettingsFile>& settings, bool selfTest)
{
    if (settings == nullptr)
        return;
    if (selfTest)
        settings->discardChanges();
    else
        settings->saveNow();
    settings.reset();
}

bool trayUsesTurkish (const juce::PropertiesFile* settings)
{
    if (settings == nullptr)
        return false;
    // Without a "lang" entry the default gives English. The comparison is exact, so "TR" or
    // "tr-TR" means English too.
    const auto state = parseJsonBounded (settings->getValue ("uiState", {}));
    return state.getProperty ("lang", "en").toString() == "tr";
}
