/*
 * Draws one element at a time with DremLookAndFeel into an image on a known backdrop and compares
 * pixels with the colour that blending should give. Render takes the size in logical pixels and a
 * scale, so sample positions are device pixels: logical position times scale. Fills and edges are
 * sampled at single points with colourNear, whose optional last argument is the tolerance; text
 * and small glyphs, whose exact pixels depend on the font, are looked up in an area with inkiest.
 * State reaches the drawing code partly through the component and partly through arguments, so
 * each table row sets both.
 */
#include "StyleTestSupport.h"

using namespace juce;
using styletest::colourNear;
using styletest::inkiest;
using styletest::render;

namespace
{
    // Expected fills are given as a white of low alpha and blended over the backdrop with
    // overlaidWith, so the tables hold the alpha and not a finished colour.
    Colour white (float alpha)    { return Colours::white.withAlpha (alpha); }

    // The tables fill this by position, so the order of the flags matters. The name appears in the
    // failure message through SCOPED_TRACE.
    struct ButtonState
    {
        const char* name;
        bool quiet, glyph, enabled, toggled, highlighted, down;
    };

    // Sets the part of the state that the button itself carries; highlighted and down are left for
    // the caller to pass to the drawing call. A glyph button gets 40 x 30, wider than high, so a
    // circle has to be centred and cannot just fill the bounds.
    void configure (TextButton& button, const ButtonState& s)
    {
        button.setSize (s.glyph ? 40 : 80, 30);
        button.getProperties().set ("quiet", s.quiet);
        button.getProperties().set ("glyph", s.glyph);
        button.setEnabled (s.enabled);
        button.setToggleState (s.toggled, dontSendNotification);
    }

    // A new fixture is made for each test, so no test sees a look-and-feel that another one has
    // used.
    class LookAndFeelDrawing : public ::testing::Test
    {
    protected:
        DremLookAndFeel lookAndFeel;
    };
}

//==============================================================================
TEST_F (LookAndFeelDrawing, ButtonFillAndOutlineFollowTheState)
{
    // Overlaying a fully transparent colour gives back the backdrop, so "no outline" goes through
    // the same check as a real outline.
    const Colour none = Colours::transparentBlack;
    // The rows fix which state wins. Down (0.10) beats hover (0.05). A disabled button ignores
    // hover in both fill and outline but keeps its "on" fill of 0.08. A quiet button has no
    // outline in any of its four rows, while its fill follows the same steps as a plain one.
    const struct { ButtonState state; float fill; Colour outline; } cases[] = {
        { { "plain at rest",          false, false, true,  false, false, false }, 0.00f, palette::line },
        { { "plain hovered",          false, false, true,  false, true,  false }, 0.05f, white (0.22f) },
        { { "plain down",             false, false, true,  false, true,  true  }, 0.10f, white (0.22f) },
        { { "plain on",               false, false, true,  true,  false, false }, 0.08f, palette::line },
        { { "disabled hovered",       false, false, false, false, true,  false }, 0.00f, palette::lineFaint },
        { { "disabled on",            false, false, false, true,  true,  false }, 0.08f, palette::lineFaint },
        { { "quiet at rest",          true,  false, true,  false, false, false }, 0.00f, none },
        { { "quiet hovered",          true,  false, true,  false, true,  false }, 0.05f, none },
        { { "quiet on",               true,  false, true,  true,  false, false }, 0.08f, none },
        { { "quiet down",             true,  false, true,  false, true,  true  }, 0.10f, none },
        { { "glyph at rest",          false, true,  true,  false, false, false }, 0.00f, palette::line },
        { { "glyph down",             false, true,  true,  false, true,  true  }, 0.10f, white (0.22f) },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.state.name);
        TextButton button;
        configure (button, c.state);

        // Scale 2: the outline on the half-pixel edge covers device row 0 alone.
        const auto image = render (button.getWidth(), 30, 2.0f, palette::bg, [&] (Graphics& g)
        {
            lookAndFeel.drawButtonBackground (g, button, Colours::red, c.state.highlighted, c.state.down);
        });

        // At scale 2 the image is twice the button's width, so the logical width is also the
        // device middle: 80 for a plain button, 40 for a glyph. Row 30 is the middle of the 60
        // device rows, and rows 0 and 59 are the outermost ones.
        const auto mid = button.getWidth();       // device x of the middle
        const int edge = c.state.glyph ? 4 : 2;   // the circle's curve covers a little less
        EXPECT_TRUE (colourNear (image.getPixelAt (mid, 30), palette::bg.overlaidWith (white (c.fill))));
        EXPECT_TRUE (colourNear (image.getPixelAt (mid, 0), palette::bg.overlaidWith (c.outline), edge));
        EXPECT_TRUE (colourNear (image.getPixelAt (mid, 59), palette::bg.overlaidWith (c.outline), edge));
    }
}

