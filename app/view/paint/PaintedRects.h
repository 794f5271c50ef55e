#pragma once

// The rectangles that painting places and the mouse handlers, tooltips and animation read.

#include <juce_graphics/juce_graphics.h>

#include <array>

/** Each is empty until the first paint; a hidden arrow or badge is empty. */
struct PaintedRects
{
    juce::Rectangle<float> scrollLeftRect, scrollRightRect;
    std::array<juce::Rectangle<float>, 3> modeSegmentRects;   // 0 auto, 1 MTS-ESP, 2 MPE
    juce::Rectangle<float> mtsBadgeRect;
    juce::Rectangle<float> portStatusRect;
};
