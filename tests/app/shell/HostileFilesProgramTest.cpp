// The real program under Xvfb with a hostile presets folder or settings file: it neither
// crashes nor hangs, its window comes up, a good preset beside the bad ones still lists and
// can be applied, and no good file is altered; a damaged settings file is kept aside.

#include "ProgramHarness.h"

#include "Presets.h"
#include "SafeJson.h"
#include "SafeXml.h"
#include "SettingsFileRows.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sys/stat.h>

namespace
{
bool xdotool (const ProgramHarness& h, const juce::String& args)
{
    const auto command = "DISPLAY=" + juce::String (h.display) + " xdotool " + args + " >/dev/null 2>&1";
    return std::system (command.toRawUTF8()) == 0;
}

std::string repeated (const std::string& piece, int count)
{
    std::string out;
    out.reserve (piece.size() * (size_t) count);
    for (int i = 0; i < count; ++i)
        out += piece;
    return out;
}

const std::string fifoMark = "<fifo>";   // a file's bytes that stand for a FIFO

// A saved state whose Scala source shows the My-presets tab at the start, so the list is
// read before the window first paints.
const std::string sclState = "{\"v\":1,\"src\":{\"type\":\"scl\",\"name\":\"Start\",\"degrees\":[100,200,300,400,500,600,"
                             "700,800,900,1000,1100,1200]},\"tonic\":0,\"sel\":64,\"oct\":4,\"all\":true,\"lang\":\"en\"}";

std::string settingsWith (const std::string& uiState)
{
    const auto escaped = juce::String (uiState).replace ("&", "&amp;").replace ("\"", "&quot;").replace ("<", "&lt;");
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n\n<PROPERTIES>\n  <VALUE name=\"outputMode\" val=\"mpe\"/>\n"
           "  <VALUE name=\"uiState\" val=\"" + escaped.toStdString() + "\"/>\n</PROPERTIES>\n";
}

struct HostileCase
{
    const char* name;
    std::vector<std::pair<std::string, std::string>> presets;   // beside Good.json
    std::string settings;                                       // empty: no settings file
    bool settingsDamaged;
};

void PrintTo (const HostileCase& c, std::ostream* os) { *os << c.name; }

constexpr char garbage[] = "\x7f" "ELF\x02\x01<PROPERTIES \x00\xff garbage";

const std::string deepAfterMinus = "[-\"," + std::string (65000, '[');   // 65,004 bytes

std::vector<HostileCase> hostileCases()
{
    std::vector<HostileCase> cases {
        { "deep preset beside a saved state", { { "Deep.json", deepAfterMinus } }, settingsWith (sclState), false },
        { "deep preset at the first switch to the tab", { { "Deep.json", deepAfterMinus } }, "", false },
        { "nines, oversized, FIFO and nested presets",
          { { "Nines.json", "{\"type\": \"varnoth-drem-preset\", \"karar\": 0, \"cents\": [" + std::string (5000, '9')
                            + ",100,200,300,400,500,600,700,800,900,1000,1100]}" },
            { "Big.json", "{\"type\": \"varnoth-drem-preset\"," + std::string (70000, ' ') + "}" },
            { "x.json", fifoMark },
            { "Nested.json", repeated ("{\"a\":[", 10000) } },
          settingsWith (sclState), false },
        { "deeply nested settings", {}, "<?xml version=\"1.0\"?>\n<PROPERTIES>" + repeated ("<a>", 100000) + repeated ("</a>", 100000)
                                        + "</PROPERTIES>\n", true },
        { "settings FIFO", {}, fifoMark, true },
        { "garbage settings", {}, std::string (garbage, sizeof (garbage) - 1), true },
        { "deep view state", {}, settingsWith (std::string (100000, '[')), false },
        { "deep view state after a minus", {}, settingsWith (deepAfterMinus), false },
    };
    // The settings files JUCE's own reader got wrong.
    for (const auto& row : settingsFileRows())
        cases.push_back ({ row.what, {}, row.bytes, ! row.readable });
    return cases;
}

class HostileFilesProgram : public ::testing::TestWithParam<HostileCase>
{
protected:
    juce::File config() const { return h.folder.getChildFile ("home/.config/Varnoth Audio"); }
    juce::File presets() const { return config().getChildFile ("Brisqualen/Presets"); }
    juce::File settingsFile() const { return config().getChildFile ("Brisqualen.settings"); }

    static void place (const juce::File& f, const std::string& bytes)
    {
        ASSERT_TRUE (f.getParentDirectory().createDirectory());
        if (bytes == fifoMark)
            ASSERT_EQ (mkfifo (f.getFullPathName().toRawUTF8(), 0600), 0);
        else
            ASSERT_TRUE (f.replaceWithData (bytes.data(), bytes.size()));
    }

