#include "Presets.h"

#include "OutsideText.h"
#include "ProductInfo.h"
#include "SafeJson.h"
#include "platform/Trash.h"
#include "platform/KnownFolders.h"

#include <algorithm>
#include <cmath>

const char* const presetFileType = "varnoth-drem-preset";

namespace
{
    constexpr double centsLimit = 4800.0;

    // "Name (2).json" up to this number; beyond it a save fails instead of replacing.
    constexpr int maxPresetFileNumber = 999;

    bool isUsableCent (const juce::var& v)
    {
        if (! (v.isDouble() || v.isInt() || v.isInt64()))
            return false;
        const auto d = static_cast<double> (v);
        return std::isfinite (d) && std::abs (d) <= centsLimit;
    }

    std::optional<int> kararOf (const juce::var& v)
    {
        // A JSON integer only: 5.0 and "5" are refused.
        if (! (v.isInt() || v.isInt64()))
            return std::nullopt;
        const auto k = static_cast<juce::int64> (v);
        if (k < 0 || k > 11)
            return std::nullopt;
        return (int) k;
    }

    juce::String familyOf (const juce::String& family)
    {
        return family == "ar" || family == "scl" ? family : juce::String ("tr");
    }

    // A value of another type counts as missing: an object would read "Object 0x...".
    juce::String stringOf (const juce::var& v)
    {
        return v.isString() ? v.toString() : juce::String();
    }

    // What a save leaves behind when it is killed before its rename is a hidden temporary
    // file; the Windows hidden attribute hides a file too.
    std::vector<juce::File> visiblePresetFiles (const juce::File& folder)
    {
        std::vector<juce::File> files;
        if (folder.isDirectory())
            for (const auto& file : folder.findChildFiles (juce::File::findFiles | juce::File::ignoreHiddenFiles, false, "*.json"))
                if (! file.getFileName().startsWithChar ('.'))
                    files.push_back (file);
        return files;
    }

    // The file a save of storedName goes to: a file of the same preset name when one of its
    // numbered names holds it, else the first free one. Never a file of another preset, nor
    // anything that is not a preset we read.
    std::optional<juce::File> fileToSave (const juce::File& folder, const juce::String& storedName)
    {
        const auto listed = storedName.trim();
        std::optional<juce::File> firstFree;

        for (int number = 1; number <= maxPresetFileNumber; ++number)
        {
            const auto file = presetFileFor (folder, storedName, number);
            if (! file.exists() && ! file.isSymbolicLink())
            {
                if (! firstFree)
                    firstFree = file;
                continue;
            }
            if (const auto entry = readPresetFile (file); entry && entry->name == listed)
                return file;
        }
        return firstFree;
    }

    // Written through a temporary file that is flushed to disk before the rename, so a crash
    // leaves either the old file or the new one, whole.
    bool replaceFileWithText (const juce::File& file, const juce::String& text)
    {
        juce::TemporaryFile temp (file, juce::TemporaryFile::useHiddenFile);
        {
            juce::FileOutputStream out (temp.getFile());
            if (! out.openedOk())
                return false;
            if (! out.write (text.toRawUTF8(), text.getNumBytesAsUTF8()))
                return false;
            out.flush();   // fsync on POSIX, FlushFileBuffers on Windows
            if (out.getStatus().failed())
                return false;
        }
        return temp.overwriteTargetFileWithTemporary();
    }
}

juce::File defaultPresetsFolder()
{
    const auto appData = platform::userAppDataFolder();
    if (appData.empty())
        return {};
    return juce::File (juce::String::fromUTF8 (appData.c_str()))
             .getChildFile (companyName).getChildFile (productName).getChildFile ("Presets");
}

bool parseTwelveCents (const juce::var& value, double (&out)[12])
{
    const auto* array = value.getArray();
    if (array == nullptr || array->size() != 12)
        return false;

    for (int i = 0; i < 12; ++i)
    {
        const auto& v = array->getReference (i);
        if (! isUsableCent (v))
            return false;
        out[i] = static_cast<double> (v);
    }
    return true;
}

bool presetNameLess (const PresetEntry& a, const PresetEntry& b)
{
    return a.name.compareNatural (b.name, false) < 0;
}

juce::String storedPresetName (const juce::String& name)
{
    return name.trim().substring (0, presetNameLength);
}

juce::String presetFileBaseName (const juce::String& storedName)
{
    // A leading dot would hide the file, and the list shows visible files only.
    auto base = juce::File::createLegalFileName (storedName).trimCharactersAtStart (". ").trim();
    return base.isEmpty() ? juce::String ("Preset") : base;
}

