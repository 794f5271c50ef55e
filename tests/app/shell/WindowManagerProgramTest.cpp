// The real program under a real window manager (openbox), on a private Xvfb display: what a
// user gets when dragging the window to its limits.

#include "ProgramHarness.h"

#include "MainWindow.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace
{
/** The window's size once it has kept it for 300 ms (a window manager and the program may
    answer a resize in more than one step).
*/
bool steadySize (ProgramHarness& h, Window w, int& width, int& height)
{
    int lastW = -1, lastH = -1, steady = 0;
    for (int waited = 0; waited < 5000; waited += 20)
    {
        if (! h.windowSize (w, width, height))
            return false;
        steady = (width == lastW && height == lastH) ? steady + 20 : 0;
        lastW = width;
        lastH = height;
        if (steady >= 300)
            return true;
        ::usleep (20000);
    }
    return true;
}

/** Waits until the window manager has framed the window and said how thick the frame is. */
bool framed (ProgramHarness& h, Window w)
{
    for (int i = 0; i < 250; ++i)
    {
        if (h.parentOf (w) != h.rootWindow())
            return true;
        ::usleep (20000);
    }
    return false;
}

TEST (WindowManagerProgram, TheViewKeepsItsLimitsWhateverFrameTheManagerAdds)
{
    ProgramHarness h;
    ASSERT_TRUE (h.startWindowManager());
    auto app = h.start ({});
    const auto window = h.waitForWindow (true);
    ASSERT_NE (window, 0u);
    ASSERT_TRUE (framed (h, window));
    ::usleep (500000);   // the frame is announced, and the limits follow it

    // The client window is the view (a native title bar draws no border of its own).
    struct Case { int askW, askH, wantW, wantH; };
    for (const auto& c : { Case { 100, 100, MainWindow::minimumWidth, MainWindow::minimumHeight },
                           Case { 3000, 3000, MainWindow::maximumWidth, MainWindow::maximumHeight },
                           Case { 759, 499, MainWindow::minimumWidth, MainWindow::minimumHeight },
                           Case { 1601, 1101, MainWindow::maximumWidth, MainWindow::maximumHeight },
                           Case { 820, 520, 820, 520 } })
    {
        SCOPED_TRACE (std::to_string (c.askW) + "x" + std::to_string (c.askH));
        ASSERT_TRUE (h.xdotool ({ "windowmove", std::to_string (window), "0", "0" }));
        ASSERT_TRUE (h.xdotool ({ "windowsize", std::to_string (window), std::to_string (c.askW), std::to_string (c.askH) }));
        int width = 0, height = 0;
        ASSERT_TRUE (steadySize (h, window, width, height));
        EXPECT_EQ (width, c.wantW);
        EXPECT_EQ (height, c.wantH);
    }

    // A drag of the frame's bottom-right corner far up and to the left, as a user does it.
    int x = 0, y = 0, width = 0, height = 0;
    ASSERT_TRUE (h.xdotool ({ "windowmove", std::to_string (window), "200", "150" }));
    ::usleep (300000);
    ASSERT_TRUE (h.screenPosition (window, x, y));
    ASSERT_TRUE (h.windowSize (window, width, height));
    const int cornerX = x + width - 2, cornerY = y + height + 2;   // openbox's grip, below the client
    ASSERT_TRUE (h.xdotool ({ "mousemove", std::to_string (cornerX), std::to_string (cornerY), "mousedown", "1" }));
    for (int step = 1; step <= 6; ++step)
    {
        ASSERT_TRUE (h.xdotool ({ "mousemove", std::to_string (cornerX - step * 100), std::to_string (cornerY - step * 60) }));
        ::usleep (60000);
    }
    ASSERT_TRUE (h.xdotool ({ "mouseup", "1" }));
    ASSERT_TRUE (steadySize (h, window, width, height));
    EXPECT_EQ (width, MainWindow::minimumWidth) << "the drag did not reach the limit, or passed it";
    EXPECT_EQ (height, MainWindow::minimumHeight);

    ::usleep (1200000);   // layout and animations settle
    ASSERT_TRUE (h.screenPosition (window, x, y));
    EXPECT_TRUE (h.screenshot ("window-manager-smallest.png", x, y, width, height, 1));

    auto quit = h.start ({ "--quit" });
    EXPECT_EQ (quit->wait (10000), 0);
    EXPECT_EQ (app->wait (10000), 0);
}
} // namespace
