// The real program under Xvfb saving, listing and deleting presets through its window: a save
// never replaces another preset's file, only visible files are listed (a save killed before
// its rename leaves a hidden one), fields of the wrong type count as missing, and a preset
// the bin cannot take stays where it is.

#include "ProgramFiles.h"

#include "Presets.h"

#include <gtest/gtest.h>

using namespace program_files;

namespace
{
std::string presetText (const char* name, int karar, double shift = 0.0)
{
    PresetEntry p;
    p.name = juce::String::fromUTF8 (name);
    p.base = "Rast";
    p.family = "tr";
    p.karar = karar;
    for (int k = 0; k < 12; ++k)
        p.cents[k] = 100.0 * k + shift;
    return presetFileText (p).toStdString();
}

const std::string twelve = "[0, 100, 200, 300, 400, 500, 600, 700, 800, 900, 1000, 1100]";

using Files = std::vector<std::pair<std::string, std::string>>;

/** Places the files, starts the program and opens the My-presets tab. */
struct Started
{
    Started (ProgramHarness& h, const Files& files)
    {
        for (const auto& [name, bytes] : files)
            place (presets (h).getChildFile (name), bytes);
        app = h.start ({});
        window = h.waitForWindow (true);
        if (window == 0)
            return;
        juce::Thread::sleep (1000);
        clickAt (h, window, tabMineX, tabY);
        juce::Thread::sleep (400);
    }
    std::unique_ptr<ChildProcess> app;
    Window window = 0;
};

juce::String pictureName (const char* prefix, const char* name)
{
    return juce::String (prefix) + juce::String (name).retainCharacters ("abcdefghijklmnopqrstuvwxyz ").replace (" ", "-") + ".png";
}

//==============================================================================
struct SaveCase
{
    const char* name;
    Files before;            // in the presets folder at the start
    const char* typed;       // into the preset-name editor, then Return
    const char* savedFile;   // where the save must land
};

void PrintTo (const SaveCase& c, std::ostream* os) { *os << c.name; }

const SaveCase saveCases[] = {
    { "a colliding name takes a free file", { { "Rast mine.json", presetText ("Rast: mine", 2, 7.0) } }, "Rast mine", "Rast mine (2).json" },
    { "the other way round", { { "Rast mine.json", presetText ("Rast mine", 2, 7.0) } }, "Rast: mine", "Rast mine (2).json" },
    { "a file that is no preset is kept", { { "Rast mine.json", "{ not a preset" } }, "Rast mine", "Rast mine (2).json" },
    { "the same name replaces its file", { { "Rast mine.json", presetText ("Rast mine", 2, 7.0) } }, "Rast mine", "Rast mine.json" },
    { "a name of removed characters only is visible", {}, "???", "Preset.json" },
    { "a leftover temporary file is left alone",
      { { ".Rast mine_temp5a5a5a5a.json", presetText ("Rast mine", 5) } }, "Rast mine", "Rast mine.json" },
};

class PresetSaveProgram : public ::testing::TestWithParam<SaveCase>
{
protected:
    ProgramHarness h;
};
} // namespace

TEST_P (PresetSaveProgram, SavesWithoutReplacingAnotherPreset)
{
    const auto& c = GetParam();
    Started s (h, c.before);
    ASSERT_NE (s.window, 0u) << "no window";

    ASSERT_TRUE (clickAt (h, s.window, savePresetX, tabY));
    juce::Thread::sleep (300);
    const auto id = juce::String ((juce::int64) s.window);
    ASSERT_TRUE (xdotool (h, "key --window " + id + " ctrl+a"));
    ASSERT_TRUE (xdotool (h, "type --window " + id + " '" + juce::String (c.typed) + "'"));
    ASSERT_TRUE (xdotool (h, "key --window " + id + " Return"));
    juce::Thread::sleep (900);   // "saveState" 300 ms after the save
    EXPECT_TRUE (h.screenshot (pictureName ("preset-save-", c.name).toStdString()));
    ASSERT_TRUE (quit (h, *s.app)) << "no clean exit";

    // The save landed where it must, under the typed name, and is the tuning source now.
    const auto saved = presets (h).getChildFile (c.savedFile);
    const auto entry = readPresetFile (saved);
    ASSERT_TRUE (entry) << c.savedFile;
    EXPECT_EQ (entry->name, juce::String (c.typed));
    EXPECT_EQ (entry->karar, 0);
    const auto state = savedState (h);
    EXPECT_EQ (state["src"]["type"].toString(), "preset");
    EXPECT_EQ (state["src"]["file"].toString(), saved.getFullPathName());

    // Every other file is as it was, and no file but the saved one was added.
    int others = 0;
    for (const auto& [name, bytes] : c.before)
        if (name != c.savedFile)
        {
            ++others;
            EXPECT_EQ (bytesOf (presets (h).getChildFile (name)), bytes) << name;
        }
    EXPECT_EQ (presets (h).findChildFiles (juce::File::findFilesAndDirectories, false, "*").size(), others + 1);
}

INSTANTIATE_TEST_SUITE_P (Cases, PresetSaveProgram, ::testing::ValuesIn (saveCases),
    [] (const auto& row) { return juce::String (row.param.name).retainCharacters ("abcdefghijklmnopqrstuvwxyz").toStdString(); });