    static bool holds (const juce::File& f, const std::string& bytes)
    {
        struct stat st {};
        if (bytes == fifoMark)
            return lstat (f.getFullPathName().toRawUTF8(), &st) == 0 && S_ISFIFO (st.st_mode);
        juce::MemoryBlock data;
        return f.loadFileAsData (data) && std::string (static_cast<const char*> (data.getData()), data.getSize()) == bytes;
    }

    juce::var savedState() const
    {
        const auto xml = readXmlFileBounded (settingsFile(), 1 << 20);
        if (xml == nullptr || ! xml->hasTagName ("PROPERTIES"))
            return {};
        for (auto* value : xml->getChildWithTagNameIterator ("VALUE"))
            if (value->getStringAttribute ("name") == "uiState")
                return parseJsonBounded (value->getStringAttribute ("val"));
        return {};
    }

    juce::String savedValue (const char* key) const
    {
        if (const auto xml = readXmlFileBounded (settingsFile(), 1 << 20))
            for (auto* value : xml->getChildWithTagNameIterator ("VALUE"))
                if (value->getStringAttribute ("name") == key)
                    return value->getStringAttribute ("val");
        return {};
    }

    ProgramHarness h;
};
} // namespace

TEST_P (HostileFilesProgram, StartsShowsTheGoodPresetAndKeepsTheGoodData)
{
    const auto& c = GetParam();

    PresetEntry good;
    good.name = "Good";
    good.base = "Rast";
    good.family = "tr";
    good.karar = 2;
    for (int k = 0; k < 12; ++k)
        good.cents[k] = 100.0 * k + (k == 4 ? -15.0 : 0.0);
    const auto goodFile = writePresetFile (presets(), good);
    ASSERT_TRUE (goodFile);
    juce::MemoryBlock goodBytes;
    ASSERT_TRUE (goodFile->loadFileAsData (goodBytes));

    for (const auto& [name, bytes] : c.presets)
        place (presets().getChildFile (name), bytes);
    if (! c.settings.empty())
        place (settingsFile(), c.settings);

    auto app = h.start ({});
    const auto window = h.waitForWindow (true);
    ASSERT_NE (window, 0u) << "no window";
    juce::Thread::sleep (1000);
    ASSERT_TRUE (app->running()) << "ended after its window came up";

    // The My-presets tab, then the Good card, at the window's initial 820 x 520: the second
    // card after Empty, or the third when the restored Scala source has a card of its own.
    const auto id = juce::String ((juce::int64) window);
    ASSERT_TRUE (xdotool (h, "mousemove --window " + id + " 250 66 click 1"));
    juce::Thread::sleep (400);
    const int goodCard = c.settings == settingsWith (sclState) ? 2 : 1;
    ASSERT_TRUE (xdotool (h, "mousemove --window " + id + " " + juce::String (80 + 144 * goodCard) + " 118 click 1"));
    juce::Thread::sleep (900);            // "saveState" 300 ms after the click
    EXPECT_TRUE (h.screenshot (("hostile-" + juce::String (c.name).replace (" ", "-").replace (",", "") + ".png").toStdString()));
    ASSERT_TRUE (app->running());

    auto quit = h.start ({ "--quit" }, "quit.txt");
    EXPECT_EQ (quit->wait (10000), 0);
    EXPECT_EQ (app->wait (10000), 0) << "no clean exit";

    // The good preset was listed and applied; no preset file was touched.
    const auto state = savedState();
    EXPECT_EQ (state["src"]["type"].toString(), "preset");
    EXPECT_EQ (state["src"]["name"].toString(), "Good");
    EXPECT_EQ ((int) state["tonic"], 2);
    juce::MemoryBlock after;
    ASSERT_TRUE (goodFile->loadFileAsData (after));
    EXPECT_EQ (after, goodBytes);
    for (const auto& [name, bytes] : c.presets)
        EXPECT_TRUE (holds (presets().getChildFile (name), bytes)) << name;

    // A damaged settings file is kept aside as it was; a valid one keeps its other values.
    const auto aside = settingsFile().getSiblingFile ("Brisqualen.settings.damaged");
    if (c.settingsDamaged)
    {
        EXPECT_TRUE (holds (aside, c.settings));
    }
    else
    {
        EXPECT_FALSE (aside.exists());
        if (! c.settings.empty())
        {
            EXPECT_EQ (savedValue ("outputMode"), "mpe");
        }
    }
}

INSTANTIATE_TEST_SUITE_P (Cases, HostileFilesProgram, ::testing::ValuesIn (hostileCases()),
    [] (const auto& row) { return juce::String (row.param.name).retainCharacters ("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ").toStdString(); });