TEST_F (LookAndFeelDrawing, GlyphButtonIsACircleOfDiameter29CentredInItsBounds)
{
    TextButton button;
    // The button is on, so its inside has a fill that can be told from the backdrop around it.
    configure (button, { "glyph", false, true, true, true, false, false });

    const auto image = render (40, 30, 2.0f, palette::bg, [&] (Graphics& g)
    {
        lookAndFeel.drawButtonBackground (g, button, Colours::red, false, false);
    });

    // Centre (20, 15), radius 14.5: the outline spans x 5.5 .. 34.5, device 11 .. 69.
    const auto outline = palette::bg.overlaidWith (palette::line);
    const auto filled = palette::bg.overlaidWith (white (0.08f));
    // A line one pixel wide on a radius of 14.5 reaches out to 15, so from x 5 to 35, or device 10
    // to 70. Pixels 10 and 69 are therefore the outermost with ink, and 9 and 70 must still be
    // backdrop.
    EXPECT_TRUE (colourNear (image.getPixelAt (9, 30), palette::bg));
    EXPECT_TRUE (colourNear (image.getPixelAt (10, 30), outline, 4));
    EXPECT_TRUE (colourNear (image.getPixelAt (40, 30), filled));
    EXPECT_TRUE (colourNear (image.getPixelAt (69, 30), outline, 4));
    EXPECT_TRUE (colourNear (image.getPixelAt (70, 30), palette::bg));
    // Device (12, 2) is logical (6, 1): inside the square around the circle, but more than 19
    // pixels from the centre and so well outside the radius.
    EXPECT_TRUE (colourNear (image.getPixelAt (12, 2), palette::bg)) << "no square corners";
}

TEST_F (LookAndFeelDrawing, ButtonTextColourFollowsTheState)
{
    const Colour disabledText = palette::bg.overlaidWith (palette::faint.withAlpha (0.5f));
    // "quiet down" leaves highlighted off, so it proves that down alone brightens the text.
    // "disabled hovered" is quiet and hovered at once, yet must give the same colour as a plain
    // disabled button.
    const struct { ButtonState state; Colour text; } cases[] = {
        { { "plain at rest",    false, false, true,  false, false, false }, palette::text },
        { { "quiet at rest",    true,  false, true,  false, false, false }, palette::muted },
        { { "quiet hovered",    true,  false, true,  false, true,  false }, palette::text },
        { { "quiet down",       true,  false, true,  false, false, true  }, palette::text },
        { { "disabled",         false, false, false, false, false, false }, disabledText },
        { { "disabled hovered", true,  false, false, false, true,  false }, disabledText },
        { { "glyph",            false, true,  true,  false, false, false }, palette::text },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.state.name);
        TextButton button (c.state.glyph ? "+" : "Load");
        configure (button, c.state);

        // At scale 3 the strokes are thick enough to hold pixels that are fully covered, where the
        // text colour is not mixed with the backdrop. The image is 240 x 90, so the right inset
        // starts at (80 - 8) * 3 = 216.
        const auto image = render (button.getWidth(), 30, 3.0f, palette::bg, [&] (Graphics& g)
        {
            lookAndFeel.drawButtonText (g, button, c.state.highlighted, c.state.down);
        });

        EXPECT_TRUE (colourNear (inkiest (image, image.getBounds(), palette::bg), c.text, 3));
        // Nothing in the 8-pixel insets (device 24) of a plain button.
        if (! c.state.glyph)
        {
            EXPECT_TRUE (colourNear (inkiest (image, { 0, 0, 24, 90 }, palette::bg), palette::bg, 0));
            EXPECT_TRUE (colourNear (inkiest (image, { 216, 0, 24, 90 }, palette::bg), palette::bg, 0));
        }
    }
}

