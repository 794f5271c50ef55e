// The synth window on a real display (each case under an Xvfb of its own).
#include "ProcessorFixture.h"
#include "SynthWindow.h"
#include "XTestServer.h"

#include <gtest/gtest.h>

using namespace proctest;

namespace
{
// Registered before the JUCE environment, and googletest sets environments up in the order they
// were registered, so this is in place before JUCE opens the display. Xlib's default handler ends
// the process on an X error.
struct XErrors : ::testing::Environment
{
    void SetUp() override { ignoreXErrors(); }
};

const auto* const xErrors = ::testing::AddGlobalTestEnvironment (new XErrors());
const auto* const env = ::testing::AddGlobalTestEnvironment (new JuceEnvironment());

TEST (SynthWindow, ShowsCopyZerosEditorAndSyncsEveryCopyWhenClosedByItsButton)
{
    auto p = makeProcessor();
    p->setVoices (3);
    ASSERT_TRUE (loadAndWait (*p));

    p->openSynthEditor();
    ASSERT_NE (p->synthWindow, nullptr);
    auto* window = p->synthWindow.get();
    EXPECT_EQ (window->getName(), TestPluginFormat::describe (TestInstrumentKind::stereo).name + " (master copy)");
    EXPECT_TRUE (window->isVisible());
    EXPECT_TRUE (window->isAlwaysOnTop());
    // The window shows the editor of copy 0 itself, so edits made in it change that copy alone
    // until the window closes.
    EXPECT_EQ (window->getContentComponent(), copyOf (*p, 0).getActiveEditor());

    p->openSynthEditor();
    EXPECT_EQ (p->synthWindow.get(), window) << "a second press only brings it to the front";

    // Changed on copy 0 only, so the others can get this value only through the sync on closing.
    copyOf (*p, 0).level = 0.9f;
    window->closeButtonPressed();
    EXPECT_NE (p->synthWindow, nullptr) << "deleted later, not inside its own button handling";
    ASSERT_TRUE (pumpUntil ([&] { return p->synthWindow == nullptr; }));

    EXPECT_EQ (p->status, "Sound copied to every copy");
    EXPECT_EQ (copyOf (*p, 0).getActiveEditor(), nullptr);
    for (int i = 1; i < 3; ++i)
        EXPECT_EQ (copyOf (*p, i).level, 0.9f) << i;
}

TEST (SynthWindow, NewSetClosesTheWindowWithoutSyncing)
{
    auto p = makeProcessor();
    p->setVoices (2);
    ASSERT_TRUE (loadAndWait (*p));
    // Set before opening, as the title is checked in the chosen language.
    p->turkish = true;
    p->openSynthEditor();
    ASSERT_NE (p->synthWindow, nullptr);
    EXPECT_EQ (p->synthWindow->getName(), TestPluginFormat::describe (TestInstrumentKind::stereo).name + " (ana kopya)");

    // The window holds the editor of a copy in the old set, so it has to be gone once the new set
    // is in.
    p->setVoices (3);
    ASSERT_TRUE (pumpUntil ([&] { return numCopies (*p) == 3; }));
    EXPECT_EQ (p->synthWindow, nullptr);
    EXPECT_FALSE (p->status.contains ("aktar"));
}

TEST (SynthWindow, ProcessorGoneBeforeTheCloseCallbackRuns)
{
    auto p = makeProcessor();
    ASSERT_TRUE (loadAndWait (*p));
    p->openSynthEditor();
    ASSERT_NE (p->synthWindow, nullptr);
    p->synthWindow->closeButtonPressed();
    // The close has been requested but not yet carried out. Pumping afterwards lets the pending
    // callback run without its processor, and the test passes if nothing crashes.
    p.reset();
    pumpFor (50);
}
}
