/*
 * Builds a complete view state by hand and paints it into an image, standing in for the layout and
 * animation code of a live window. The constructor fills the rectangles, a default preset and the
 * background, then calls showTab, settleCents and settle to bring the animation to rest. Tests
 * change the model or engine members, call the matching settle method again, and render. The state
 * refers to those members, so changes reach the next paint, but card lists and marker positions
 * are computed only when showTab and settle run.
 */
#include "PaintScene.h"

#include <TuningNames.h>
#include <UiText.h>

namespace painttest
{
    Scene::Scene()
    {
        auto& s = state;
        s.cache = &cache;

        PresetEntry empty;
        empty.name = uiText ("en", "emptyPreset");
        empty.base = uiText ("en", "emptyBase");
        // Twelve equal steps: key 3 is at 300 cents.
        for (int k = 0; k < 12; ++k)
            empty.cents[k] = 100.0 * k;
        presets.push_back (empty);

        // The layout at 820 x 520.
        auto& L = layout;
        L.footerArea = { 0, 470, 820, 50 };
        L.headerArea = { 20, 0, 780, 52 };
        L.tabsArea = { 20, 52, 780, 96 };
        L.cardRow = { 20, 88, 780, 60 };
        L.kararRow = { 20, 158, 780, 34 };
        L.notePanel = { 557, 200, 243, 258 };
        L.keyboardHeader = { 20, 200, 517, 32 };
        L.keyboardArea = { 26, 246, 505, 206 };
        L.menuButtonRect = { 774, 10, 32, 32 };
        L.langPillRects = { juce::Rectangle<float> (686, 14, 36, 24), juce::Rectangle<float> (722, 14, 36, 24) };
        L.octaveDownBounds = { 20, 202, 28, 28 };
        L.octaveUpBounds = { 144, 202, 28, 28 };
        L.centsEditorBounds = { 575, 374, 165, 32 };
        L.inputBoxBounds = { 90, 481, 182, 28 };

        // A step of 32 for squares 28 wide leaves gaps of 4: key 0 spans x 86 to 114 and key 1
        // starts at 118.
        for (int k = 0; k < 12; ++k)
            L.kararSquares[(size_t) k] = { 86 + 32 * k, 161, 28, 28 };

        // Starts at x 10, since each tab is 20 wider than its text: a label centred in the first
        // tab begins at 20, the left edge of the tabs area. With a text width of 40 the tab is 60
        // wide and the next starts at 76.
        float x = (float) L.tabsArea.getX() - 10.0f;
        const char* const tabKeys[] = { "tabTr", "tabAr", "tabMine" };

        for (int i = 0; i < 3; ++i)
        {
            const float w = textWidth (makeFont (13.0f, Medium), uiText ("en", tabKeys[i])) + 20.0f;
            L.tabRects[(size_t) i] = { x, 52.0f, w, 28.0f };
            x += w + 6.0f;
        }

        // The background the layout caches per size.
        s.background = juce::Image (juce::Image::RGB, s.width, s.height, true, juce::SoftwareImageType());
        {
            juce::Graphics bg (s.background);
            bg.fillAll (palette::bg);
            // A radial glow centred above the top edge: at 820 x 520 its centre is (410, -104) and
            // it fades out at a radius of 390, reaching y 286 in the middle.
            const float W = (float) s.width, H = (float) s.height;
            bg.setGradientFill (juce::ColourGradient (juce::Colours::white.withAlpha (0.025f), W / 2.0f, -0.2f * H,
                                                      juce::Colours::white.withAlpha (0.0f), W / 2.0f, 0.55f * H, true));
            bg.fillAll();
        }

        engine.portStatus = "ok";
        engine.portName = "Brisqualen";
        s.inputSelected = true;

        // showTab goes before settle, which places the underline by the current tab.
        showTab (0);
        settleCents();
        settle();
    }

    // Highlights are resized to one per card and scrolling returns to the start. The underline and
    // card marker stay where they were until settle is called. Call this again after changing the
    // tuning's source or the number of presets, as the cards are built from both.
    void Scene::showTab (int tab)
    {
        anim.currentTab = tab;
        state.cards = cardItems (tab, tuning.source, presets.size());
        anim.cardHighlights.assign (state.cards.size(), 0.0f);
        anim.cardScroll = anim.cardScrollTarget = 0.0f;
    }

    void Scene::settle()
    {
        auto& s = state;
        const auto& tab = layout.tabRects[(size_t) anim.currentTab];
        anim.underlineX = tab.getX();
        anim.underlineWidth = tab.getWidth();

        const int sel = s.selectedCard();
        // A negative index means no selected card: the marker fades out and -1 stands for no
        // position. Card 2 puts it at twice the card pitch.
        anim.selectionFade = sel >= 0 ? 1.0f : 0.0f;
        anim.cardMarkerX = sel >= 0 ? CardRowGeometry::cardPitch * (float) sel : -1.0f;

        const auto& sq = layout.kararSquares[(size_t) tuning.karar];
        // The marker is placed by its centre: for karar 2 the square starts at 150, so this is
        // 164.
        anim.kararMarkerX = (float) (sq.getX() + sq.getWidth() / 2);
        anim.pillThumbX = layout.langPillRects[s.language == "tr" ? 1 : 0].getX();

        // The output-mode thumb follows the segments of the last paint.
        juce::Image scratch (juce::Image::ARGB, s.width, s.height, true);
        juce::Graphics g (scratch);
        // Painted only for the segment rectangles it leaves in painted, so it must run before they
        // are read; the scratch image is dropped.
        paintFooter (g, s, painted);
        // Segment 0 is "auto", 1 is "mts", and any other mode falls to 2.
        const auto& seg = painted.modeSegmentRects[engine.outputMode == "auto" ? 0 : engine.outputMode == "mts" ? 1 : 2];
        anim.segmentThumbX = seg.getX();
        anim.segmentThumbWidth = seg.getWidth();
    }

    void Scene::settleCents()
    {
        anim.showCents (tuning.keyOffsets);
    }

    juce::Image Scene::render()
    {
        juce::Image image (juce::Image::RGB, state.width, state.height, true, juce::SoftwareImageType());
        juce::Graphics g (image);
        // Also passes painted, so the rectangles in it belong to the latest render.
        paintView (g, state, painted);
        return image;
    }

    int distance (juce::Colour a, juce::Colour b)
    {
        // For (10, 20, 30) and (14, 20, 21) the differences are 4, 0 and 9, so the distance is 9.
        return juce::jmax (std::abs (a.getRed() - b.getRed()), std::abs (a.getGreen() - b.getGreen()),
                           std::abs (a.getBlue() - b.getBlue()));
    }
}