TEST_F (LookAndFeelDrawing, ToggleIsASwitchLeftOfItsLabel)
{
    // When on, the track takes the text colour and the knob the background colour. Hover changes
    // the track in both positions, but the label just when off, since an "on" label already has
    // the full text colour.
    const struct { const char* name; bool on, highlighted; Colour track, knob, label; } cases[] = {
        { "off",         false, false, palette::bg.overlaidWith (white (0.11f)), palette::muted, palette::muted },
        { "off hovered", false, true,  palette::bg.overlaidWith (white (0.16f)), palette::muted, palette::text },
        { "on",          true,  false, palette::bg.overlaidWith (palette::text.withAlpha (0.88f)), palette::bg, palette::text },
        { "on hovered",  true,  true,  palette::text, palette::bg, palette::text },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ToggleButton toggle ("All octaves");
        toggle.setSize (140, 24);
        toggle.setToggleState (c.on, dontSendNotification);

        const auto image = render (140, 24, 2.0f, palette::bg, [&] (Graphics& g)
        {
            lookAndFeel.drawToggleButton (g, toggle, c.highlighted, false);
        });

        // Track r(1, 4, 28, 16); knob centre (21, 12) when on, (9, 12) when off.
        const auto knob = c.on ? Point<int> (42, 24) : Point<int> (18, 24);
        // The track is sampled at the end the knob has left: logical x 5 when on, x 24 when off.
        const auto track = c.on ? Point<int> (10, 24) : Point<int> (48, 24);
        EXPECT_TRUE (colourNear (image.getPixelAt (knob.x, knob.y), c.knob));
        EXPECT_TRUE (colourNear (image.getPixelAt (track.x, track.y), c.track));
        // Device 62 is logical x 31, just past the track's end; the next line samples logical (21,
        // 3), just above its top edge.
        EXPECT_TRUE (colourNear (image.getPixelAt (62, 24), palette::bg)) << "track ends at x 29";
        EXPECT_TRUE (colourNear (image.getPixelAt (42, 6), palette::bg)) << "track starts at y 4";
        EXPECT_TRUE (colourNear (inkiest (image, { 76, 0, 204, 48 }, palette::bg), c.label, 3));
        // Device 60 to 76 is logical 30 to 38, the gap between track and label. A tolerance of 0
        // means that not even the soft edge of a letter may reach into it.
        EXPECT_TRUE (colourNear (inkiest (image, { 60, 0, 16, 48 }, palette::bg), palette::bg, 0))
            << "the label starts at x 38";
    }
}

TEST_F (LookAndFeelDrawing, ComboBoxOutlineArrowAndTextFollowTheState)
{
    const Colour disabled = palette::bg.overlaidWith (palette::faint.withAlpha (0.5f));
    // "disabled down" must look exactly like "disabled": being disabled takes away the pressed
    // fill as well as dimming outline, arrow and text.
    const struct { const char* name; bool enabled, down; float fill; Colour outline, arrow, text; } cases[] = {
        { "at rest",       true,  false, 0.00f, palette::line,      palette::muted, palette::text },
        { "down",          true,  true,  0.08f, palette::line,      palette::muted, palette::text },
        { "disabled",      false, false, 0.00f, palette::lineFaint, disabled,       disabled },
        { "disabled down", false, true,  0.00f, palette::lineFaint, disabled,       disabled },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ComboBox box;
        box.setLookAndFeel (&lookAndFeel);
        box.addItem ("Hicaz", 1);
        box.setSelectedId (1, dontSendNotification);
        box.setSize (120, 30);
        box.setEnabled (c.enabled);
        // The combo box keeps its text in a child label. drawComboBox draws the outline, fill and
        // arrow, so the label has to be painted after it for the text to be in the image.
        auto* label = box.getChildComponent (0);
        ASSERT_NE (label, nullptr);

        // Scale 2, as for the buttons: the outline on the half-pixel edge covers device row 0.
        const auto image = render (120, 30, 2.0f, palette::bg, [&] (Graphics& g)
        {
            lookAndFeel.drawComboBox (g, 120, 30, c.down, 0, 0, 120, 30, box);
            Graphics::ScopedSaveState save (g);
            g.setOrigin (label->getPosition());
            label->paintEntireComponent (g, false);
        });
        // Detached after the render and not before, because the label still needs this
        // look-and-feel while it paints.
        box.setLookAndFeel (nullptr);

        EXPECT_TRUE (colourNear (image.getPixelAt (60, 0), palette::bg.overlaidWith (c.outline), 2));
        EXPECT_TRUE (colourNear (image.getPixelAt (60, 59), palette::bg.overlaidWith (c.outline), 2));
        // Device (150, 10) is logical (75, 5), right of the short text and left of the chevron, so
        // it shows the bare fill.
        EXPECT_TRUE (colourNear (image.getPixelAt (150, 10), palette::bg.overlaidWith (white (c.fill))));
        // The chevron around (104, 15), the text from x 10 to 88.
        EXPECT_TRUE (colourNear (inkiest (image, { 196, 20, 20, 20 }, palette::bg), c.arrow, 3));
        // The area stops two logical pixels short of the top and bottom edges to keep the outline
        // out of the search. The backdrop passed in is the bare one even for "down"; text and
        // arrow stand out from it more than the 0.08 fill does.
        EXPECT_TRUE (colourNear (inkiest (image, { 20, 4, 156, 52 }, palette::bg), c.text, 3));
    }
}

