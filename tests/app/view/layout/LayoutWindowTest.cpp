// The view in a real, resizable window on a private Xvfb server, driven from outside with
// xdotool as a user would: resized to both limits, a card clicked, keys pressed, the menu
// opened; and two pointers on the keyboard at once through the window's own peer. Each case
// leaves screenshots in BRISQUALEN_SCREENSHOT_DIR (default: the build folder's screenshots/).

#include "ViewFixture.h"
#include "XTestServer.h"

#include <gtest/gtest.h>

namespace
{
bool pumpUntil (const std::function<bool()>& done, double ms)
{
    const auto end = juce::Time::getMillisecondCounterHiRes() + ms;
    while (! done() && juce::Time::getMillisecondCounterHiRes() < end)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
    return done();
}

// Runs xdotool with the arguments while the message loop keeps going.
bool xdotool (const juce::StringArray& args)
{
    juce::StringArray command { "xdotool" };
    command.addArray (args);
    juce::ChildProcess p;
    if (! p.start (command, 0))
        return false;
    pumpUntil ([&p] { return ! p.isRunning(); }, 10000);
    return p.getExitCode() == 0;
}

// The main window's shape: resizable within the program's limits, the view as its content.
class TestWindow : public juce::DocumentWindow
{
public:
    explicit TestWindow (DremView* view)
        : juce::DocumentWindow ("Brisqualen", juce::Colours::black, juce::DocumentWindow::allButtons)
    {
        setUsingNativeTitleBar (true);
        setContentNonOwned (view, true);
        setResizable (true, false);
        setResizeLimits (760, 500, 1600, 1100);
        setTopLeftPosition (0, 0);
    }

    void closeButtonPressed() override {}
};
}

class LayoutWindow : public LayoutViewTest
{
protected:
    static void SetUpTestSuite()
    {
        ASSERT_TRUE (startXTestServer ("1700x1200x24")) << "no X server";
        ignoreXErrors();
        LayoutViewTest::SetUpTestSuite();
    }

    void SetUp() override
    {
        LayoutViewTest::SetUp();
        probe->animNow = [] { return juce::Time::getMillisecondCounterHiRes() * 0.001; };
        window = std::make_unique<TestWindow> (view.get());
        window->setVisible (true);
        window->toFront (true);
        ASSERT_TRUE (pumpUntil ([this] { return view->isShowing() && window->getPeer() != nullptr; }, 3000));
        pumpFor (300);
        windowId = juce::String ((juce::uint64) (juce::pointer_sized_uint) window->getPeer()->getNativeHandle());
    }

    void TearDown() override
    {
        juce::PopupMenu::dismissAllActiveMenus();
        pumpFor (50);
        window.reset();
        LayoutViewTest::TearDown();
    }

    /** A point of the view on the screen, as xdotool wants it. */
    juce::StringArray screen (juce::Point<float> p) const
    {
        const auto g = view->localPointToGlobal (p).roundToInt();
        return { juce::String (g.x), juce::String (g.y) };
    }

    bool clickAt (juce::Point<float> p)
    {
        auto args = juce::StringArray { "mousemove" };
        args.addArray (screen (p));
        return xdotool (args) && (pumpFor (60), true) && xdotool ({ "click", "1" });
    }

    bool resizeTo (int w, int h)
    {
        return xdotool ({ "windowsize", windowId, juce::String (w), juce::String (h) })
            && pumpUntil ([=] { return view->getWidth() == w && view->getHeight() == h; }, 3000);
    }

    std::unique_ptr<TestWindow> window;
    juce::String windowId;
};

TEST_F (LayoutWindow, ResizedToBothLimitsByTheWindowSystem)
{
    ASSERT_EQ (view->getBounds(), juce::Rectangle<int> (0, 0, 820, 520));
    screenshot ("layout-default-820x520");

    for (auto [w, h] : { std::pair { 760, 500 }, { 1600, 1100 } })
    {
        ASSERT_TRUE (resizeTo (w, h)) << w << "x" << h << " got " << view->getWidth() << "x" << view->getHeight();
        pumpFor (200);

        const auto expected = computeViewLayout (w, h, layoutTexts ("en"), glyphTextWidth);
        EXPECT_EQ (view->getLayout().footerArea, expected.footerArea);
        EXPECT_EQ (view->getLayout().notePanel, expected.notePanel);
        EXPECT_EQ (view->getLayout().keyboardArea, expected.keyboardArea);
        EXPECT_EQ (probe->backgroundCache.getBounds(), juce::Rectangle<int> (0, 0, w, h));

        juce::Component* input = nullptr;
        for (auto* c : view->getChildren())
            if (dynamic_cast<juce::ComboBox*> (c) != nullptr)
                input = c;
        ASSERT_NE (input, nullptr);
        EXPECT_EQ (input->getBounds(), expected.inputBoxBounds);

        screenshot ("layout-" + juce::String (w) + "x" + juce::String (h));

        // A toast for a long preset name, once faded in: above the children, clear of them.
        view->setStatus (uiText ("en", "presetSaved", juce::String::fromUTF8 ("H\xc3\xbcseyni a\xc5\x9firan, from my teacher\xe2\x80\x99s notebook")), false);
        ASSERT_TRUE (pumpUntil ([this] { return probe->anim.animClock - probe->statusTime > 0.4; }, 3000));
        const auto s = view->paintState();
        for (const auto& control : s.controls)
            EXPECT_FALSE (toastRestBounds (s).intersects (control.toFloat())) << control.toString();
        screenshot ("layout-" + juce::String (w) + "x" + juce::String (h) + "-long-toast");
        view->setStatus ({}, false);
    }
}