//==============================================================================
namespace
{
struct ListCase
{
    const char* name;
    Files files;
    int card;                 // clicked after the tab opened
    const char* sourceType;   // of the saved state afterwards: "makam" when no card is there
    const char* sourceName;
    int tonic;
};

void PrintTo (const ListCase& c, std::ostream* os) { *os << c.name; }

const ListCase listCases[] = {
    // A save killed before its rename leaves a whole preset in a hidden temporary file; a
    // name of removed characters only once saved as the hidden ".json". Neither is listed:
    // no second card exists to click.
    { "hidden files are not listed",
      { { "Rast mine.json", presetText ("Rast mine", 2) }, { ".Rast mine_temp1a2b3c4d.json", presetText ("Rast mine", 7) },
        { ".json", presetText ("???", 9) } },
      2, "makam", "", 0 },
    { "the visible one is",
      { { "Rast mine.json", presetText ("Rast mine", 2) }, { ".Rast mine_temp1a2b3c4d.json", presetText ("Rast mine", 7) } },
      1, "preset", "Rast mine", 2 },
    // Of the wrong type: missing. The card shows the file name and no base ("Object 0x...",
    // "[Array]" before).
    { "an object name and an array base",
      { { "Odd.json", "{\"type\": \"varnoth-drem-preset\", \"name\": {\"a\": 1}, \"base\": [1, 2], \"karar\": 3, \"cents\": " + twelve + "}" } },
      1, "preset", "Odd", 3 },
    { "an array name and an object family",
      { { "Arr.json", "{\"type\": \"varnoth-drem-preset\", \"name\": [\"x\"], \"base\": {}, \"family\": {\"ar\": 1}, \"karar\": 4, \"cents\": " + twelve + "}" } },
      1, "preset", "Arr", 4 },
};

class PresetListProgram : public ::testing::TestWithParam<ListCase>
{
protected:
    ProgramHarness h;
};
} // namespace

TEST_P (PresetListProgram, ListsWhatItReadsAsItShouldRead)
{
    const auto& c = GetParam();
    Started s (h, c.files);
    ASSERT_NE (s.window, 0u) << "no window";
    EXPECT_TRUE (h.screenshot (pictureName ("preset-list-", c.name).toStdString()));
    ASSERT_TRUE (clickAt (h, s.window, cardX (c.card), cardY));
    juce::Thread::sleep (900);
    ASSERT_TRUE (quit (h, *s.app)) << "no clean exit";

    const auto state = savedState (h);
    EXPECT_EQ (state["src"]["type"].toString(), c.sourceType);
    if (juce::String (c.sourceType) == "preset")
    {
        EXPECT_EQ (state["src"]["name"].toString(), c.sourceName);
        EXPECT_EQ (state["src"]["family"].toString(), "tr");
    }
    EXPECT_EQ ((int) state["tonic"], c.tonic);
    for (const auto& [name, bytes] : c.files)
        EXPECT_EQ (bytesOf (presets (h).getChildFile (name)), bytes) << name;
}

INSTANTIATE_TEST_SUITE_P (Cases, PresetListProgram, ::testing::ValuesIn (listCases),
    [] (const auto& row) { return juce::String (row.param.name).retainCharacters ("abcdefghijklmnopqrstuvwxyz").toStdString(); });

//==============================================================================
TEST (PresetDeleteProgram, KeepsThePresetWhenTheBinCannotTakeIt)
{
    ProgramHarness h;
    const auto trash = h.folder.getChildFile ("home/.local/share/Trash");
    place (trash, "a file where the bin should be");
    const auto bytes = presetText ("Kept", 2);
    Started s (h, { { "Kept.json", bytes } });
    ASSERT_NE (s.window, 0u) << "no window";

    ASSERT_TRUE (xdotool (h, "mousemove --window " + juce::String ((juce::int64) s.window) + " " + juce::String (cardX (1)) + " " + juce::String (cardY)));
    juce::Thread::sleep (300);
    ASSERT_TRUE (clickAt (h, s.window, crossX (1), crossY));
    juce::Thread::sleep (500);
    EXPECT_TRUE (h.screenshot ("preset-delete-kept.png"));   // the toast: could not move it to the bin
    ASSERT_TRUE (quit (h, *s.app)) << "no clean exit";

    EXPECT_EQ (bytesOf (h.folder.getChildFile ("home/.config/Varnoth Audio/Brisqualen/Presets/Kept.json")), bytes);
    EXPECT_TRUE (trash.existsAsFile());

    // With a bin, the same click moves it there.
    ASSERT_TRUE (trash.deleteFile());
    Started again (h, {});
    ASSERT_NE (again.window, 0u);
    ASSERT_TRUE (clickAt (h, again.window, crossX (1), crossY));
    juce::Thread::sleep (500);
    EXPECT_TRUE (h.screenshot ("preset-delete-binned.png"));
    ASSERT_TRUE (quit (h, *again.app));
    EXPECT_FALSE (presets (h).getChildFile ("Kept.json").exists());
    EXPECT_EQ (bytesOf (trash.getChildFile ("files/Kept.json")), bytes);
}