juce::File presetFileFor (const juce::File& folder, const juce::String& storedName, int number)
{
    auto name = presetFileBaseName (storedName);
    if (number > 1)
        name << " (" << number << ")";

    // Joined by hand: getChildFile reads a name that starts with "~" as a home folder ("~abc")
    // and one that starts with dots as a way up, and would leave the folder.
    return juce::File (juce::File::addTrailingSeparator (folder.getFullPathName()) + name + ".json");
}

juce::String presetFileText (const PresetEntry& preset)
{
    const juce::String nl ("\r\n");
    juce::String text;
    text << "{" << nl
         << "  \"type\": " << jsonQuoted (presetFileType) << "," << nl
         << "  \"v\": 1," << nl
         << "  \"name\": " << jsonQuoted (preset.name) << "," << nl
         << "  \"base\": " << jsonQuoted (preset.base) << "," << nl
         << "  \"family\": " << jsonQuoted (preset.family) << "," << nl
         << "  \"karar\": " << juce::String (preset.karar) << "," << nl
         << "  \"cents\": [" << nl;

    for (int k = 0; k < 12; ++k)
        text << "    " << jsonNumber (preset.cents[k]) << (k < 11 ? "," : "") << nl;

    return text << "  ]" << nl << "}" << nl;
}

std::optional<PresetEntry> parsePresetText (const juce::String& text, const juce::String& fileName)
{
    const auto json = parseJsonBounded (text);
    if (! json.isObject() || json.getProperty ("type", {}).toString() != presetFileType)
        return std::nullopt;

    PresetEntry entry;
    double cents[12] {};
    if (! parseTwelveCents (json.getProperty ("cents", {}), cents))
        return std::nullopt;

    const auto karar = kararOf (json.getProperty ("karar", {}));
    if (! karar)
        return std::nullopt;

    std::copy (std::begin (cents), std::end (cents), std::begin (entry.cents));
    entry.karar = *karar;
    entry.name = storedPresetName (stringOf (json.getProperty ("name", {})));
    if (entry.name.isEmpty())
        entry.name = fileName;
    entry.base = stringOf (json.getProperty ("base", {})).substring (0, presetNameLength);
    entry.family = familyOf (stringOf (json.getProperty ("family", {})));
    return entry;
}

std::optional<PresetEntry> readPresetFile (const juce::File& file)
{
    juce::String text;
    if (readOutsideText (file, presetFileLimit, text) != TextRead::ok)
        return std::nullopt;

    auto entry = parsePresetText (text, file.getFileNameWithoutExtension());
    if (entry)
        entry->file = file;
    return entry;
}

std::vector<PresetEntry> listPresets (const juce::File& folder, const juce::String& emptyName,
                                      const juce::String& emptyBase)
{
    std::vector<PresetEntry> list;

    PresetEntry empty;
    empty.name = emptyName;
    empty.base = emptyBase;
    for (int k = 0; k < 12; ++k)
        empty.cents[k] = 100.0 * k;
    list.push_back (empty);

    for (const auto& file : visiblePresetFiles (folder))
        if (auto entry = readPresetFile (file))
            list.push_back (std::move (*entry));

    std::sort (list.begin() + 1, list.end(), presetNameLess);
    return list;
}

std::optional<juce::File> writePresetFile (const juce::File& folder, const PresetEntry& preset)
{
    PresetEntry stored = preset;
    stored.name = storedPresetName (preset.name);
    // The reader keeps 80 characters of the base; a longer one (a Scala description can be
    // huge) would only push the file past the size limit.
    stored.base = preset.base.substring (0, presetNameLength);

    if (stored.name.isEmpty()
         || ! std::all_of (std::begin (stored.cents), std::end (stored.cents),
                           [] (double c) { return isUsableCent (c); }))
        return std::nullopt;

    const auto target = fileToSave (folder, stored.name);
    if (! target || target->getParentDirectory() != folder)
        return std::nullopt;
    const auto file = *target;

    // Only what the list would load again is written, so a success always shows up there.
    const auto text = presetFileText (stored);
    if (text.getNumBytesAsUTF8() > presetFileLimit
         || ! parsePresetText (text, file.getFileNameWithoutExtension()))
        return std::nullopt;

    if (! folder.createDirectory())
        return std::nullopt;

    if (! replaceFileWithText (file, text) || ! readPresetFile (file))
        return std::nullopt;

    return file;
}

bool removePresetFile (const juce::File& file)
{
    if (file == juce::File() || (! file.exists() && ! file.isSymbolicLink()))
        return false;

    // Never deleted for good: when the bin cannot take it, the file stays and the caller
    // says so.
    return platform::moveToTrash (file.getFullPathName().toStdString());
}
