#include "Settings.h"

#include "SafeJson.h"
#include "SafeXml.h"
#include "platform/RegularFile.h"

juce::PropertiesFile::Options settingsOptions (bool selfTest)
{
    juce::PropertiesFile::Options options;
    options.applicationName = "Brisqualen";
    options.filenameSuffix = ".settings";
    options.folderName = "Varnoth Audio";
    options.osxLibrarySubFolder = "Application Support";
    if (selfTest)
        options.millisecondsBeforeSaving = -1;   // only explicit saves, and those never come
    return options;
}

juce::File settingsFilePath()
{
    const auto options = settingsOptions (false);
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
        .getChildFile (options.folderName)
        .getChildFile (options.applicationName + options.filenameSuffix);
}

SettingsFileState inspectSettingsFile (const juce::File& path)
{
    if (! path.exists())
        return SettingsFileState::absent;

    const auto pathText = path.getFullPathName().toStdString();
    if (platform::isRegularFile (pathText) && path.getSize() == 0)
        return SettingsFileState::absent;

    const auto xml = readXmlFileBounded (path, settingsFileLimit);
    return xml != nullptr && xml->hasTagName ("PROPERTIES") ? SettingsFileState::valid
                                                            : SettingsFileState::damaged;
}

namespace
{
// JUCE's save parses every value with juce::parseXML, which recurses per element; a value
// that would start an element there must be one our bounded parser reads.
bool isSafeToSave (const juce::String& value)
{
    const auto start = value.getCharPointer().findEndOfWhitespace();
    return *start != '<' || parseXmlBounded (value) != nullptr;
}

void dropUnsafeValues (juce::PropertiesFile& settings)
{
    auto& all = settings.getAllProperties();
    for (int i = all.size(); --i >= 0;)
        if (! isSafeToSave (all.getAllValues()[i]))
            all.remove (i);
}

// Keeps a damaged file under a name of its own; false when it stays where it is.
bool moveAside (const juce::File& path)
{
    const auto aside = path.getSiblingFile (path.getFileName() + ".damaged").getNonexistentSibling (false);
    return path.moveFileTo (aside);
}
} // namespace

std::unique_ptr<juce::PropertiesFile> openSettingsFile (const juce::File& path, bool selfTest)
{
    const auto options = settingsOptions (selfTest);

    if (inspectSettingsFile (path) == SettingsFileState::damaged
         && (selfTest || ! moveAside (path) || path.exists()))
    {
        // Nothing may read the damaged file, and nothing may replace it: in memory only.
        return std::make_unique<juce::PropertiesFile> (juce::File(), options);
    }

    // The file is absent or was found valid just now; JUCE reads it again itself.
    auto settings = std::make_unique<juce::PropertiesFile> (path, options);
    dropUnsafeValues (*settings);
    return settings;
}

std::unique_ptr<juce::PropertiesFile> openSettings (bool selfTest)
{
    return openSettingsFile (settingsFilePath(), selfTest);
}

void closeSettings (std::unique_ptr<juce::PropertiesFile>& settings, bool selfTest)
{
    if (settings == nullptr)
        return;
    if (selfTest)
        settings->setNeedsToBeSaved (false);   // the destructor would save otherwise
    else
        settings->saveIfNeeded();
    settings.reset();
}

bool trayUsesTurkish (const juce::PropertiesFile* settings)
{
    if (settings == nullptr)
        return false;
    const auto state = parseJsonBounded (settings->getValue ("uiState", {}));
    return state.getProperty ("lang", "en").toString() == "tr";
}
