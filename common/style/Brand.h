#pragma once

// The logo, the maker's brand mark and the two drop-shadow presets of the common style.
//
//     drawAppLogo (g, { 16.0f, 12.0f, 28.0f, 28.0f }, false);    // header logo
//     drawSmallShadow (g, cardPath);                             // shadow first,
//     g.setColour (palette::card);  g.fillPath (cardPath);       // then the shape
//
// Both marks are designed in a 24 x 24 box and scaled by min(width, height) / 24 with the box's
// origin at the area's top-left corner: in an area that is not square they sit at its left or
// top edge. All colours come from the palette. Message thread; none of these can fail.

#include <juce_graphics/juce_graphics.h>

/** The application logo: two light bars beside a gold needle on a round foot, with a faint
    zero mark above the needle once the logo is larger than 24.5 pixels. withPlate draws it
    on its own dark rounded plate, as the tray icon does.
*/
void drawAppLogo (juce::Graphics&, juce::Rectangle<float> area, bool withPlate);

/** The maker's brand mark: the monogram stroke in ink and a four-point sparkle in star. */
void drawBrandMark (juce::Graphics&, juce::Rectangle<float> area);

/** The shadow of shape (black 35 %, radius 6, offset 0, 2), drawn alone: fill the shape after. */
void drawSmallShadow (juce::Graphics&, const juce::Path& shape);

/** The shadow of shape (black 50 %, radius 28, offset 0, 10), drawn alone: fill the shape after. */
void drawLargeShadow (juce::Graphics&, const juce::Path& shape);
