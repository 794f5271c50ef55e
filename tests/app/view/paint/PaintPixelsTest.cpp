// Pixels that show the state: each test paints the whole view into an image and looks at
// the few pixels that must change with one piece of state.

#include "PaintScene.h"

#include <gtest/gtest.h>

#include <TuningNames.h>

#include <cmath>
#include <functional>

using painttest::Scene;
using painttest::distance;

namespace
{
    juce::Colour at (const juce::Image& img, float x, float y)
    {
        return img.getPixelAt ((int) std::floor (x), (int) std::floor (y));
    }

    void save (const juce::Image& img, const char* name)
    {
        auto file = juce::File (BRISQUALEN_PAINT_PNG_DIR).getChildFile (name);
        file.deleteFile();
        juce::FileOutputStream out (file);
        juce::PNGImageFormat().writeImageToStream (img, out);
    }

    // The rows of column x within [y0, y1) whose colour is within tol of c.
    std::vector<int> rowsLike (const juce::Image& img, int x, int y0, int y1, juce::Colour c, int tol)
    {
        std::vector<int> rows;
        for (int y = y0; y < y1; ++y)
            if (distance (img.getPixelAt (x, y), c) <= tol)
                rows.push_back (y);
        return rows;
    }

    // The smallest distance to c of the pixels of row y between x0 and x1.
    int nearestAlongRow (const juce::Image& img, float x0, float x1, float y, juce::Colour c)
    {
        int best = 255;
        for (int x = (int) x0; x <= (int) x1; ++x)
            best = juce::jmin (best, distance (img.getPixelAt (x, (int) y), c));
        return best;
    }

    //==============================================================================
    TEST (PaintPixels, DefaultViewPaintsEverySection)
    {
        Scene scene;
        const auto img = scene.render();
        save (img, "default.png");

        // The keyboard well, a white key's face and the note panel's card all show.
        const auto& s = scene.state;
        EXPECT_LE (distance (at (img, s.layout.keyboardArea.getX() - 3, s.layout.keyboardArea.getCentreY()), palette::well), 3);
        EXPECT_LE (distance (at (img, s.keyRect (0).getCentreX(), s.keyRect (0).getBottom() - 70), palette::keyWhiteShade), 12);
        EXPECT_LE (distance (at (img, s.layout.notePanel.getX() + 6, s.layout.notePanel.getBottom() - 30), palette::card), 3);
    }

    struct NeedleCase { double cents; float expectedRelative; bool overflowAbove; bool overflowBelow; };

    // The needle of a white key stands at −v/60 of the half height from the centre, clamped
    // at the ends, with an overflow triangle beyond ±60 cents.
    TEST (PaintPixels, NeedlePositionFollowsTheShownCents)
    {
        const NeedleCase cases[] = {
            { 30.0,  -0.5f, false, false },
            { -30.0,  0.5f, false, false },
            { 75.0,  -1.0f, true,  false },
            { -75.0,  1.0f, false, true },
        };

        for (const auto& c : cases)
        {
            Scene scene;
            auto& s = scene.state;
            const int key = 60 + 2;   // D4, a white key of octave 4 with no offset in Rast
            scene.tuning.keyOffsets[(size_t) key] = c.cents;
            scene.anim.shownCents[(size_t) key] = (float) c.cents;
            const auto img = scene.render();

            const auto R = s.keyRect (2);
            const juce::Rectangle<float> G (R.getX(), R.getY() + 14.0f, R.getWidth(), 0.6f * R.getHeight() - 24.0f);
            const float u = juce::jmin (G.getWidth() / 2.0f, 16.0f);
            const int column = (int) (G.getCentreX() + u / 4.0f);
            const auto rows = rowsLike (img, column, (int) G.getY() - 12, (int) G.getBottom() + 12, palette::accentLo, 24);

            ASSERT_FALSE (rows.empty()) << c.cents;
            const float middle = 0.5f * (float) (rows.front() + rows.back() + 1);
            const float expected = G.getCentreY() + c.expectedRelative * G.getHeight() / 2.0f;
            EXPECT_NEAR (middle, expected, 1.5f) << c.cents;

            // The overflow triangle's tip column: gold beyond the needle only when clamped.
            const auto tip = rowsLike (img, (int) G.getCentreX(), (int) G.getY() - 12, (int) G.getY() - 2, palette::accentLo, 40);
            const auto foot = rowsLike (img, (int) G.getCentreX(), (int) G.getBottom() + 2, (int) G.getBottom() + 12, palette::accentLo, 40);
            EXPECT_EQ (! tip.empty(), c.overflowAbove) << c.cents;
            EXPECT_EQ (! foot.empty(), c.overflowBelow) << c.cents;
        }
    }

