#pragma once

// Text drawing shared by the painting files: plain text with an ellipsis, and fitted text in
// a rectangle rounded to whole pixels. Message thread only.

#include <juce_gui_basics/juce_gui_basics.h>

namespace painttext
{
    /** text in r with ellipsis, in the current font and colour. */
    inline void draw (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> r,
                      juce::Justification j)
    {
        g.drawText (text, r, j, true);
    }

    /** drawFittedText into r with each coordinate rounded to the nearest whole pixel. */
    void fitted (juce::Graphics&, const juce::String& text, juce::Rectangle<float> r,
                 juce::Justification, int maxLines, float minScale);

    /** image at (x, y), whole: Graphics draws images with the current colour's alpha. */
    inline void blit (juce::Graphics& g, const juce::Image& image, int x, int y)
    {
        g.setOpacity (1.0f);
        g.drawImageAt (image, x, y);
    }

    /** Sizes below 0 become 0. */
    inline juce::Rectangle<float> nonNegative (float x, float y, float w, float h)
    {
        return { x, y, juce::jmax (0.0f, w), juce::jmax (0.0f, h) };
    }
}
