// The real view with its child controls, as a user sees it: the toast (once fully shown) and
// the drop overlay lie above the buttons, the editor, the toggle and the input box. Each case
// saves its picture of the whole view, children included, beside the test binary.

#include "PaintScene.h"

#include <DremView.h>
#include <DremViewProbe.h>
#include <TempHome.h>
#include <UiText.h>

#include <gtest/gtest.h>

namespace
{
    void save (const juce::Image& img, const juce::String& name)
    {
        auto file = juce::File (BRISQUALEN_PAINT_PNG_DIR).getChildFile (name);
        file.deleteFile();
        juce::FileOutputStream out (file);
        juce::PNGImageFormat().writeImageToStream (img, out);
    }

    // The brightest pixel of area.
    float brightest (const juce::Image& img, juce::Rectangle<int> area)
    {
        float best = 0.0f;
        area = area.getIntersection (img.getBounds());
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                best = juce::jmax (best, img.getPixelAt (x, y).getBrightness());
        return best;
    }

    // A plain white control, for the one case where the toast cannot keep clear of controls.
    struct WhitePanel : juce::Component
    {
        WhitePanel()                           { setOpaque (true); }
        void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::white); }
    };

    const juce::String longName = juce::String::fromUTF8 ("H\xc3\xbcseyni a\xc5\x9firan, from my teacher\xe2\x80\x99s old notebook, take two");

    class ViewOverlay : public TempHome
    {
    protected:
        void SetUp() override
        {
            TempHome::SetUp();
            view = std::make_unique<DremView> ([] (const juce::var&) {});
            probe = std::make_unique<DremViewProbe> (*view);
            probe->animNow = [this] { return clock; };
            view->handleEngineMessage (makeObject ({ { "type", "port" }, { "status", "ok" }, { "name", "Brisqualen" } }));
            run (1.0);
        }

        void TearDown() override
        {
            probe.reset();
            view.reset();
            TempHome::TearDown();
        }

        /** The whole view with its children, as the window shows it. */
        juce::Image picture()   { return view->createComponentSnapshot (view->getLocalBounds(), true, 1.0f); }

        /** Runs the animation at 60 Hz for the given time, long enough for it to settle. */
        void run (double seconds)
        {
            for (double end = clock + seconds; clock < end;)
            {
                clock += 1.0 / 60.0;
                view->tickAnimation (clock);
            }
        }

        /** A status shown and the clock run until the toast is fully in. */
        void showStatus (const juce::String& text)
        {
            view->setStatus (text, false);
            run (1.0);
            ASSERT_LT (clock - probe->statusTime, 2.0) << "still within its 2.8 s, past the fade-in";
        }

        std::unique_ptr<DremView> view;
        std::unique_ptr<DremViewProbe> probe;
        double clock = 100.0;
    };

    //==============================================================================
    TEST_F (ViewOverlay, DropOverlayDimsEveryControl)
    {
        const auto before = picture();
        view->fileDragEnter ({ "/tmp/scale.scl" }, 100, 100);
        ASSERT_TRUE (probe->dragOver);
        const auto during = picture();
        save (during, "view-drop.png");

        // The dashed frame runs 24 px inside the edges, over some controls: leave its band out.
        const auto frame = view->getLocalBounds().reduced (24);
        auto awayFromFrame = [&frame] (juce::Rectangle<int> r)
        {
            juce::RectangleList<int> rest (r);
            rest.subtract (frame.reduced (-4).getIntersection (r));
            rest.add (frame.reduced (4).getIntersection (r));
            return rest;
        };

        int checked = 0;
        for (auto* child : view->getChildren())
        {
            if (! child->isVisible() || child->getWidth() == 0 || dynamic_cast<juce::TooltipWindow*> (child) != nullptr)
                continue;

            for (const auto& r : awayFromFrame (child->getBounds()))
            {
                SCOPED_TRACE (child->getName() + " " + r.toString());
                const float lit = brightest (before, r);
                if (lit < 0.3f)
                    continue;

                EXPECT_LT (brightest (during, r), 0.25f) << "stays bright over the overlay (was " << lit << ")";
                ++checked;
            }
        }
        EXPECT_GE (checked, 11) << "Load, Export, Save, -, +, both steps, the editor, the toggle, Reset, the input box";

        view->fileDragExit ({ "/tmp/scale.scl" });
        EXPECT_TRUE (picture().getPixelAt (60, 60) == before.getPixelAt (60, 60));
    }

    TEST_F (ViewOverlay, ToastIsDrawnAboveAControlItCannotAvoid)
    {
        // A control over the whole lower part of the view: the toast has nowhere else to go.
        WhitePanel panel;
        view->addAndMakeVisible (panel);
        panel.setBounds (0, view->getLayout().mainArea.getY(), view->getWidth(), view->getHeight() - view->getLayout().mainArea.getY());

        showStatus ("Loaded pelog.scl");
        const auto img = picture();
        save (img, "view-toast-over-control.png");

        const auto toast = toastRestBounds (view->paintState());
        EXPECT_EQ (toast.getY(), (float) view->getLayout().footerArea.getY() - 48.0f);

        // Inside the toast, left of its dot: the frosted card, not the white control under it.
        const auto inside = img.getPixelAt ((int) toast.getX() + 8, (int) toast.getCentreY());
        EXPECT_LT (inside.getBrightness(), 0.6f) << inside.toDisplayString (true);
        // Beside the toast the control shows.
        EXPECT_GT (img.getPixelAt ((int) toast.getX() - 30, (int) toast.getCentreY()).getBrightness(), 0.95f);
        view->removeChildComponent (&panel);
    }

    TEST_F (ViewOverlay, ToastsMeetNoControlAtTheSmallestAndTheDefaultSize)
    {
        struct Case { int w, h; const char* text; bool lowered; };
        const Case cases[] = {
            { 760, 500, "Values reset", false },
            { 760, 500, nullptr, true },
            { 820, 520, nullptr, true },
            { 1600, 1100, nullptr, false },
        };

        for (const auto& c : cases)
        {
            const auto text = c.text != nullptr ? juce::String (c.text) : uiText ("en", "presetSaved", longName);
            SCOPED_TRACE (juce::String (c.w) + "x" + juce::String (c.h) + " " + text);
            view->setSize (c.w, c.h);
            picture();   // the footer's segments are placed by painting; the thumb follows them
            run (1.0);
            showStatus (text);

            const auto s = view->paintState();
            const auto toast = toastRestBounds (s);
            const auto& L = view->getLayout();
            const float above = (float) L.footerArea.getY() - 48.0f;
            EXPECT_EQ (toast.getY(), c.lowered ? (float) L.allOctavesBounds.getBottom() : above);
            EXPECT_TRUE (view->getLocalBounds().toFloat().contains (toast));

            for (const auto& r : s.controls)
                EXPECT_FALSE (toast.intersects (r.toFloat())) << "meets " << r.toString();
            EXPECT_FALSE (toast.intersects (L.footerArea.toFloat().withTrimmedTop (8.0f)));

            const auto img = picture();
            save (img, "view-toast-" + juce::String (c.w) + "x" + juce::String (c.h) + (c.lowered ? "-long" : "") + ".png");

            // The toast's green dot shows where the toast is said to be.
            const auto dot = img.getPixelAt ((int) toast.getX() + 18, (int) toast.getY() + 18);
            EXPECT_LT (painttest::distance (dot, palette::ok), 40) << dot.toDisplayString (true);

            // The toggle's knob, under a long toast before, is the toggle's own.
            const auto knob = L.allOctavesBounds.toFloat();
            EXPECT_GT (brightest (img, knob.withWidth (30.0f).toNearestInt()), 0.6f);
        }
    }
}