//==============================================================================
TEST_F (LookAndFeelDrawing, PopupItemHighlightTickAndTextColours)
{
    const auto highlight = palette::cardHi.overlaidWith (white (0.07f));
    // Plain text is slightly dimmed, at 0.86, and becomes full when the item is highlighted or
    // ticked. An inactive item gets neither the highlight nor the bright text, even with the
    // pointer on it.
    const struct { const char* name; bool active, highlighted, ticked; Colour fill, text; } cases[] = {
        { "plain",                true,  false, false, palette::cardHi, palette::cardHi.overlaidWith (palette::text.withAlpha (0.86f)) },
        { "highlighted",          true,  true,  false, highlight,       palette::text },
        { "ticked",               true,  false, true,  palette::cardHi, palette::text },
        { "inactive highlighted", false, true,  false, palette::cardHi, palette::faint },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto image = render (200, 30, 2.0f, palette::cardHi, [&] (Graphics& g)
        {
            lookAndFeel.drawPopupMenuItem (g, { 0, 0, 200, 30 }, false, c.active, c.highlighted, c.ticked,
                                           false, "Rast", {}, nullptr, nullptr);
        });

        // r = (2, 1, 196, 28), corner 6; text from x 26.
        EXPECT_TRUE (colourNear (image.getPixelAt (200, 2), c.fill));
        // In device pixels r covers rows 2 to 57 and columns 4 to 395. Rows 2 and 57 and column 5
        // must therefore be filled, while row 1 and column 3 must still show the menu behind.
        EXPECT_TRUE (colourNear (image.getPixelAt (200, 57), c.fill));
        EXPECT_TRUE (colourNear (image.getPixelAt (200, 1), palette::cardHi));
        EXPECT_TRUE (colourNear (image.getPixelAt (5, 30), c.fill));
        EXPECT_TRUE (colourNear (image.getPixelAt (3, 30), palette::cardHi));
        EXPECT_TRUE (colourNear (image.getPixelAt (29, 30), c.ticked ? palette::text : c.fill)) << "tick dot at (14.5, 15)";
        // The search starts at device 52, logical 26, which leaves out the tick dot. It compares
        // with the row's own fill, so the highlight itself does not count as ink.
        EXPECT_TRUE (colourNear (inkiest (image, { 52, 0, 348, 60 }, c.fill), c.text, 3));
    }
}

TEST_F (LookAndFeelDrawing, PopupItemTextAndShortcutKeepTheirMargins)
{
    // Scale 1 makes image columns equal to logical pixels, so the margins can be read straight off
    // the item's layout. The last flag asks for the sub-menu chevron, which has to share the right
    // side with the shortcut.
    const auto image = render (200, 30, 1.0f, palette::cardHi, [&] (Graphics& g)
    {
        lookAndFeel.drawPopupMenuItem (g, { 0, 0, 200, 30 }, false, true, false, false, true,
                                       "Rast", "Ctrl+S", nullptr, nullptr);
    });

    const auto inked = [&] (Rectangle<int> area)
    {
        // The tolerance of 8 lets a faint trace of smoothing at the edge of a letter pass as
        // empty.
        return ! colourNear (inkiest (image, area, palette::cardHi), palette::cardHi, 8);
    };

    // The text starts 24 into r (x 26); the shortcut ends 16 before r's right edge (x 182);
    // the sub-menu chevron spans x 182.25 .. 185.75 around cy 15.
    EXPECT_FALSE (inked ({ 0, 0, 26, 30 }));
    EXPECT_TRUE (inked ({ 26, 0, 6, 30 }));
    EXPECT_TRUE (inked ({ 176, 0, 6, 30 }));
    // These three areas pin down the chevron: nothing above it, ink around the middle row, nothing
    // to its right. Column 182 is left out, since shortcut and chevron meet there.
    EXPECT_FALSE (inked ({ 183, 0, 4, 10 }));
    EXPECT_TRUE (inked ({ 183, 11, 4, 8 }));
    EXPECT_FALSE (inked ({ 187, 0, 13, 30 }));
}

