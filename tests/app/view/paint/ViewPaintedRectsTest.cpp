// The real view: the rectangles its paint records are the ones its clicks and tooltips use,
// and its paint shows its own state.

#include "PaintScene.h"

#include <DremView.h>
#include <DremViewProbe.h>
#include <TempHome.h>
#include <UiText.h>
#include <ViewInput.h>

#include <gtest/gtest.h>

namespace
{
    // A real view driven by engine messages, with a probe that reaches the rectangles and
    // animation values its painting and clicks work from.
    class ViewPaint : public TempHome
    {
    protected:
        void SetUp() override
        {
            TempHome::SetUp();
            view = std::make_unique<DremView> ([this] (const juce::var& m) { sent.push_back (m); });
            probe = std::make_unique<DremViewProbe> (*view);
            view->handleEngineMessage (makeObject ({ { "type", "port" }, { "status", "ok" }, { "name", "Brisqualen" } }));
            // Being master with two clients is what gives the view a badge to paint; the tooltip
            // test relies on both.
            view->handleEngineMessage (makeObject ({ { "type", "mts" }, { "status", "master" }, { "clients", 2 } }));
        }

        void TearDown() override
        {
            // The probe was built on the view, so it goes first, and the view goes before the
            // temporary home it was created in.
            probe.reset();
            view.reset();
            TempHome::TearDown();
        }

        // Taking the snapshot runs the view's paint, which also records the rectangles; some tests
        // call this for that effect alone and drop the image.
        juce::Image paintOnce()   { return view->createComponentSnapshot (view->getLocalBounds(), true, 1.0f); }

        // Resolves a point without a mouse event, from the layout, the rectangles of the last
        // paint and a card row rebuilt with the current scroll and card count.
        ClickTarget clickAt (juce::Point<float> p) const
        {
            const auto items = view->cardItems();
            const CardRowGeometry row { view->getLayout().cardRow, probe->anim.cardScroll, (int) items.size() };
            return clickTarget (view->getLayout(), probe->painted, row, view->getTuning().octave, p);
        }

        // Declared before view, so it outlives the callback that pushes into it.
        std::vector<juce::var> sent;
        std::unique_ptr<DremView> view;
        std::unique_ptr<DremViewProbe> probe;
    };

    TEST_F (ViewPaint, FooterRectanglesExistOnlyAfterTheFirstPaint)
    {
        EXPECT_TRUE (probe->painted.modeSegmentRects[2].isEmpty());
        // Before any paint the segments are empty, and an empty rectangle contains no point.
        EXPECT_EQ (clickAt ({ 790.0f, 495.0f }).kind, ClickTarget::none);
        paintOnce();
        EXPECT_FALSE (probe->painted.modeSegmentRects[2].isEmpty());
    }

    TEST_F (ViewPaint, ClicksAndTooltipsFindThePaintedFooter)
    {
        paintOnce();
        const auto& P = probe->painted;

        for (int i = 0; i < 3; ++i)
        {
            const auto c = clickAt (P.modeSegmentRects[(size_t) i].getCentre().translated (-6.0f, 0.0f));
            EXPECT_EQ (c.kind, ClickTarget::modeSegment);
            EXPECT_EQ (c.index, i);
        }

        ASSERT_FALSE (P.mtsBadgeRect.isEmpty());
        // The badge lies inside the middle segment, yet its own tooltip wins there, with the 2
        // clients sent in SetUp.
        EXPECT_EQ (view->tooltipAt (P.mtsBadgeRect.getCentre()), uiText ("en", "mtsClients", "2"));
        EXPECT_EQ (view->tooltipAt (P.modeSegmentRects[2].getCentre()), uiText ("en", "modeMpeTip"));

        // With the port gone the status box is where the tooltip explains it.
        view->handleEngineMessage (makeObject ({ { "type", "port" }, { "status", "error" }, { "name", "Brisqualen" } }));
        // The message alone moves no rectangle; this paint brings the recorded status box up to
        // date before it is read.
        paintOnce();
        ASSERT_GT (probe->painted.portStatusRect.getWidth(), 60.0f);
        EXPECT_EQ (view->tooltipAt (probe->painted.portStatusRect.getCentre()), uiText ("en", "portErrorTip", "Brisqualen"));
    }

    TEST_F (ViewPaint, ScrollArrowsTakeTheirClicksFromTheCards)
    {
        paintOnce();
        const auto& P = probe->painted;
        // A new view stands at the start of its row, so only the right arrow exists.
        ASSERT_TRUE (P.scrollLeftRect.isEmpty());
        ASSERT_FALSE (P.scrollRightRect.isEmpty());
        EXPECT_EQ (clickAt (P.scrollRightRect.getCentre()).kind, ClickTarget::scrollRight);
        EXPECT_EQ (view->cardAtPoint (P.scrollRightRect.getCentre()), -1);
        // Beside the arrow the card under it still takes clicks.
        EXPECT_GE (view->cardAtPoint (P.scrollRightRect.getCentre().translated (-40.0f, 0.0f)), 0);
    }

    TEST_F (ViewPaint, HeldKeyLightsUpInTheRealView)
    {
        const auto before = paintOnce();
        const auto R = view->keyRect (0);   // C4 of the shown octave 4
        probe->heldCount[60] = 1;
        // No animation tick runs here to raise the glow, so it is set to full by hand along with
        // the held count.
        probe->anim.glow[60] = 1.0f;
        const auto after = paintOnce();
        const auto p = juce::Point<int> ((int) R.getX() + 4, (int) R.getBottom() - 4);
        // The channel values widen to int before subtracting, so a key that got bluer gives a
        // negative number and fails instead of wrapping round.
        EXPECT_GT (before.getPixelAt (p.x, p.y).getBlue() - after.getPixelAt (p.x, p.y).getBlue(), 20);
    }
}