    TEST (PaintPixels, NoNeedleBelowATwentiethOfACent)
    {
        Scene scene;
        auto& s = scene.state;
        const int key = 62;
        scene.tuning.keyOffsets[(size_t) key] = 0.04;
        scene.anim.shownCents[(size_t) key] = 0.04f;
        const auto img = scene.render();

        const auto R = s.keyRect (2);
        const juce::Rectangle<float> G (R.getX(), R.getY() + 14.0f, R.getWidth(), 0.6f * R.getHeight() - 24.0f);
        const int column = (int) (G.getCentreX() + 4.0f);
        EXPECT_TRUE (rowsLike (img, column, (int) G.getY(), (int) G.getBottom(), palette::accentLo, 24).empty());
    }

    TEST (PaintPixels, SelectedTabAndCardAreMarked)
    {
        Scene scene;
        auto& s = scene.state;
        scene.tuning.selectMakam (17);   // an Arabic makam, the third card of tab 1
        scene.showTab (1);
        scene.settleCents();
        scene.settle();
        const auto img = scene.render();
        save (img, "arabic-tab.png");

        // The underline sits below the Arabic tab only.
        const float lineY = s.layout.tabRects[0].getBottom() - 1.25f;
        EXPECT_LE (distance (at (img, s.layout.tabRects[1].getCentreX(), lineY), palette::text), 40);
        EXPECT_GT (distance (at (img, s.layout.tabRects[0].getCentreX(), lineY), palette::text), 100);

        // The selected card's outline is gold, its neighbours' edges are not.
        const int sel = s.selectedCard();
        ASSERT_EQ (sel, 2);
        const auto card = s.cardRowGeometry().cardRect (sel);
        const auto other = s.cardRowGeometry().cardRect (0);
        const auto gold = palette::accent.withAlpha (0.7f);
        const auto outline = at (img, card.getCentreX(), card.getY());
        EXPECT_LE (distance (outline, palette::cardHi.overlaidWith (gold)), 30);
        EXPECT_GT (distance (at (img, other.getCentreX(), other.getY()), palette::cardHi.overlaidWith (gold)), 60);
    }

    TEST (PaintPixels, KararRowDimsOnAScalaSource)
    {
        auto markerColour = [] (bool scala)
        {
            Scene scene;
            if (scala)
                scene.tuning.selectScala ("Pelog", { 120.0, 270.0, 540.0, 670.0, 785.0, 950.0, 1200.0 });
            scene.settleCents();
            scene.settle();
            const auto img = scene.render();
            if (scala)
                save (img, "scala.png");
            // Just inside the marker disc, away from its label.
            const auto& q = scene.layout.kararSquares[0];
            return img.getPixelAt (q.getX() + 4, q.getCentreY());
        };

        const auto full = markerColour (false), dim = markerColour (true);
        EXPECT_LE (distance (full, palette::accent), 12);
        EXPECT_LE (distance (dim, palette::bg.overlaidWith (palette::accent.withAlpha (0.4f))), 12);
    }

