#pragma once

// The view in a real window at (40, 40) of a private Xvfb display, with the application
// active and the keyboard focus on the view.
//
//     TEST_F (WindowTest, Something) { probe->resetButton.triggerClick(); pumpFor (100); ... }

#include "ViewFixture.h"
#include "XTestServer.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** Gives window's X window the input focus and view the keyboard focus, trying for up to
    5 s until JUCE sees both.
*/
inline void focusViewIn (juce::Component& window, juce::Component& view)
{
    const auto end = juce::Time::getMillisecondCounterHiRes() + 5000;
    while (juce::Time::getMillisecondCounterHiRes() < end)
    {
        focusXWindow ((unsigned long) (juce::pointer_sized_uint) window.getWindowHandle());
        pumpFor (100);
        view.grabKeyboardFocus();
        pumpFor (150);
        if (view.hasKeyboardFocus (true) && juce::Process::isForegroundProcess())
            break;
    }
}

class WindowTest : public ViewTest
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
        view->setTopLeftPosition (40, 40);
        view->addToDesktop (juce::ComponentPeer::windowHasTitleBar);
        view->setVisible (true);
        view->toFront (true);

        // Without a window manager nobody hands out the input focus; a popup menu closes at
        // once unless JUCE saw its window gain it.
        focusViewIn (*view, *view);
        ASSERT_TRUE (juce::Process::isForegroundProcess());
        ASSERT_TRUE (view->hasKeyboardFocus (true));
    }
};
