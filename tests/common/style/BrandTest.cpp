/*
 * Draws the logo, the brand mark and the shadows into off-screen images and checks the pixels that
 * result. The logo is probed at chosen points, the mark by the bounds of its coloured and its grey
 * pixels, and the shadows by their alpha around a card. The images start out transparent, so a
 * pixel with no alpha is one that nothing was drawn on.
 */
#include "StyleTestSupport.h"

#include <Brand.h>

using namespace juce;
using styletest::colourNear;
using styletest::render;

namespace
{
    struct Probe
    {
        // In device pixels, that is, logical units times the scale of the case: x = 64 is the
        // middle of a 32-unit logo drawn at 4x.
        int x, y;
        Colour expected;   // transparentBlack: nothing drawn there
        const char* what;
    };
}

TEST (AppLogo, GeometryAtTheSizesItIsDrawn)
{
    const Colour nothing = Colours::transparentBlack;
    const struct { const char* name; Rectangle<float> area; bool plate; float scale; std::vector<Probe> probes; } cases[] = {
        // 32 x 32 with plate, drawn at 4x: one design unit is 16/3 device pixels.
        { "32 with plate", { 0, 0, 32, 32 }, true, 4.0f, {
            { 7, 7, nothing, "plate corner 7.47 rounds this off" },
            { 10, 10, palette::bg, "inside the rounded corner" },
            { 64, 2, palette::bg, "plate top" },
            { 126, 64, palette::bg, "plate reaches 32" },
            { 64, 24, palette::faint, "pill above the needle" },
            { 23, 38, palette::text, "bar top corners are square" },
            { 23, 102, palette::bg, "bar bottom corners are round" },
            { 64, 103, palette::accent, "needle foot" },
            { 68, 62, palette::accent, "needle" } } },
        // 24 x 24 without plate, at 4x: no pill at this size.
        { "24 without plate", { 0, 0, 24, 24 }, false, 4.0f, {
            { 2, 2, nothing, "no plate" },
            { 48, 18, nothing, "no pill at 24" },
            { 17, 28, palette::text, "bar" },
            { 48, 77, palette::accent, "needle foot" } } },
        // 100 x 40: a 40 x 40 logo at the left edge.
        { "100 x 40", { 0, 0, 100, 40 }, true, 1.0f, {
            { 20, 1, palette::bg, "plate" },
            { 39, 20, palette::bg, "plate is 40 wide" },
            { 41, 20, nothing, "nothing right of it" },
            { 70, 20, nothing, "not centred" } } },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Each area starts at 0, 0, so its width and height are enough to size the image.
        const auto image = render ((int) c.area.getWidth(), (int) c.area.getHeight(), c.scale, Colours::transparentBlack,
                                   [&] (Graphics& g) { drawAppLogo (g, c.area, c.plate); });

        for (auto& p : c.probes)
            EXPECT_TRUE (colourNear (image.getPixelAt (p.x, p.y), p.expected)) << p.what;
    }
}

TEST (BrandMark, SparkleTipsLandWhereTheTransformPutsThem)
{
    // At 24 x 24 the tips are (18.29, 2.14), (21.86, 5.71), (18.29, 9.26), (14.72, 5.71); drawn at 10x.
    const auto image = render (24, 24, 10.0f, Colours::transparentBlack,
                               [] (Graphics& g) { drawBrandMark (g, { 0, 0, 24, 24 }); });

    // The two parts are told apart by colour: the sparkle has clearly more blue than red, the
    // letter nearly equal amounts. The alpha limit leaves out the faintest edge pixels.
    const auto sparkle = styletest::boundsWhere (image, [] (Colour c)
    {
        return c.getAlpha() >= 8 && c.getBlue() - c.getRed() > 30;
    });

    // The leftmost tip, x = 14.72, lands at 147.2 when drawn at 10x. The tolerance of 3 device
    // pixels is 0.3 units.
    EXPECT_NEAR (sparkle.getX(), 147.2, 3.0);
    EXPECT_NEAR (sparkle.getRight(), 218.6, 3.0);
    EXPECT_NEAR (sparkle.getY(), 21.4, 3.0);
    EXPECT_NEAR (sparkle.getBottom(), 92.6, 3.0);
    // Midway between the tips: (14.72 + 21.86) / 2 = 18.29 across and 5.7 down, times 10.
    EXPECT_TRUE (colourNear (image.getPixelAt (182, 57), palette::star));

    // The monogram lies within x 6.9 .. 16.7, y 5.1 .. 19.9 of the design box, stroked 2.7 wide.
    const auto letter = styletest::boundsWhere (image, [] (Colour c)
    {
        return c.getAlpha() >= 8 && std::abs (c.getBlue() - c.getRed()) < 10;
    });
    // The design box is shrunk to 85 % and moved by 1.8, which keeps it centred in 24 units: 12
    // maps to 12, or device pixel 120.
    const auto toDevice = [] (float unit) { return (0.85f * unit + 1.8f) * 10.0f; };
    // Half the stroke, 1.35, is added on each side, and 2 pixels allow for smoothed edges. The
    // left limit is (0.85 * 5.55 + 1.8) * 10 - 2, about 63.
    EXPECT_GE (letter.getX(), toDevice (6.9f - 1.35f) - 2);
    EXPECT_LE (letter.getRight(), toDevice (16.7f + 1.35f) + 2);
    EXPECT_GE (letter.getY(), toDevice (5.1f - 1.35f) - 2);
    EXPECT_LE (letter.getBottom(), toDevice (19.9f + 1.35f) + 2);
    EXPECT_TRUE (colourNear (image.getPixelAt (97, 122), palette::ink));
}

TEST (Shadows, DrawOnlyTheShadowBelowTheShape)
{
    Path card;
    // The card covers y 40 to 80, and the sample points below are measured from those two edges.
    card.addRoundedRectangle (40.0f, 40.0f, 60.0f, 40.0f, 8.0f);

    const struct { const char* name; void (*draw) (Graphics&, const Path&); int reach; } cases[] = {
        { "small", drawSmallShadow, 6 },
        { "large", drawLargeShadow, 28 },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto image = render (140, 160, 1.0f, Colours::transparentBlack, [&] (Graphics& g) { c.draw (g, card); });

        // Both samples lie equally far outside the card, for the small shadow 3 pixels at y = 83
        // and y = 37. Without a downward offset their alpha would be equal.
        const auto below = image.getPixelAt (70, 80 + c.reach / 2);
        const auto above = image.getPixelAt (70, 40 - c.reach / 2);
        EXPECT_GT (below.getAlpha(), above.getAlpha()) << "offset downwards";
        EXPECT_EQ (below.getRed(), 0);
        // Past the reach plus 12 pixels nothing may remain: y = 98 for the small shadow and y =
        // 120 for the large one, both inside the 160-pixel image.
        EXPECT_EQ (image.getPixelAt (70, 80 + c.reach + 12).getAlpha(), 0) << "radius bounds the blur";
    }
}
