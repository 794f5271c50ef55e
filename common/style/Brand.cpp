/*
 * Draws two vector marks and two shadow presets. Both marks give their coordinates in a 24-unit
 * design box, take a factor from designScale and move the scaled box to the area's corner. The
 * application logo builds its paths on each call, while the brand mark reuses paths that are
 * parsed once.
 */
#include "Brand.h"

#include "DremLookAndFeel.h"

using namespace juce;

namespace
{
    float designScale (Rectangle<float> area)
    {
        return jmin (area.getWidth(), area.getHeight()) / 24.0f;
    }

    struct BrandPaths
    {
        Path letter, sparkle, letterOutline;

        BrandPaths()
        {
            // The monogram: one open stroke, a V whose right arm lifts toward the sparkle.
            letter = Drawable::parseSVGPath ("M6.9 5.1 C8.9 9.4 10.1 15.1 11.2 19.9 C12.4 15 14.2 10.6 16.7 8.6");
            sparkle = Drawable::parseSVGPath ("M19.4 0.4 Q19.4 4.6 23.6 4.6 Q19.4 4.6 19.4 8.8 "
                                              "Q19.4 4.6 15.2 4.6 Q19.4 4.6 19.4 0.4 Z");
            // Turns the stroke into a filled outline in design units, so the 2.7 line width scales
            // with the mark when drawBrandMark fills it.
            PathStrokeType (2.7f, PathStrokeType::curved, PathStrokeType::rounded)
                .createStrokedPath (letterOutline, letter);
        }
    };

    const BrandPaths& brandPaths()
    {
        // Built on the first call and kept for the life of the process, so later draws parse
        // nothing.
        static const BrandPaths paths;
        return paths;
    }
}

void drawAppLogo (Graphics& g, Rectangle<float> area, bool withPlate)
{
    const auto s = designScale (area);
    const auto t = AffineTransform::scale (s).translated (area.getX(), area.getY());

    if (withPlate)
    {
        g.setColour (palette::bg);
        g.fillRoundedRectangle (area.getX(), area.getY(), 24.0f * s, 24.0f * s, 5.6f * s);
    }

    Path bars;
    bars.addRoundedRectangle (4.2f, 7.0f, 4.8f, 12.4f, 2.0f, 2.0f, false, false, true, true);
    bars.addRoundedRectangle (15.0f, 7.0f, 4.8f, 12.4f, 2.0f, 2.0f, false, false, true, true);
    g.setColour (palette::text);
    g.fillPath (bars, t);

    if (24.0f * s > 24.5f)
    {
        g.setColour (palette::faint);
        g.fillRoundedRectangle (Rectangle<float> (11.4f, 3.4f, 1.2f, 2.4f).transformedBy (t), 0.6f * s);
    }

    Path stem, needle;
    stem.startNewSubPath (12.0f, 19.4f);
    stem.lineTo (13.9f, 4.3f);
    PathStrokeType (1.6f, PathStrokeType::curved, PathStrokeType::rounded).createStrokedPath (needle, stem);
    // The foot is centred on the stem's lower end: 10.5 + 1.5 = 12 and 17.9 + 1.5 = 19.4.
    needle.addEllipse (10.5f, 17.9f, 3.0f, 3.0f);
    g.setColour (palette::accent);
    g.fillPath (needle, t);
}

void drawBrandMark (Graphics& g, Rectangle<float> area)
{
    const auto& paths = brandPaths();
    // The steps apply in order: 24 units shrink to 20.4, the shift of 1.8 centres them in the box,
    // and only then does the area's scale apply.
    const auto t = AffineTransform::scale (0.85f)
                       .translated (1.8f, 1.8f)
                       .scaled (designScale (area))
                       .translated (area.getX(), area.getY());

    g.setColour (palette::ink);
    g.fillPath (paths.letterOutline, t);
    g.setColour (palette::star);
    g.fillPath (paths.sparkle, t);
}

void drawSmallShadow (Graphics& g, const Path& shape)
{
    DropShadow (Colour (0x59000000), 6, { 0, 2 }).drawForPath (g, shape);
}

void drawLargeShadow (Graphics& g, const Path& shape)
{
    DropShadow (Colour (0x80000000), 28, { 0, 10 }).drawForPath (g, shape);
}
