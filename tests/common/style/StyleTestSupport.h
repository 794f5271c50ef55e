#pragma once

// Drawing into images with no display, and pixel checks against palette colours. The binary
// also takes tests/fixtures/JuceGuiEnvironment.cpp, its JUCE GUI environment.

#include <DremLookAndFeel.h>

#include <gtest/gtest.h>

#include <functional>

namespace styletest
{
    /** An image of (width x height) * scale, filled with background, drawn by draw under a
        scale transform: at scale 2 a 1-pixel outline on a half-pixel edge covers whole
        device pixels, so edge pixels show the outline colour unmixed with fills.
    */
    juce::Image render (int width, int height, float scale, juce::Colour background,
                        const std::function<void (juce::Graphics&)>& draw);

    /** Each channel (alpha included) within tolerance. */
    ::testing::AssertionResult colourNear (juce::Colour actual, juce::Colour expected, int tolerance = 2);

    /** The pixel of area differing most from background: for text, a fully covered pixel of
        a stem, so its colour is the text colour.
    */
    juce::Colour inkiest (const juce::Image&, juce::Rectangle<int> area, juce::Colour background);

    /** The bounds of the pixels in image for which keep is true (empty when none). */
    juce::Rectangle<int> boundsWhere (const juce::Image&, const std::function<bool (juce::Colour)>& keep);
}
