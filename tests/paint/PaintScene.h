#pragma once

// A painted view without a window: the state of the main view at 820 x 520 with every
// rectangle where the layout puts it, Rast on C, animations settled, English. The state
// refers to the scene's layout, animation, tuning, presets, engine status and held keys;
// tests change those.

#include <ViewPaint.h>

#include <DremLookAndFeel.h>

#include <memory>

namespace painttest
{
    struct Scene
    {
        Scene();
        Scene (const Scene&) = delete;

        DremLookAndFeel lookAndFeel;   // holds the typefaces for the scene's life
        ViewLayout layout;
        ViewAnimation anim;
        TuningModel tuning;
        std::vector<PresetEntry> presets;
        EngineStatus engine;
        std::array<int, 128> heldCount {};
        ViewPaintState state { layout, anim, tuning, presets, engine, heldCount };
        PaintedRects painted;
        PaintCache cache;

        /** The cards of a tab as the layout lists them (presets on tab 2). */
        void showTab (int tab);
        /** Puts the markers and thumbs where the animation lets them settle. */
        void settle();
        /** The shown cents equal to the offsets. */
        void settleCents();
        /** paintView into a fresh image of the view's size. */
        juce::Image render();
    };

    /** Distance of two colours: the largest channel difference (alpha ignored). */
    int distance (juce::Colour a, juce::Colour b);
}
