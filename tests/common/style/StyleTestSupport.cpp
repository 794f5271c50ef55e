/*
 * Draws into software images and inspects the result pixel by pixel, so style tests need no
 * window. A test passes its drawing code to render, then either picks out a colour with inkiest
 * and judges it with colourNear, or measures a shape with boundsWhere. The functions share no
 * state, and the searches scan row by row from the top left.
 */
#include "StyleTestSupport.h"

#include <cstdlib>

namespace styletest
{
    juce::Image render (int width, int height, float scale, juce::Colour background,
                        const std::function<void (juce::Graphics&)>& draw)
    {
        // The size is rounded to whole pixels: 15 x 9 at scale 1.5 gives 23 x 14. The image starts
        // cleared, so a transparent background needs no fill.
        juce::Image image (juce::Image::ARGB, juce::roundToInt ((float) width * scale),
                           juce::roundToInt ((float) height * scale), true, juce::SoftwareImageType());
        juce::Graphics g (image);

        if (! background.isTransparent())
            g.fillAll (background);

        // Comes after the fill, so draw works in unscaled coordinates while the background covers
        // the whole image.
        g.addTransform (juce::AffineTransform::scale (scale));
        draw (g);
        return image;
    }

    ::testing::AssertionResult colourNear (juce::Colour actual, juce::Colour expected, int tolerance)
    {
        const int d[] = { actual.getAlpha() - expected.getAlpha(), actual.getRed() - expected.getRed(),
                          actual.getGreen() - expected.getGreen(), actual.getBlue() - expected.getBlue() };

        for (auto v : d)
            if (std::abs (v) > tolerance)
                return ::testing::AssertionFailure() << "colour " << actual.toDisplayString (true)
                                                     << ", expected " << expected.toDisplayString (true)
                                                     << " (tolerance " << tolerance << ")";
        return ::testing::AssertionSuccess();
    }

    juce::Colour inkiest (const juce::Image& image, juce::Rectangle<int> area, juce::Colour background)
    {
        juce::Colour best = background;
        // Below any real distance, so the first pixel visited is taken even if it equals the
        // background. An area wholly outside the image visits none and returns background.
        int bestDistance = -1;

        area = area.getIntersection (image.getBounds());

        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
            {
                const auto c = image.getPixelAt (x, y);
                const auto distance = std::abs (c.getRed() - background.getRed())
                                    + std::abs (c.getGreen() - background.getGreen())
                                    + std::abs (c.getBlue() - background.getBlue());
                // Strictly greater, so the first of several equally distant pixels wins.
                if (distance > bestDistance)
                {
                    bestDistance = distance;
                    best = c;
                }
            }

        return best;
    }

    juce::Rectangle<int> boundsWhere (const juce::Image& image, const std::function<bool (juce::Colour)>& keep)
    {
        juce::Rectangle<int> bounds;
        bool any = false;

        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                if (keep (image.getPixelAt (x, y)))
                {
                    const juce::Rectangle<int> pixel (x, y, 1, 1);
                    // The first match replaces the empty rectangle and later ones extend it:
                    // pixels (2, 3) and (5, 4) give x 2, y 3, width 4, height 2.
                    bounds = any ? bounds.getUnion (pixel) : pixel;
                    any = true;
                }

        return bounds;
    }
}
