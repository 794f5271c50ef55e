// Every name a user can type saves into the presets folder, under the file name the list
// finds again: names that look like home folders ("~abc"), ways up ("..") or other paths.

#include "TempHome.h"

#include "Presets.h"

namespace
{
    PresetEntry presetNamed (const juce::String& name)
    {
        PresetEntry p;
        p.name = name;
        p.base = "Rast";
        p.family = "tr";
        for (int k = 0; k < 12; ++k)
            p.cents[k] = 100.0 * k;
        return p;
    }

    // Everything under root, folders included.
    juce::StringArray everythingUnder (const juce::File& root)
    {
        juce::StringArray paths;
        for (const auto& f : root.findChildFiles (juce::File::findFilesAndDirectories, true, "*"))
            paths.add (f.getRelativePathFrom (root));
        paths.sort (false);
        return paths;
    }
}

class PresetFileNames : public TempHome {};

TEST_F (PresetFileNames, EveryNameSavesInsideThePresetsFolderAndListsAgain)
{
    const struct { const char* name; const char* file; } cases[] = {
        { "~abc",          "~abc.json" },          // was read as the home folder of a user "abc.json"
        { "~",             "~.json" },
        { "~/abc",         "~abc.json" },
        { "~root",         "~root.json" },         // a user that exists: was /root.json
        { "  ~lead  ",     "~lead.json" },
        { "~~ twice",      "~~ twice.json" },
        { "..",            "Preset.json" },     // a leading dot would hide the file
        { ".",             "Preset.json" },
        { "../up",         "up.json" },
        { "a/../../b",     "a....b.json" },
        { "$HOME",         "$HOME.json" },
        { "C:\\Windows",   "CWindows.json" },
        { "???",           "Preset.json" },     // nothing left: still a visible name
        { "A/B?",          "AB.json" },
        { "Hicaz ~ 2",     "Hicaz ~ 2.json" },
        { ".hidden",       "hidden.json" },
        { " . . x",        "x.json" },
    };

    const auto folder = defaultPresetsFolder();

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto written = writePresetFile (folder, presetNamed (juce::String::fromUTF8 (c.name)));
        ASSERT_TRUE (written);
        EXPECT_EQ (written->getParentDirectory(), folder);
        EXPECT_EQ (written->getFileName(), c.file);
        EXPECT_TRUE (written->existsAsFile());
        EXPECT_EQ (presetFileFor (folder, storedPresetName (c.name)), *written);

        const auto list = listPresets (folder, "Empty", "");
        const auto found = std::find_if (list.begin(), list.end(), [&] (const PresetEntry& e) { return e.file == *written; });
        ASSERT_NE (found, list.end());
        EXPECT_EQ (found->name, storedPresetName (c.name));

        ASSERT_TRUE (written->deleteFile());
    }

    // Nothing was written anywhere else, the presets folder itself aside.
    EXPECT_EQ (everythingUnder (home), juce::StringArray (".config", ".config/Varnoth Audio", ".config/Varnoth Audio/Brisqualen",
                                                          ".config/Varnoth Audio/Brisqualen/Presets"));
}
