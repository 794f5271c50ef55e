// The rectangles that painting places for the mouse handlers and tooltips.

#include "PaintScene.h"

#include <gtest/gtest.h>

using painttest::Scene;

namespace
{
    // Scene.painted is filled by rendering, so a test has to paint before it reads any rectangle,
    // and again after each change to the scene.
    void paintOnce (Scene& scene)
    {
        scene.render();
    }

    TEST (PaintedRects, ModeSegmentsSitSideBySideEndingBeforeTheRightEdge)
    {
        Scene scene;
        paintOnce (scene);
        const auto& seg = scene.painted.modeSegmentRects;
        const auto F = scene.layout.footerArea.toFloat();

        // The footer's content is inset by 20 px on both sides and the last segment stops 3 px
        // short of that, so the sum comes to 23 px left of the footer's right edge.
        EXPECT_FLOAT_EQ (seg[2].getRight(), F.getX() + 20.0f + (F.getWidth() - 40.0f) - 3.0f);
        EXPECT_FLOAT_EQ (seg[1].getRight(), seg[2].getX());
        EXPECT_FLOAT_EQ (seg[0].getRight(), seg[1].getX());

        for (const auto& r : seg)
        {
            EXPECT_FLOAT_EQ (r.getHeight(), 24.0f);
            // The insets of 10 px above and below cancel out, which puts each segment on the
            // footer's own centre line.
            EXPECT_FLOAT_EQ (r.getCentreY(), F.getY() + 10.0f + (F.getHeight() - 20.0f) / 2.0f);
        }
    }

    TEST (PaintedRects, BadgeWidensTheMtsSegmentOnlyWhileAMasterExists)
    {
        struct Case { const char* mts; bool badge; };
        const Case cases[] = { { "master", true }, { "other-master", true }, { "unavailable", false }, { "client", false } };

        // A scene without a master gives the width of the middle segment with no badge, the
        // measure for all cases below.
        Scene plain;
        plain.engine.mtsStatus = "unavailable";
        paintOnce (plain);
        const float baseWidth = plain.painted.modeSegmentRects[1].getWidth();

        for (const auto& c : cases)
        {
            Scene scene;
            scene.engine.mtsStatus = c.mts;
            // The client count is 3 in every case, so a missing badge can only come from the
            // status, not from having nobody to count.
            scene.engine.mtsClients = 3;
            paintOnce (scene);
            const auto& S = scene.painted.modeSegmentRects[1];
            const auto& B = scene.painted.mtsBadgeRect;

            EXPECT_FLOAT_EQ (S.getWidth(), baseWidth + (c.badge ? 18.0f : 0.0f)) << c.mts;
            EXPECT_EQ (B.isEmpty(), ! c.badge) << c.mts;

            // The 16 px badge starts 25 px before the segment's right edge, leaving 9 px after it.
            // It is centred vertically: 8 px above the middle and 8 below.
            if (c.badge)
                EXPECT_EQ (B, juce::Rectangle<float> (S.getRight() - 25.0f, S.getCentreY() - 8.0f, 16.0f, 16.0f));
        }
    }

    TEST (PaintedRects, AutoSegmentNamesTheModeInForceOnlyWithAUsablePort)
    {
        // Painting records no label text, so the width of the first segment stands for it: a
        // longer label makes a wider segment.
        auto autoWidth = [] (const char* port, const char* mode, const char* active)
        {
            Scene scene;
            scene.engine.portStatus = port;
            scene.engine.outputMode = mode;
            scene.engine.activeOutput = active;
            paintOnce (scene);
            return scene.painted.modeSegmentRects[0].getWidth();
        };

        const float bare = textWidth (makeFont (12.0f, Medium), "Auto") + 22.0f;
        const float withMpe = textWidth (makeFont (12.0f, Medium), juce::String::fromUTF8 ("Auto · MPE")) + 22.0f;

        EXPECT_FLOAT_EQ (autoWidth ("ok", "auto", "mpe"), withMpe);
        // An "unknown" port still counts as usable; only "error" drops the mode from the label.
        EXPECT_FLOAT_EQ (autoWidth ("unknown", "auto", "mpe"), withMpe);
        EXPECT_FLOAT_EQ (autoWidth ("error", "auto", "mpe"), bare);
        // With a mode picked by hand the first segment is not in force, so it stays bare even
        // though the active output is known.
        EXPECT_FLOAT_EQ (autoWidth ("ok", "mpe", "mpe"), bare);
        EXPECT_GT (autoWidth ("ok", "auto", "mts"), withMpe);   // "Auto · MTS-ESP"
    }