TEST_F (LayoutWindow, ACardClickedKeysPressedAndTheMenuOpened)
{
    // A card: Hicaz on the Turkish tab.
    ASSERT_TRUE (clickAt (view->cardRect (2).getCentre()));
    ASSERT_TRUE (pumpUntil ([this] { return view->getTuning().source.makamIndex == 2; }, 2000));
    EXPECT_EQ (view->getTuning().karar, 2);
    EXPECT_TRUE (view->hasKeyboardFocus (false)) << "a click gives the view the focus";
    screenshot ("layout-card-clicked");

    // Keys, typed through the X server into the focused view.
    const int sel = view->getTuning().selectedNote, octave = view->getTuning().octave;
    const double cents = view->getTuning().keyOffsets[(size_t) sel + 1];
    ASSERT_TRUE (xdotool ({ "key", "Right" }));
    ASSERT_TRUE (pumpUntil ([&] { return view->getTuning().selectedNote == sel + 1; }, 2000));
    ASSERT_TRUE (xdotool ({ "key", "Up" }));
    ASSERT_TRUE (pumpUntil ([&] { return view->getTuning().keyOffsets[(size_t) sel + 1] != cents; }, 2000));
    EXPECT_NEAR (view->getTuning().keyOffsets[(size_t) sel + 1], cents + 1200.0 / 53.0, 1e-9);
    ASSERT_TRUE (xdotool ({ "key", "Prior" }));   // Page Up
    ASSERT_TRUE (pumpUntil ([&] { return view->getTuning().octave == octave + 1; }, 2000));
    ASSERT_TRUE (xdotool ({ "key", "shift+Left" }));
    pumpFor (200);
    EXPECT_EQ (view->getTuning().selectedNote, sel + 13) << "Shift+Left is not the view's";
    screenshot ("layout-keys-pressed");

    // A screen key with the mouse, held and let go.
    sent.clear();
    ASSERT_TRUE (clickAt (view->keyRect (0).getCentre()));
    ASSERT_TRUE (pumpUntil ([this] { return sentOf ("noteOff").size() == 1; }, 2000));
    EXPECT_EQ ((int) sentOf ("noteOn")[0]["key"], 72);

    // The menu opens below its button, 256 px wide.
    const int windowsBefore = juce::Desktop::getInstance().getNumComponents();
    ASSERT_TRUE (clickAt (view->getLayout().menuButtonRect.getCentre()));
    ASSERT_TRUE (pumpUntil ([&] { return juce::Desktop::getInstance().getNumComponents() > windowsBefore; }, 2000));
    pumpFor (300);
    auto* menuWindow = juce::Desktop::getInstance().getComponent (juce::Desktop::getInstance().getNumComponents() - 1);
    const auto button = view->localAreaToGlobal (view->getLayout().menuButtonRect.toNearestInt());
    EXPECT_GE (menuWindow->getWidth(), 256);
    EXPECT_GE (menuWindow->getY(), button.getBottom() - 1);
    EXPECT_EQ (menuWindow->getX(), button.getRight() - 252);
    screenshot ("layout-menu-open");

    // Its About item, chosen by the keyboard: the version as a toast.
    ASSERT_TRUE (xdotool ({ "key", "Down", "Down", "Down", "Down", "Return" }));
    ASSERT_TRUE (pumpUntil ([this] { return view->getStatusText().startsWith ("Brisqualen "); }, 2000))
        << view->getStatusText();
    EXPECT_TRUE (links.isEmpty());
    // The picture once the toast has faded in (0.18 s), not before it appears.
    ASSERT_TRUE (pumpUntil ([this] { return probe->anim.animClock - probe->statusTime > 0.4; }, 3000));
    screenshot ("layout-about-toast");
}

// Two pointers on the keys at once: this platform has no touch sources, so the mouse and a
// pen play the two fingers, delivered through the window's own peer.
TEST_F (LayoutWindow, TwoPointersEachReleaseTheirOwnKey)
{
    auto* peer = window->getPeer();
    ASSERT_NE (peer, nullptr);
    using Type = juce::MouseInputSource::InputSourceType;
    const auto toPeer = [&] (juce::Point<float> p) { return peer->globalToLocal (view->localPointToGlobal (p)); };

    // As the platforms report a pointer: it arrives at its place first, then goes down.
    const auto send = [&] (Type type, juce::Point<float> p, juce::ModifierKeys mods)
    {
        peer->handleMouseEvent (type, toPeer (p), mods, juce::MouseInputSource::defaultPressure,
                                juce::MouseInputSource::defaultOrientation, juce::Time::currentTimeMillis());
    };
    const auto press = [&] (Type type, juce::Point<float> p, bool down)
    {
        if (down)
            send (type, p, {});
        send (type, p, down ? juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier) : juce::ModifierKeys());
        pumpFor (30);
    };

    const auto c = view->keyRect (0).getCentre(), g = view->keyRect (7).getCentre(), a = view->keyRect (9).getCentre();
    press (Type::mouse, c, true);
    press (Type::pen, g, true);
    EXPECT_EQ (view->getHeldCount (60), 1);
    EXPECT_EQ (view->getHeldCount (67), 1);
    EXPECT_EQ (probe->mouseKeys.size(), 2u);

    // The pen glides on; the mouse's key stays.
    send (Type::pen, a, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier));
    pumpFor (30);

    press (Type::mouse, c, false);
    press (Type::pen, a, false);
    EXPECT_EQ (notes(), juce::StringArray ({ "on 60", "on 67", "off 67", "on 69", "off 60", "off 69" }));
    for (int key : { 60, 67, 69 })
        EXPECT_EQ (view->getHeldCount (key), 0) << key;
    EXPECT_TRUE (probe->mouseKeys.empty());
    screenshot ("layout-two-pointers-released");
}
