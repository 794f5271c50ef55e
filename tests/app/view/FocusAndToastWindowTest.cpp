// The view in a real window, read back from the X server as the user sees it (the child
// controls included, and only what the view really repainted): the toast leaves nothing
// behind, the keyboard focus shows on every control Tab reaches but not after a click, and
// the cents editor shows no selection once it has lost the focus. Pictures go to
// BRISQUALEN_SCREENSHOT_DIR (default: the build folder's screenshots/).

#include "ViewWindowFixture.h"

#include <DremLookAndFeel.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace
{
    Display* xDisplay()
    {
        static Display* display = XOpenDisplay (nullptr);
        return display;
    }

    /** The window's pixels as the X server holds them. */
    juce::Image windowPixels (juce::Component& c)
    {
        auto* display = xDisplay();
        const auto w = (::Window) (juce::pointer_sized_uint) c.getWindowHandle();
        XSync (display, False);
        auto* xi = XGetImage (display, w, 0, 0, (unsigned) c.getWidth(), (unsigned) c.getHeight(), AllPlanes, ZPixmap);
        juce::Image img (juce::Image::RGB, c.getWidth(), c.getHeight(), true);
        if (xi == nullptr)
            return img;
        for (int y = 0; y < c.getHeight(); ++y)
            for (int x = 0; x < c.getWidth(); ++x)
            {
                const auto p = XGetPixel (xi, x, y);
                img.setPixelAt (x, y, juce::Colour ((juce::uint8) ((p >> 16) & 0xff), (juce::uint8) ((p >> 8) & 0xff),
                                                    (juce::uint8) (p & 0xff)));
            }
        XDestroyImage (xi);
        return img;
    }

    void save (const juce::Image& img, const juce::String& name)
    {
        const auto dir = juce::File (BRISQUALEN_SCREENSHOT_DIR);
        dir.createDirectory();
        auto file = dir.getChildFile (name + ".png");
        file.deleteFile();
        juce::FileOutputStream out (file);
        juce::PNGImageFormat().writeImageToStream (img, out);
    }

    int differingPixels (const juce::Image& a, const juce::Image& b)
    {
        int n = 0;
        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                if (a.getPixelAt (x, y).getARGB() != b.getPixelAt (x, y).getARGB())
                    ++n;
        return n;
    }

    /** Pixels of area (grown by a pixel) that are close to the accent colour. */
    int accentPixels (const juce::Image& img, juce::Rectangle<int> area)
    {
        int n = 0;
        area = area.expanded (1).getIntersection (img.getBounds());
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
            {
                const auto c = img.getPixelAt (x, y);
                if (std::abs (c.getRed() - palette::accent.getRed()) < 40 && std::abs (c.getGreen() - palette::accent.getGreen()) < 40
                    && std::abs (c.getBlue() - palette::accent.getBlue()) < 40)
                    ++n;
            }
        return n;
    }

    /** Runs xdotool on the test's display while the message loop keeps running. */
    bool xdotool (const juce::StringArray& args)
    {
        juce::StringArray argv { "xdotool" };
        argv.addArray (args);
        juce::ChildProcess run;
        if (! run.start (argv))
            return false;
        const auto end = juce::Time::getMillisecondCounterHiRes() + 10000;
        while (run.isRunning() && juce::Time::getMillisecondCounterHiRes() < end)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
        pumpFor (150);
        return run.getExitCode() == 0;
    }
}

// The view as the program's window holds it: the content of a window of its own, so that Tab
// has a focus container to move through.
class ViewWindowPixels : public ViewTest
{
protected:
    static void SetUpTestSuite()
    {
        ASSERT_TRUE (startXTestServer ("1024x640x24")) << "no X server";
        ignoreXErrors();
        ViewTest::SetUpTestSuite();
    }

    void SetUp() override
    {
        ViewTest::SetUp();
        window = std::make_unique<juce::Component>();
        window->setBounds (40, 40, view->getWidth(), view->getHeight());
        window->addAndMakeVisible (*view);
        window->addToDesktop (juce::ComponentPeer::windowHasTitleBar);
        window->setVisible (true);
        window->toFront (true);

        focusViewIn (*window, *view);
        ASSERT_TRUE (view->hasKeyboardFocus (true));

        // Nothing under the pointer: no hover changes between two pictures.
        xdotool ({ "mousemove", "1010", "630" });
        clock = probe->animNow();
        probe->animNow = [this] { return clock; };
        run (1.5);
    }

    /** The animation at 60 Hz, each frame painted at once, as the display refresh drives it. */
    void run (double seconds)
    {
        for (const double end = clock + seconds; clock < end;)
            frame (1.0 / 60.0);
        pumpFor (100);
    }

    /** One animation step dt after the last, painted before the next. */
    void frame (double dt)
    {
        clock += dt;
        view->tickAnimation (clock);
        // JUCE skips a paint while the server still copies the last one: wait for it.
        for (int k = 0; k < 3; ++k)
        {
            if (auto* peer = view->getPeer())
                peer->performAnyPendingRepaintsNow();
            juce::MessageManager::getInstance()->runDispatchLoopUntil (2);
        }
    }

    void TearDown() override
    {
        probe.reset();
        view.reset();
        window.reset();
        ViewTest::TearDown();
    }