    TEST (PaintedRects, PortStatusFillsTheSpaceBetweenInputBoxAndSegments)
    {
        Scene scene;
        paintOnce (scene);
        const auto& P = scene.painted.portStatusRect;
        const auto& seg0 = scene.painted.modeSegmentRects[0];
        const float xl = (float) scene.layout.inputBoxBounds.getRight() + 18.0f;

        EXPECT_FLOAT_EQ (P.getRight(), seg0.getX() - 16.0f);
        // Only a lower bound: the box has to start more than 31 px right of the input box, 18 for
        // the gap and 13 more.
        EXPECT_GT (P.getX(), xl + 13.0f);
        EXPECT_FLOAT_EQ (P.getHeight(), scene.layout.footerArea.getHeight() - 20.0f + 4.0f);
    }

    TEST (PaintedRects, ScrollArrowsShowOnlyWhereTheRowCanMove)
    {
        Scene scene;
        auto& s = scene.state;
        // The scroll range below depends on the number of cards, so a different count stops the
        // test here.
        ASSERT_EQ (s.cards.size(), 15u);
        const float maxScroll = s.cardRowGeometry().maxScroll();
        EXPECT_FLOAT_EQ (maxScroll, 1372.0f);

        const auto R = s.layout.cardRow.toFloat();
        struct Case { float target; bool left, right; };
        // An arrow needs more than half a pixel of travel on its side. At 0.5 the left one is
        // still hidden and at 0.6 it shows; at the far end, 1371.5 of 1372 hides the right one and
        // 1371.4 keeps it.
        const Case cases[] = { { 0.0f, false, true }, { 0.5f, false, true }, { 0.6f, true, true },
                               { maxScroll - 0.6f, true, true }, { maxScroll - 0.5f, true, false }, { maxScroll, true, false } };

        // One scene serves all cases, so an arrow recorded by an earlier paint must be emptied by
        // the next one that doesn't draw it.
        for (const auto& c : cases)
        {
            // Target and current position are set together, leaving no easing between them that
            // could move the row off the tested value.
            scene.anim.cardScrollTarget = scene.anim.cardScroll = c.target;
            paintOnce (scene);
            EXPECT_EQ (! scene.painted.scrollLeftRect.isEmpty(), c.left) << c.target;
            EXPECT_EQ (! scene.painted.scrollRightRect.isEmpty(), c.right) << c.target;

            // Both arrows are 28 px squares that overhang the row by 10 px: the left one starts at
            // the edge minus 10, the right one at the edge minus 18, ending 10 beyond it.
            if (c.left)
                EXPECT_EQ (scene.painted.scrollLeftRect, juce::Rectangle<float> (R.getX() - 10.0f, R.getCentreY() - 14.0f, 28.0f, 28.0f));
            if (c.right)
                EXPECT_EQ (scene.painted.scrollRightRect, juce::Rectangle<float> (R.getRight() - 18.0f, R.getCentreY() - 14.0f, 28.0f, 28.0f));
        }

        // A tab whose cards all fit shows no arrows.
        scene.showTab (2);
        paintOnce (scene);
        EXPECT_TRUE (scene.painted.scrollLeftRect.isEmpty());
        EXPECT_TRUE (scene.painted.scrollRightRect.isEmpty());
    }

    TEST (PaintedRects, ToastSnapshotDoesNotOverwriteTheRecordedRects)
    {
        Scene scene;
        auto& s = scene.state;
        // 300 lies between both ends of the row, so a left arrow must be recorded along with the
        // segments.
        scene.anim.cardScrollTarget = scene.anim.cardScroll = 300.0f;
        s.statusText = "Output: MPE";
        s.statusTime = 1.0;
        // Half a second after the status was set, so the toast is being drawn during this paint.
        scene.anim.animClock = 1.5;
        paintOnce (scene);
        EXPECT_FALSE (scene.painted.scrollLeftRect.isEmpty());
        EXPECT_FALSE (scene.painted.modeSegmentRects[2].isEmpty());
    }
}
