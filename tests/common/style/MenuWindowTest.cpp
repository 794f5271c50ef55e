// A real popup menu on an X server without compositing (run by with-xvfb.sh): its window is
// opaque there, so every pixel of it must be painted, corners included.

#include <DremLookAndFeel.h>

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdlib>

using namespace juce;

namespace
{
    // Without a window manager some property changes fail; JUCE installs a tolerant handler
    // only for standalone applications.
    int ignoreXError (::Display*, XErrorEvent*)   { return 0; }

    // Reads the root window, so the result is what the screen shows, not what a component meant to
    // paint. The shifts expect 8 bits per channel with red on top: 0x123456 gives red 0x12, green
    // 0x34 and blue 0x56.
    Colour screenPixel (::Display* display, Point<int> p)
    {
        auto* image = XGetImage (display, DefaultRootWindow (display), p.x, p.y, 1, 1, AllPlanes, ZPixmap);
        // A failed read gives transparent black, which near() then compares as 0, 0, 0.
        if (image == nullptr)
            return {};
        const auto value = XGetPixel (image, 0, 0);
        XDestroyImage (image);
        return Colour ((uint8) ((value >> 16) & 0xff), (uint8) ((value >> 8) & 0xff), (uint8) (value & 0xff));
    }

    ::testing::AssertionResult near (Colour actual, Colour expected, int tolerance = 3)
    {
        // The channels are uint8 and promote to int, so a negative difference survives until abs.
        // Alpha is not compared, as a screen pixel has none.
        if (std::abs (actual.getRed() - expected.getRed()) <= tolerance
            && std::abs (actual.getGreen() - expected.getGreen()) <= tolerance
            && std::abs (actual.getBlue() - expected.getBlue()) <= tolerance)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << actual.toDisplayString (false) << ", expected "
                                             << expected.toDisplayString (false);
    }

    struct Host : Component
    {
        void paint (Graphics& g) override   { g.fillAll (palette::bg); }
    };
}

TEST (MenuWindow, OpaqueMenuWindowHasNoUnpaintedCorners)
{
    if (std::getenv ("DISPLAY") == nullptr)
        GTEST_SKIP() << "needs an X server (see with-xvfb.sh)";

    // Xlib's default handler ends the process on a protocol error, so this one is in place before
    // JUCE or the test talks to the server.
    XSetErrorHandler (ignoreXError);
    ScopedJuceInitialiser_GUI gui;
    ::Display* display = XOpenDisplay (nullptr);
    ASSERT_NE (display, nullptr);

    DremLookAndFeel lookAndFeel;
    {
        // The inner scope destroys the host before the look-and-feel it uses and before the
        // display is closed.
        Host host;
        host.setLookAndFeel (&lookAndFeel);
        host.setBounds (0, 0, 400, 300);
        host.addToDesktop (0);
        host.setVisible (true);
        host.setWantsKeyboardFocus (true);
        MessageManager::getInstance()->runDispatchLoopUntil (200);
        host.toFront (true);   // a menu of a background process closes itself
        MessageManager::getInstance()->runDispatchLoopUntil (200);

        PopupMenu menu;
        menu.setLookAndFeel (&lookAndFeel);
        menu.addItem (1, "Rast", true, true);
        menu.addItem (2, "Hicaz");
        menu.addSeparator();
        menu.addItem (3, "Saba", false);
        menu.showMenuAsync (PopupMenu::Options().withTargetComponent (&host)
                                                .withTargetScreenArea ({ 60, 60, 1, 1 }));
        // showMenuAsync returns at once; the menu window is mapped and painted only while this
        // loop runs.
        MessageManager::getInstance()->runDispatchLoopUntil (800);

        Component* window = nullptr;
        // The menu's window is found by elimination: a showing desktop component that is not the
        // host.
        for (int i = 0; i < Desktop::getInstance().getNumComponents(); ++i)
            if (auto* c = Desktop::getInstance().getComponent (i); c != &host && c->isShowing())
                window = c;
        ASSERT_NE (window, nullptr) << "the menu did not open";

        const auto bounds = window->getScreenBounds();
        // The premise of the test: where semi-transparent windows are possible, corners could
        // rightly be left unpainted.
        ASSERT_FALSE (Desktop::canUseSemiTransparentWindows());
        EXPECT_TRUE (window->isOpaque());

        // The faint line laid over the menu's fill gives the opaque colour that the outline has on
        // screen.
        const auto edge = palette::cardHi.overlaidWith (palette::lineFaint);
        // Right and bottom edges are exclusive: a window at x 60 and 100 wide has getTopRight() at
        // x 160, while its last pixel is at 159.
        for (auto corner : { bounds.getTopLeft(), bounds.getTopRight() - Point<int> (1, 0),
                             bounds.getBottomLeft() - Point<int> (0, 1), bounds.getBottomRight() - Point<int> (1, 1) })
            EXPECT_TRUE (near (screenPixel (display, corner), edge)) << corner.toString();

        // Two pixels in from the corner pixels, past the outline: the 3 is the exclusive edge's 1
        // plus 2.
        for (auto inside : { bounds.getTopLeft() + Point<int> (2, 2), bounds.getBottomRight() - Point<int> (3, 3) })
            EXPECT_TRUE (near (screenPixel (display, inside), palette::cardHi)) << inside.toString();

        PopupMenu::dismissAllActiveMenus();
        // Lets the dismissed menu go while the host and the look-and-feel still exist.
        MessageManager::getInstance()->runDispatchLoopUntil (100);
        host.setLookAndFeel (nullptr);
    }

    XCloseDisplay (display);
}
