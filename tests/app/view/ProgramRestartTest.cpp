// The real program under a private Xvfb display and HOME: an edit made in the window is there
// again after the program quits and starts anew.

#include "ProgramHarness.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace
{
// Runs xdotool against the harness's display; real (XTest) input, as a user's.
bool xdotool (const ProgramHarness& h, const juce::String& args)
{
    const auto command = "DISPLAY=" + juce::String (h.display) + " xdotool " + args + " >/dev/null 2>&1";
    return std::system (command.toRawUTF8()) == 0;
}

juce::var savedState (const ProgramHarness& h)
{
    const auto file = h.folder.getChildFile ("home/.config/Varnoth Audio/Brisqualen.settings");
    const auto xml = juce::parseXML (file);

    if (xml == nullptr)
        return {};

    for (auto* value : xml->getChildWithTagNameIterator ("VALUE"))
        if (value->getStringAttribute ("name") == "uiState")
            return juce::JSON::parse (value->getStringAttribute ("val"));

    return {};
}

double savedOffset (const ProgramHarness& h, int key)
{
    const auto* offsets = savedState (h)["offsets"].getArray();
    return offsets != nullptr && offsets->size() == 128 ? (double) offsets->getReference (key) : -99999.0;
}

void quit (ProgramHarness& h, ChildProcess& app)
{
    auto q = h.start ({ "--quit" }, "quit.txt");
    EXPECT_EQ (q->wait (10000), 0);
    EXPECT_EQ (app.wait (10000), 0);
}
} // namespace

TEST (ProgramRestart, CentsTypedInTheWindowComeBackAtTheNextStart)
{
    ProgramHarness h;

    {
        auto app = h.start ({});
        const auto window = h.waitForWindow (true);
        ASSERT_NE (window, 0u);
        juce::Thread::sleep (800);           // "ready", the state answer, the first saves

        // The cents editor of the selected key (E4) at the window's initial 820 x 520.
        const auto id = juce::String ((juce::int64) window);
        ASSERT_TRUE (xdotool (h, "mousemove --window " + id + " 657 390 click 1"));
        juce::Thread::sleep (200);
        ASSERT_TRUE (xdotool (h, "key ctrl+a type 12.5"));
        ASSERT_TRUE (xdotool (h, "key Return"));
        juce::Thread::sleep (800);           // "saveState" goes out 300 ms after the edit
        EXPECT_TRUE (h.screenshot ("program-edited.png"));
        quit (h, *app);
    }

    ASSERT_DOUBLE_EQ (savedOffset (h, 64), 12.5) << "the edit was not saved";
    EXPECT_DOUBLE_EQ (savedOffset (h, 76), 12.5) << "All octaves is on by default";

    xdotool (h, "mousemove 5 5");            // no tooltip over the restored value
    {
        auto app = h.start ({});
        ASSERT_NE (h.waitForWindow (true), 0u);
        juce::Thread::sleep (1200);          // restored, shown, and saved again
        EXPECT_TRUE (h.screenshot ("program-restarted.png"));
        quit (h, *app);
    }

    // The restarted view wrote back what it restored, not the default tuning.
    EXPECT_DOUBLE_EQ (savedOffset (h, 64), 12.5);
    EXPECT_EQ ((int) savedState (h)["sel"], 64);
}