TEST_F (LookAndFeelDrawing, SeparatorIsALineInsetTenPixels)
{
    // The other flags are all on and both texts are given, because a separator has to ignore them
    // and draw just its line.
    const auto image = render (100, 9, 1.0f, palette::cardHi, [&] (Graphics& g)
    {
        lookAndFeel.drawPopupMenuItem (g, { 0, 0, 100, 9 }, true, true, true, true, true,
                                       "ignored", "ignored", nullptr, nullptr);
    });

    const auto lineColour = palette::cardHi.overlaidWith (palette::lineFaint);
    for (auto x : { 10, 50, 89 })
        EXPECT_TRUE (colourNear (image.getPixelAt (x, 4), lineColour)) << x;
    // The line covers x 10 to 89 of 100, in the middle row of 9. These points lie one pixel past
    // each end and one pixel above and below, so a longer or thicker line, or a highlight behind
    // it, would fail.
    for (auto [x, y] : { std::pair (9, 4), std::pair (90, 4), std::pair (50, 3), std::pair (50, 5) })
        EXPECT_TRUE (colourNear (image.getPixelAt (x, y), palette::cardHi)) << x << "," << y;
}

TEST_F (LookAndFeelDrawing, TranslucentMenuIsACardFourPixelsInsideWithItsShadow)
{
    // Drawn on nothing, so the alpha of the result can be read: opaque where the card is, partly
    // transparent where there is just shadow.
    const auto image = render (100, 60, 1.0f, Colours::transparentBlack, [&] (Graphics& g)
    {
        DremLookAndFeel::drawMenuBackground (g, 100, 60, true);
    });

    // The card covers x 4 to 96 and y 4 to 56; four of the points sit close inside its edges.
    for (auto [x, y] : { std::pair (50, 30), std::pair (5, 30), std::pair (94, 30), std::pair (50, 5), std::pair (50, 54) })
        EXPECT_TRUE (colourNear (image.getPixelAt (x, y), palette::cardHi)) << x << "," << y;

    // The margin holds only the shadow: translucent and dark.
    for (auto [x, y] : { std::pair (2, 30), std::pair (97, 30), std::pair (50, 57) })
    {
        const auto c = image.getPixelAt (x, y);
        EXPECT_GT (c.getAlpha(), 0) << x << "," << y;
        EXPECT_LT (c.getAlpha(), 200) << x << "," << y;
    }

    // A border of 8 is the 4-pixel shadow margin plus 4 pixels inside the card. With a smaller one
    // than the margin, items would be laid out over the shadow.
    EXPECT_EQ (lookAndFeel.getPopupMenuBorderSize(), 8);
}

TEST_F (LookAndFeelDrawing, OpaqueMenuFillsItsWholeArea)
{
    // Where windows cannot be translucent the menu window is opaque: no pixel may stay unpainted.
    const auto image = render (100, 60, 1.0f, Colours::transparentBlack, [&] (Graphics& g)
    {
        DremLookAndFeel::drawMenuBackground (g, 100, 60, false);
    });

    // The corner pixels carry the outline, so they must be square and painted; (1, 1) and (98, 58)
    // then show that the outline is one pixel wide.
    for (auto [x, y] : { std::pair (0, 0), std::pair (99, 0), std::pair (0, 59), std::pair (99, 59) })
        EXPECT_TRUE (colourNear (image.getPixelAt (x, y), palette::cardHi.overlaidWith (palette::lineFaint))) << x << "," << y;
    for (auto [x, y] : { std::pair (1, 1), std::pair (50, 30), std::pair (98, 58) })
        EXPECT_TRUE (colourNear (image.getPixelAt (x, y), palette::cardHi)) << x << "," << y;
}

TEST_F (LookAndFeelDrawing, IdealMenuItemSizes)
{
    int w = 0, h = 0;
    // The 17 is the standard item height that the caller offers. The heights of 9 and 30 show that
    // it has no influence on the result.
    lookAndFeel.getIdealPopupMenuItemSize ({}, true, 17, w, h);
    EXPECT_EQ (w, 40);
    EXPECT_EQ (h, 9);

    const String text ("Hicaz Humayun");
    lookAndFeel.getIdealPopupMenuItemSize (text, false, 17, w, h);
    // The cast applies to the text width before the 64 is added, so the fraction is dropped: a
    // width of 83.7 would give 83 + 64 = 147. The font must be the one the look-and-feel measures
    // with.
    EXPECT_EQ (w, (int) makeFont (13.0f, Regular).getStringWidthFloat (text) + 64);
    EXPECT_EQ (h, 30);
}

TEST_F (LookAndFeelDrawing, ComponentsGetNoDropShadower)
{
    Component component;
    // With no shadower JUCE puts no shadow windows around the component. The translucent menu
    // paints its shadow into its own margin, so a second one would double it.
    EXPECT_EQ (lookAndFeel.createDropShadowerForComponent (component), nullptr);
}