    TEST (PaintPixels, MissingPortShowsTheRedBox)
    {
        Scene scene;
        scene.engine.portStatus = "error";
        scene.settle();
        const auto img = scene.render();
        save (img, "port-error.png");

        const auto& box = scene.painted.portStatusRect;
        ASSERT_GT (box.getWidth(), 60.0f);
        // Inside the box, above its text.
        const auto fill = at (img, box.getX() + 4.0f, box.getY() + 2.0f);
        EXPECT_LE (distance (fill, palette::bg.overlaidWith (palette::error.withAlpha (0.1f))), 6);
        EXPECT_GT (distance (fill, palette::bg), 6);

        Scene ready;
        const auto okImg = ready.render();
        EXPECT_LE (distance (at (okImg, ready.painted.portStatusRect.getX() + 4.0f, ready.painted.portStatusRect.getY() + 2.0f),
                             palette::bg), 4);
    }

    TEST (PaintPixels, HeldKeysLightUp)
    {
        Scene scene;
        auto& s = scene.state;
        const int white = 60, black = 61;   // C4 and C♯4
        scene.anim.glow[(size_t) white] = scene.anim.glow[(size_t) black] = 1.0f;
        scene.heldCount[(size_t) white] = scene.heldCount[(size_t) black] = 1;
        const auto lit = scene.render();

        Scene dark;
        const auto unlit = dark.render();

        // Near the bottom of the white key the glow adds gold; the black key brightens.
        const auto W = s.keyRect (0), B = s.keyRect (1);
        const auto wl = at (lit, W.getX() + 4.0f, W.getBottom() - 4.0f), wu = at (unlit, W.getX() + 4.0f, W.getBottom() - 4.0f);
        EXPECT_GT (wu.getBlue() - wl.getBlue(), 20);                // less blue: warmer
        const auto bl = at (lit, B.getX() + 3.0f, B.getY() + 4.0f), bu = at (unlit, B.getX() + 3.0f, B.getY() + 4.0f);
        EXPECT_GT (bl.getRed() - bu.getRed(), 8);

        // A key held outside the shown octave brings up the indicator at the well's right edge.
        Scene outside;
        outside.heldCount[90] = 1;
        const auto ind = outside.render();
        const auto well = outside.layout.keyboardArea.toFloat().expanded (6.0f);
        EXPECT_LE (distance (at (ind, well.getRight() - 10.0f, well.getCentreY() + 14.0f), palette::cardHi), 6);
        EXPECT_GT (distance (at (unlit, well.getRight() - 10.0f, well.getCentreY() + 14.0f), palette::cardHi), 6);
    }

    TEST (PaintPixels, SelectedKeyIsOutlined)
    {
        Scene scene;
        auto& s = scene.state;
        scene.tuning.selectedNote = 61;   // a black key: accent outline
        const auto img = scene.render();
        const auto B = s.keyRect (1);
        EXPECT_LE (nearestAlongRow (img, B.getX(), B.getX() + 4.0f, B.getCentreY(), palette::accent), 30);

        scene.tuning.selectedNote = 62;   // a white key: dark gold
        const auto img2 = scene.render();
        const auto W = s.keyRect (2);
        EXPECT_LE (nearestAlongRow (img2, W.getX(), W.getX() + 4.0f, W.getCentreY() + 40.0f, palette::accentLo), 30);
        // The black key is no longer outlined.
        EXPECT_GT (nearestAlongRow (img2, B.getX(), B.getX() + 4.0f, B.getCentreY(), palette::accent), 60);
    }

