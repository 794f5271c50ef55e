// The real program's Scala file work through its dialogs (JUCE's own, as no desktop dialog
// tool is installed): a scale whose description is 200,000 × "ş" loads, and the settings it
// leaves read back at the next start with the language, mode and scale kept; the export
// proposes a folder that exists, the documents folder or else the home folder.

#include "ProgramHarness.h"

#include "SafeJson.h"
#include "SafeXml.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace
{
bool xdotool (const ProgramHarness& h, const juce::String& args)
{
    const auto command = "DISPLAY=" + juce::String (h.display) + " xdotool " + args + " >/dev/null 2>&1";
    return std::system (command.toRawUTF8()) == 0;
}

juce::File settingsOf (const ProgramHarness& h)
{
    return h.folder.getChildFile ("home/.config/Varnoth Audio/Brisqualen.settings");
}

juce::String valueIn (const juce::File& settings, const char* key)
{
    if (const auto xml = readXmlFileBounded (settings, 1 << 20))
        for (auto* value : xml->getChildWithTagNameIterator ("VALUE"))
            if (value->getStringAttribute ("name") == key)
                return value->getStringAttribute ("val");
    return {};
}

const std::string startSettings = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n\n<PROPERTIES>\n"
                                  "  <VALUE name=\"outputMode\" val=\"mpe\"/>\n"
                                  "  <VALUE name=\"uiState\" val=\"{&quot;v&quot;: 1, &quot;lang&quot;: &quot;tr&quot;}\"/>\n"
                                  "</PROPERTIES>\n";

// Starts the program, waits for its window and a dialog, and ends it with "--quit".
class ProgramWithDialogs : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const auto settings = settingsOf (h);
        ASSERT_TRUE (settings.getParentDirectory().createDirectory());
        ASSERT_TRUE (settings.replaceWithText (startSettings));
    }

    Window startAndWait()
    {
        app = h.start ({});
        const auto window = h.waitForWindow (true, 15000);
        juce::Thread::sleep (700);
        return window;
    }

    void quit()
    {
        auto q = h.start ({ "--quit" }, "quit.txt");
        EXPECT_EQ (q->wait (10000), 0);
        EXPECT_EQ (app->wait (10000), 0) << "no clean exit";
    }

    // Clicks a header button at the window's initial 820 x 520, types into the file name box
    // of the dialog that opens (centred on the 1280 x 800 screen) and confirms with Return.
    // A typed path makes the open dialog go to its folder and select the file, which its
    // Open button then takes.
    void useDialog (Window window, int buttonX, const juce::String& typed, const std::string& shot)
    {
        const auto id = juce::String ((juce::int64) window);
        ASSERT_TRUE (xdotool (h, "mousemove --window " + id + " " + juce::String (buttonX) + " 66 click 1"));
        juce::Thread::sleep (1500);
        if (typed.isNotEmpty())
        {
            ASSERT_TRUE (xdotool (h, "mousemove 650 587 click 1"));
            ASSERT_TRUE (xdotool (h, "key ctrl+a"));
            ASSERT_TRUE (xdotool (h, "type --delay 2 '" + typed + "'"));
        }
        EXPECT_TRUE (h.screenshot (shot));
        ASSERT_TRUE (xdotool (h, "key Return"));
        juce::Thread::sleep (600);
        if (typed.isNotEmpty())
        {
            ASSERT_TRUE (xdotool (h, "mousemove 883 626 click 1"));
            juce::Thread::sleep (600);
        }
    }

    ProgramHarness h;
    std::unique_ptr<ChildProcess> app;
};
} // namespace

TEST_F (ProgramWithDialogs, AScaleWithAHugeDescriptionLeavesSettingsTheNextStartReads)
{
    const auto scl = h.folder.getChildFile ("long.scl");
    const auto description = juce::String::repeatedString (juce::String::fromUTF8 ("\xc5\x9f"), 200000);
    ASSERT_TRUE (scl.replaceWithText ("! long.scl\n" + description + "\n 3\n!\n 400.0\n 700.0\n 2/1\n", false, false, "\n"));

    const auto window = startAndWait();
    ASSERT_NE (window, 0u);
    useDialog (window, 612, scl.getFullPathName(), "scl-load-dialog.png");
    EXPECT_TRUE (h.screenshot ("scl-loaded.png"));
    quit();

    // Written as UTF-8 with the name cut as preset names are: small, and read back.
    const auto settings = settingsOf (h);
    EXPECT_LT (settings.getSize(), 65536);
    const auto state = parseJsonBounded (valueIn (settings, "uiState"));
    EXPECT_EQ (state["src"]["type"].toString(), "scl");
    EXPECT_EQ (state["src"]["name"].toString(), description.substring (0, 80));
    EXPECT_EQ (state["lang"].toString(), "tr");

    // The next start reads it: nothing is moved aside, language, mode and scale stay.
    ASSERT_NE (startAndWait(), 0u);
    quit();
    EXPECT_FALSE (settings.getSiblingFile ("Brisqualen.settings.damaged").exists());
    EXPECT_EQ (valueIn (settings, "outputMode"), "mpe");
    const auto again = parseJsonBounded (valueIn (settings, "uiState"));
    EXPECT_EQ (again["lang"].toString(), "tr");
    EXPECT_EQ (again["src"]["type"].toString(), "scl");
    EXPECT_EQ (again["src"]["degrees"].size(), 3);
}

TEST_F (ProgramWithDialogs, ExportProposesTheHomeFolderWithoutDocumentsAndDocumentsWhenItExists)
{
    const auto home = h.folder.getChildFile ("home");
    const juce::String name = juce::String::fromUTF8 ("Rast C (53 drem \xc2\xb7 AEU).scl");   // the Turkish tuning name

    auto window = startAndWait();
    ASSERT_NE (window, 0u);
    useDialog (window, 686, {}, "scl-export-home.png");   // Return saves under the proposed name
    quit();
    EXPECT_TRUE (home.getChildFile (name).existsAsFile())
        << home.findChildFiles (juce::File::findFiles, false).size() << " files in home";

    ASSERT_TRUE (home.getChildFile ("Documents").createDirectory());
    window = startAndWait();
    ASSERT_NE (window, 0u);
    useDialog (window, 686, {}, "scl-export-documents.png");
    quit();
    EXPECT_TRUE (home.getChildFile ("Documents").getChildFile (name).existsAsFile());
}
