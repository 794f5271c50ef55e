#include "Settings.h"

#include "SafeJson.h"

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

std::unique_ptr<juce::PropertiesFile> openSettings (bool selfTest)
{
    return std::make_unique<juce::PropertiesFile> (settingsFilePath(), settingsOptions (selfTest));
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