    TEST (PaintPixels, ToastSnapshotIsMadeOncePerMessage)
    {
        Scene scene;
        auto& s = scene.state;
        s.statusText = "Loaded pelog.scl";
        s.statusTime = 10.0;
        scene.anim.animClock = 11.0;
        const auto img = scene.render();
        save (img, "toast.png");

        const auto* first = scene.cache.snapshot.getPixelData();
        const auto* firstShadow = scene.cache.toastShadow.getPixelData();
        ASSERT_NE (first, nullptr);

        scene.anim.animClock = 11.5;
        scene.render();
        EXPECT_EQ (scene.cache.snapshot.getPixelData(), first);
        EXPECT_EQ (scene.cache.toastShadow.getPixelData(), firstShadow);

        s.statusTime = 11.5;    // a new message
        scene.anim.animClock = 12.0;
        scene.render();
        EXPECT_NE (scene.cache.snapshot.getPixelData(), first);

        // The toast shows centred above the footer, a frosted card over the keys.
        const auto plain = Scene().render();
        const float cy = (float) s.layout.footerArea.getY() - 48.0f + 18.0f;
        const auto over = at (img, s.width / 2.0f + 60.0f, cy - 12.0f), under = at (plain, s.width / 2.0f + 60.0f, cy - 12.0f);
        EXPECT_LT (over.getBrightness(), under.getBrightness() - 0.2f);
    }

    TEST (PaintPixels, ToastFadesOutAfterItsTime)
    {
        Scene scene;
        auto& s = scene.state;
        s.statusText = "Values reset";
        s.statusTime = 10.0;
        scene.anim.animClock = 12.9;
        const auto gone = scene.render();
        Scene none;
        const auto plain = none.render();

        const int y = s.layout.footerArea.getY() - 30;
        EXPECT_EQ (gone.getPixelAt (s.width / 2, y), plain.getPixelAt (s.width / 2, y));
        EXPECT_FALSE (scene.cache.snapshot.isValid());   // never made for a toast not shown
    }

    TEST (PaintPixels, DropOverlayCoversTheView)
    {
        Scene scene;
        scene.state.dragOver = true;
        const auto img = scene.render();
        save (img, "drop.png");
        const auto plain = Scene().render();
        // The bright white key darkens under the overlay.
        const auto W = scene.state.keyRect (0);
        EXPECT_LT (at (img, W.getCentreX(), W.getBottom() - 70).getBrightness(),
                   at (plain, W.getCentreX(), W.getBottom() - 70).getBrightness() * 0.5f);
    }
}

namespace
{
    bool sameImage (const juce::Image& a, const juce::Image& b)
    {
        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                    return false;
        return true;
    }

    // Keys and cards are drawn from cached layers: a frame after any change must look as a
    // frame of a fresh view in that state.
    TEST (PaintPixels, CachedLayersFollowEveryChange)
    {
        using Change = std::function<void (Scene&)>;
        const std::pair<const char*, Change> changes[] = {
            { "glow",      [] (Scene& c) { c.anim.glow[62] = 0.5f; } },
            { "cents",     [] (Scene& c) { c.anim.shownCents[65] = 12.0f; } },
            { "offset",    [] (Scene& c) { c.tuning.keyOffsets[65] = 0.3; } },
            { "selection", [] (Scene& c) { c.tuning.selectedNote = 61; } },
            { "hover",     [] (Scene& c) { c.anim.keyHover[4] = 1.0f; c.anim.cardHighlights[2] = 0.6f; } },
            { "language",  [] (Scene& c) { c.state.language = "tr"; } },
            { "karar",     [] (Scene& c) { c.tuning.karar = 5; } },
            { "scroll",    [] (Scene& c) { c.anim.cardScroll = c.anim.cardScrollTarget = 200.0f; } },
            { "marker",    [] (Scene& c) { c.anim.selectionFade = 0.3f; } },
            { "delete",    [] (Scene& c) { c.showTab (2); c.presets[0].file = juce::File ("/tmp/x.json");
                                           c.state.hoverCard = 0; c.state.mouseOver = true;
                                           c.state.mouse = c.state.cardRowGeometry().deleteCrossRect (0).getCentre(); } },
        };

        for (const auto& [name, change] : changes)
        {
            Scene warm;
            warm.render();
            change (warm);
            const auto after = warm.render();

            Scene cold;
            change (cold);
            EXPECT_TRUE (sameImage (after, cold.render())) << name;
        }
    }
}
