// One frame of the main view at 820 x 520 in the software renderer, in a steady animated
// state: a toast showing (its snapshot and shadow already cached) and a key held. Beside it,
// each painted section alone over the same state without the view.

#include "PaintScene.h"

#include <DremView.h>

#include <benchmark/benchmark.h>

namespace
{
    // The real view with its child controls, as the window paints it.
    void paintFrame (benchmark::State& bench)
    {
        juce::ScopedJuceInitialiser_GUI gui;
        DremView view ([] (const juce::var&) {});
        view.setSize (820, 520);

        double t = 100.0;
        view.tickAnimation (t);
        view.setStatus (juce::String::fromUTF8 ("Preset \xe2\x80\x9cRast mine\xe2\x80\x9d saved"), false);
        view.pressScreenKey (62, 100, true);

        // Let the markers, thumbs and the ripple settle, as after half a second on screen.
        for (int i = 0; i < 30; ++i)
        {
            juce::Image scratch (juce::Image::RGB, 820, 520, true);
            juce::Graphics g (scratch);
            view.paintEntireComponent (g, true);
            view.tickAnimation (t += 1.0 / 60.0);
        }

        juce::Image image (juce::Image::RGB, 820, 520, true, juce::SoftwareImageType());
        int frame = 0;

        for (auto _ : bench)
        {
            // Stay inside the toast's steady part, as a 60 Hz display would see it.
            view.tickAnimation (100.5 + (frame++ % 90) / 60.0);
            juce::Graphics g (image);
            view.paintEntireComponent (g, true);
            benchmark::DoNotOptimize (image.getPixelAt (410, 430));
        }
    }

    // Each section alone, to see where a frame's time goes.
    void paintSection (benchmark::State& bench)
    {
        juce::ScopedJuceInitialiser_GUI gui;
        painttest::Scene scene;
        auto& s = scene.state;
        scene.heldCount[62] = 1;
        scene.anim.glow[62] = 1.0f;
        juce::Image image (juce::Image::RGB, s.width, s.height, true, juce::SoftwareImageType());

        for (auto _ : bench)
        {
            juce::Graphics g (image);
            switch (bench.range (0))
            {
                case 0: paintBackground (g, s); break;
                case 1: paintHeader (g, s); break;
                case 2: paintTabsAndCards (g, s, scene.painted); break;
                case 3: paintKararRow (g, s); break;
                case 4: paintKeyboard (g, s); break;
                case 5: paintNotePanel (g, s); break;
                default: paintFooter (g, s, scene.painted); break;
            }
        }
    }
}

BENCHMARK (paintSection)->DenseRange (0, 6)->Unit (benchmark::kMillisecond);
BENCHMARK (paintFrame)->Unit (benchmark::kMillisecond)->MinTime (2.0);
BENCHMARK_MAIN();
