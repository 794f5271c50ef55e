#include "PaintScene.h"

#include <TuningNames.h>
#include <UiText.h>

namespace painttest
{
    Scene::Scene()
    {
        auto& s = state;
        s.tuning = &tuning;
        s.presets = &presets;
        s.cache = &cache;

        PresetEntry empty;
        empty.name = uiText ("en", "emptyPreset");
        empty.base = uiText ("en", "emptyBase");
        for (int k = 0; k < 12; ++k)
            empty.cents[k] = 100.0 * k;
        presets.push_back (empty);

        // The layout at 820 x 520.
        s.footerArea = { 0, 470, 820, 50 };
        s.headerArea = { 20, 0, 780, 52 };
        s.tabsArea = { 20, 52, 780, 96 };
        s.cardRow = { 20, 88, 780, 60 };
        s.kararRow = { 20, 158, 780, 34 };
        s.notePanel = { 557, 200, 243, 258 };
        s.keyboardHeader = { 20, 200, 517, 32 };
        s.keyboardArea = { 26, 246, 505, 206 };
        s.menuButtonRect = { 774, 10, 32, 32 };
        s.langPillRects = { juce::Rectangle<float> (686, 14, 36, 24), juce::Rectangle<float> (722, 14, 36, 24) };
        s.octaveDownBounds = { 20, 202, 28, 28 };
        s.octaveUpBounds = { 144, 202, 28, 28 };
        s.centsEditorBounds = { 575, 374, 165, 32 };
        s.inputBoxBounds = { 90, 481, 182, 28 };

        for (int k = 0; k < 12; ++k)
            s.kararSquares[(size_t) k] = { 86 + 32 * k, 161, 28, 28 };

        float x = (float) s.tabsArea.getX() - 10.0f;
        const char* const tabKeys[] = { "tabTr", "tabAr", "tabMine" };

        for (int i = 0; i < 3; ++i)
        {
            const float w = textWidth (makeFont (13.0f, Medium), uiText ("en", tabKeys[i])) + 20.0f;
            s.tabRects[(size_t) i] = { x, 52.0f, w, 28.0f };
            x += w + 6.0f;
        }

        const auto K = s.keyboardArea.toFloat();
        const float slot = K.getWidth() / 7.0f;
        const int whites[] = { 0, 2, 4, 5, 7, 9, 11 };
        const int blacks[] = { 1, 3, 6, 8, 10 }, boundaries[] = { 0, 1, 3, 4, 5 };

        for (int i = 0; i < 7; ++i)
            s.keyRects[(size_t) whites[i]] = { K.getX() + (float) i * slot + 2.0f, K.getY(), slot - 4.0f, K.getHeight() };

        for (int i = 0; i < 5; ++i)
            s.keyRects[(size_t) blacks[i]] = { K.getX() + (float) (boundaries[i] + 1) * slot - 0.29f * slot, K.getY(),
                                               0.58f * slot, 0.6f * K.getHeight() };

        // The background the layout caches per size.
        s.background = juce::Image (juce::Image::RGB, s.width, s.height, true, juce::SoftwareImageType());
        {
            juce::Graphics bg (s.background);
            bg.fillAll (palette::bg);
            const float W = (float) s.width, H = (float) s.height;
            bg.setGradientFill (juce::ColourGradient (juce::Colours::white.withAlpha (0.025f), W / 2.0f, -0.2f * H,
                                                      juce::Colours::white.withAlpha (0.0f), W / 2.0f, 0.55f * H, true));
            bg.fillAll();
        }

        s.engine.portStatus = "ok";
        s.engine.portName = "Brisqualen";
        s.inputSelected = true;

        showTab (0);
        settleCents();
        settle();
    }

    void Scene::showTab (int tab)
    {
        state.currentTab = tab;
        state.cards.clear();

        if (tab == 2)
        {
            if (! tuning.source.sclDegrees.empty())
                state.cards.push_back ({ PaintCardItem::scala, 0 });

            for (int i = 0; i < (int) presets.size(); ++i)
                state.cards.push_back ({ PaintCardItem::preset, i });
        }
        else
        {
            for (int i = 0; i < makamCount(); ++i)
                if (isArabicMakam (i) == (tab == 1))
                    state.cards.push_back ({ PaintCardItem::makam, i });
        }

        state.cardHighlights.assign (state.cards.size(), 0.0f);
        state.cardScroll = state.cardScrollTarget = 0.0f;
    }

    void Scene::settle()
    {
        auto& s = state;
        const auto& tab = s.tabRects[(size_t) s.currentTab];
        s.underlineX = tab.getX();
        s.underlineWidth = tab.getWidth();

        const int sel = selectedCardIndex (s);
        s.selectionFade = sel >= 0 ? 1.0f : 0.0f;
        s.cardMarkerX = sel >= 0 ? 144.0f * (float) sel : -1.0f;

        const auto& sq = s.kararSquares[(size_t) tuning.karar];
        s.kararMarkerX = (float) (sq.getX() + sq.getWidth() / 2);
        s.pillThumbX = s.langPillRects[s.language == "tr" ? 1 : 0].getX();

        // The output-mode thumb follows the segments of the last paint.
        juce::Image scratch (juce::Image::ARGB, s.width, s.height, true);
        juce::Graphics g (scratch);
        paintFooter (g, s, painted);
        const auto& seg = painted.modeSegmentRects[s.engine.outputMode == "auto" ? 0 : s.engine.outputMode == "mts" ? 1 : 2];
        s.segmentThumbX = seg.getX();
        s.segmentThumbWidth = seg.getWidth();
    }

    void Scene::settleCents()
    {
        for (int i = 0; i < 128; ++i)
            state.shownCents[(size_t) i] = (float) tuning.keyOffsets[(size_t) i];
    }

    juce::Image Scene::render()
    {
        juce::Image image (juce::Image::RGB, state.width, state.height, true, juce::SoftwareImageType());
        juce::Graphics g (image);
        paintView (g, state, painted);
        return image;
    }

    int distance (juce::Colour a, juce::Colour b)
    {
        return juce::jmax (std::abs (a.getRed() - b.getRed()), std::abs (a.getGreen() - b.getGreen()),
                           std::abs (a.getBlue() - b.getBlue()));
    }
}