    std::unique_ptr<juce::Component> window;
    double clock = 0;
};

TEST_F (ViewWindowPixels, TheToastLeavesNothingBehindOnceItHasGone)
{
    // The display refresh keeps no step with the toast's start: its last frame before the end
    // falls at any point of a frame, here at several.
    struct Case { const char* text; double phase; };
    for (const auto& c : { Case { "Preset \xe2\x80\x9cUssak mine\xe2\x80\x9d saved", 0.5 },
                           Case { "Reset to the makam", 0.25 },
                           Case { "Output: MPE", 0.8 } })
    {
        SCOPED_TRACE (c.text);
        const auto before = windowPixels (*view);

        view->setStatus (juce::String::fromUTF8 (c.text), false);
        frame (c.phase / 60.0);
        run (1.0);
        const auto during = windowPixels (*view);
        EXPECT_GT (differingPixels (before, during), 1000) << "the toast did not show";

        run (2.5);   // past its 2.8 s
        const auto after = windowPixels (*view);
        EXPECT_EQ (differingPixels (before, after), 0) << "a ghost of the toast stays";

        save (during, "window-toast-shown");
        save (after, "window-toast-gone");
    }
}

TEST_F (ViewWindowPixels, TabShowsTheFocusOnEveryControlAndAClickDoesNot)
{
    juce::Array<juce::Component*> controls { &probe->loadSclButton, &probe->exportSclButton, &probe->savePresetButton,
                                             &probe->octaveDownButton, &probe->octaveUpButton, &probe->stepDownButton,
                                             &probe->stepUpButton, &probe->centsEditor, &probe->allOctavesToggle,
                                             &probe->resetButton, &probe->inputBox };
    const auto atRest = windowPixels (*view);

    // Tab from the view through the controls, until the focus comes back to one seen before.
    juce::Array<juce::Component*> reached;
    for (int i = 0; i < 20; ++i)
    {
        ASSERT_TRUE (xdotool ({ "key", "Tab" }));
        run (0.1);
        auto* focused = juce::Component::getCurrentlyFocusedComponent();
        ASSERT_NE (focused, nullptr);
        if (reached.contains (focused) || focused == view.get())   // round once: the view itself is in the ring
            break;
        reached.add (focused);

        SCOPED_TRACE (focused->getName() + " " + focused->getBounds().toString());
        const auto shot = windowPixels (*view);
        const auto area = focused->getBounds();
        EXPECT_GT (accentPixels (shot, area), accentPixels (atRest, area) + area.getWidth())
            << "no accent outline around the focused control";
        if (focused == &probe->octaveUpButton)
            save (shot, "window-focus-after-tab");
        if (focused == &probe->allOctavesToggle)
            save (shot, "window-focus-toggle-after-tab");
        if (focused == &probe->inputBox)
            save (shot, "window-focus-input-after-tab");
    }
    for (auto* c : controls)
        EXPECT_TRUE (reached.contains (c)) << c->getName() << " never reached by Tab";

    // A click on a control gives it the focus, and no outline.
    for (auto* c : { (juce::Component*) &probe->octaveUpButton, (juce::Component*) &probe->allOctavesToggle })
    {
        SCOPED_TRACE (c->getName());
        const auto centre = c->getBounds().getCentre();
        ASSERT_TRUE (xdotool ({ "mousemove", "--window", juce::String ((juce::int64) (juce::pointer_sized_uint) view->getWindowHandle()),
                                juce::String (centre.x), juce::String (centre.y), "click", "1" }));
        ASSERT_TRUE (xdotool ({ "mousemove", "1010", "630" }));
        run (0.8);
        ASSERT_TRUE (c->hasKeyboardFocus (false));
        const auto shot = windowPixels (*view);
        EXPECT_LT (accentPixels (shot, c->getBounds()), accentPixels (atRest, c->getBounds()) + 8);
        if (c == &probe->octaveUpButton)
            save (shot, "window-focus-after-click");

        // Tab on from there: the next control shows the focus again.
        ASSERT_TRUE (xdotool ({ "key", "Tab" }));
        run (0.1);
        auto* next = juce::Component::getCurrentlyFocusedComponent();
        ASSERT_NE (next, c);
        const auto area = next->getBounds();
        EXPECT_GT (accentPixels (windowPixels (*view), area), accentPixels (atRest, area) + area.getWidth());
    }
}

TEST_F (ViewWindowPixels, TheCentsEditorShowsNoSelectionOnceItHasLostTheFocus)
{
    auto& editor = probe->centsEditor;
    const auto area = editor.getBounds();
    const auto unfocused = windowPixels (*view);

    editor.grabKeyboardFocus();
    run (0.2);
    ASSERT_FALSE (editor.getHighlightedRegion().isEmpty()) << "the whole text is selected on focus";

    view->grabKeyboardFocus();
    run (0.2);
    EXPECT_TRUE (editor.getHighlightedRegion().isEmpty());
    const auto after = windowPixels (*view);
    EXPECT_EQ (differingPixels (unfocused.getClippedImage (area), after.getClippedImage (area)), 0)
        << "the editor does not look as it did before it had the focus";
    save (after, "window-cents-editor-after-focus");
}
