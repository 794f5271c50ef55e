// Writes one picture of every control of the look-and-feel in each state, the logo, the brand
// mark, the shadows, the palette and the four faces, for a person to look at.

#include "StyleTestSupport.h"

#include <Brand.h>

using namespace juce;

namespace
{
    // These bytes are UTF-8, so they have to go through fromUTF8: String's plain char constructor
    // is meant for ASCII and would not join them into one character.
    const String sharp = String::fromUTF8 ("\xe2\x99\xaf");
    const String flat = String::fromUTF8 ("\xe2\x99\xad");

    // Holds two references and no state of its own, so it is built inside the render callback,
    // where the Graphics exists. Each section method takes the top left corner of its section in
    // picture coordinates, writes a heading there and places its samples about 20 pixels lower. No
    // window is opened: the methods call the look-and-feel directly or paint a component straight
    // into the picture.
    struct Gallery
    {
        Graphics& g;
        DremLookAndFeel& lf;

        void heading (int x, int y, const String& text)
        {
            g.setColour (palette::faint);
            g.setFont (makeFont (11.0f, SemiBold));
            g.drawText (text.toUpperCase(), x, y, 400, 14, Justification::centredLeft);
        }

        void caption (int x, int y, int w, const String& text)
        {
            g.setColour (palette::hint);
            g.setFont (makeFont (10.0f, Regular));
            g.drawText (text, x, y, w, 12, Justification::centred);
        }

        // Paints as a component of size w x h at (x, y) would: fillAll stays inside.
        template <typename Paint>
        void at (int x, int y, int w, int h, Paint&& paint)
        {
            // The saved state puts back both origin and clip once paint returns, so samples cannot
            // shift one another and calls can be nested. The origin must move before the clip is
            // cut, because the clip rectangle is given from (0, 0) in the new coordinates.
            Graphics::ScopedSaveState save (g);
            g.setOrigin (x, y);
            g.reduceClipRegion (0, 0, w, h);
            paint();
        }

        void buttons (int x, int y)
        {
            heading (x, y, "Buttons: rest, hover, down, on, disabled");
            const struct { const char* kind; const char* text; int w; bool quiet, glyph; } kinds[] = {
                { "plain", "Export", 96, false, false },
                { "quiet", "Reset",  96, true,  false },
                { "glyph", "+",      30, false, true  },
            };
            // "down" sets hover as well, as a pressed button normally has the pointer over it.
            // "disabled" sets hover too, so the picture shows whether hovering still changes a
            // button that is disabled.
            const struct { const char* name; bool enabled, on, hover, down; } states[] = {
                { "rest", true, false, false, false },  { "hover", true, false, true, false },
                { "down", true, false, true, true },    { "on", true, true, false, false },
                { "disabled", false, false, true, false },
            };

            int row = y + 22;
            for (auto& k : kinds)
            {
                int col = x;
                for (auto& s : states)
                {
                    TextButton b (k.text);
                    b.setSize (k.w, 30);
                    // The kind of button travels in these two properties, not in the arguments of
                    // the drawing calls, so they must be set before drawing.
                    b.getProperties().set ("quiet", k.quiet);
                    b.getProperties().set ("glyph", k.glyph);
                    b.setEnabled (s.enabled);
                    b.setToggleState (s.on, dontSendNotification);
                    // No mouse is involved, so hover and down are passed by hand, while enabled
                    // and on are read from the button. Red is passed as the background colour: if
                    // the drawing used it, it would stand out in the picture.
                    at (col, row, k.w, 30, [&] {
                        lf.drawButtonBackground (g, b, Colours::red, s.hover, s.down);
                        lf.drawButtonText (g, b, s.hover, s.down);
                    });
                    // A glyph button is 30 wide, but its column is at least 70 to leave room for
                    // the caption. The step below must use the same jmax: 82 for the glyph row,
                    // 108 for the other two.
                    caption (col, row + 32, jmax (k.w, 70), String (k.kind) + " " + s.name);
                    col += jmax (k.w, 70) + 12;
                }
                // The step of 52 is the 30-pixel button, a gap of 2, the 12-pixel caption and 8 to
                // spare. With y at 20 the three rows start at 42, 94 and 146 and end at 198, just
                // above the toggles at 200.
                row += 52;
            }
        }

        void toggles (int x, int y)
        {
            heading (x, y, "Toggles");
            // The last label has to share its 120 pixels with the switch, which shows how an
            // overlong text is handled. With a step of 128 the five toggles end at x + 632.
            const struct { const char* text; bool on, hover; } states[] = {
                { "Off", false, false }, { "Off, hover", false, true },
                { "On", true, false },   { "On, hover", true, true },
                { "A long label that is squeezed", false, false },
            };
            int col = x;
            for (auto& s : states)
            {
                ToggleButton t (s.text);
                t.setSize (120, 24);
                t.setToggleState (s.on, dontSendNotification);
                at (col, y + 20, 120, 24, [&] { lf.drawToggleButton (g, t, s.hover, false); });
                col += 128;
            }
        }

        void comboAndEditor (int x, int y)
        {
            heading (x, y, "Combo box: rest, down, disabled; text editor; label");
            ComboBox box;
            box.setLookAndFeel (&lf);
            box.addItem ("Hicaz", 1);
            box.setSelectedId (1, dontSendNotification);
            box.setSize (150, 30);
            at (x, y + 20, 150, 30, [&] { box.paintEntireComponent (g, false); });

            // The pressed look is an argument of drawComboBox, so this box is not painted through
            // its own paint call. The text belongs to a child label, which then has to be painted
            // separately; the nested call to at places it relative to the box.
            at (x + 166, y + 20, 150, 30, [&] {
                lf.drawComboBox (g, 150, 30, true, 0, 0, 150, 30, box);
                if (auto* label = box.getChildComponent (0))
                    at (label->getX(), label->getY(), label->getWidth(), label->getHeight(), [&] { label->paintEntireComponent (g, false); });
            });

            box.setEnabled (false);
            at (x + 332, y + 20, 150, 30, [&] { box.paintEntireComponent (g, false); });
            // The controls keep a pointer to the look-and-feel and do not own it, so each one is
            // detached when its samples are done.
            box.setLookAndFeel (nullptr);
            // Shifts the origin of the last two samples by one combo column (150 plus a gap of
            // 16): the editor lands at 498 from the original x, and the label at 694.
            x += 166;

            TextEditor editor;
            editor.setLookAndFeel (&lf);
            editor.setFont (makeFont (13.0f, Regular));
            editor.setText ("+12,5 cents on D" + sharp, false);
            editor.setJustification (Justification::centredLeft);
            editor.setIndents (10, 0);
            editor.setSize (180, 30);
            at (x + 332, y + 20, 180, 30, [&] { editor.paintEntireComponent (g, false); });
            editor.setLookAndFeel (nullptr);

            Label label ({}, "Karar: F" + sharp + " (label)");
            label.setLookAndFeel (&lf);
            label.setFont (makeFont (13.0f, Medium));
            label.setSize (160, 30);
            at (x + 528, y + 20, 160, 30, [&] { label.paintEntireComponent (g, false); });
            label.setLookAndFeel (nullptr);
        }

        void menu (int x, int y, bool translucent)
        {
            heading (x, y, translucent ? "Popup menu (composited)" : "Popup menu (opaque window)");
            // The literal in the second row is split because a hex escape takes in all hex digits
            // that follow it, and the "a" of "ak" would be one of them.
            const struct { const char* text; const char* shortcut; bool separator, active, highlighted, ticked, sub; } items[] = {
                { "Rast", "", false, true, false, true, false },
                { "U\xc5\x9f\xc5\x9f" "ak", "Ctrl+U", false, true, true, false, false },
                { "Hicaz", "", false, true, false, false, false },
                { "Unavailable", "", false, false, false, false, false },
                { "", "", true, true, false, false, false },
                { "Scala files", "", false, true, false, false, true },
            };
            const int width = 220, border = lf.getPopupMenuBorderSize();
            // The height must add up the same 9 and 30 pixels that the drawing loop below uses, or
            // the background would not fit the items. With a border of 8, five items and a
            // separator give 16 + 150 + 9 = 175.
            int height = 2 * border;
            for (auto& i : items)
                height += i.separator ? 9 : 30;

            at (x, y + 20, width, height, [&] {
                DremLookAndFeel::drawMenuBackground (g, width, height, translucent);
                int top = border;
                for (auto& i : items)
                {
                    const int h = i.separator ? 9 : 30;
                    // The text may hold UTF-8 bytes and is converted explicitly; the shortcut is
                    // converted as a plain char string and so has to stay ASCII.
                    lf.drawPopupMenuItem (g, { border, top, width - 2 * border, h }, i.separator, i.active,
                                          i.highlighted, i.ticked, i.sub, String::fromUTF8 (i.text), i.shortcut,
                                          nullptr, nullptr);
                    top += h;
                }
            });
        }

        void tooltip (int x, int y)
        {
            heading (x, y, "Tooltip (cut to three lines)");
            // The text is deliberately too long for 54 pixels of height, so that the cut after the
            // third line can be seen.
            at (x, y + 20, 240, 54, [&] {
                lf.drawTooltip (g, "Cents per key: drag up or down, or type a value. Shift drags in finer "
                                   "steps; a double click resets the key to the makam's value, and the "
                                   "arrow keys move to the next key; Escape leaves the editor without a change. "
                                   "The text goes on and on so that a fourth line would be needed, "
                                   "which must not show.", 240, 54);
            });
        }

        void marks (int x, int y)
        {
            heading (x, y, "Logo 24, 32 plate, 64 plate, 100x40; brand mark 24, 48; shadows");
            const int top = y + 22;
            at (x, top, 24, 24, [&] { drawAppLogo (g, { 0, 0, 24, 24 }, false); });
            g.setColour (palette::card);
            // A card-coloured panel behind the three logos drawn with the last argument true. It
            // has to be painted before them. It reaches from x + 32 to x + 276, 8 pixels beyond
            // the first and the last of them.
            g.fillRoundedRectangle ((float) x + 32.0f, (float) top - 8.0f, 244.0f, 80.0f, 8.0f);
            at (x + 40, top, 32, 32, [&] { drawAppLogo (g, { 0, 0, 32, 32 }, true); });
            at (x + 88, top, 64, 64, [&] { drawAppLogo (g, { 0, 0, 64, 64 }, true); });
            at (x + 168, top, 100, 40, [&] {
                // Fills the 100x40 bounds first, so the picture shows where the logo sits in an
                // area that is not square.
                g.setColour (palette::cardHi);
                g.fillRect (0, 0, 100, 40);
                drawAppLogo (g, { 0, 0, 100, 40 }, true);
            });
            at (x + 284, top, 24, 24, [&] { drawBrandMark (g, { 0, 0, 24, 24 }); });
            at (x + 324, top, 48, 48, [&] { drawBrandMark (g, { 0, 0, 48, 48 }); });

            at (x + 370, top - 30, 450, 130, [&] {
                g.setOrigin (30, 30);   // room for the shadows above and left
                Path small, large;
                small.addRoundedRectangle (0.0f, 0.0f, 90.0f, 50.0f, 10.0f);
                large.addRoundedRectangle (130.0f, 0.0f, 150.0f, 40.0f, 12.0f);
                // Both shadows go down before the shapes are filled, so the fills cover the part
                // of each shadow that lies under its shape.
                drawSmallShadow (g, small);
                drawLargeShadow (g, large);
                g.setColour (palette::card);
                g.fillPath (small);
                g.setColour (palette::cardHi);
                g.fillPath (large);
                g.setColour (palette::text);
                g.setFont (makeFont (12.0f, Medium));
                g.drawText ("small shadow", 0, 0, 90, 50, Justification::centred);
                g.drawText ("Preset saved", 130, 0, 150, 40, Justification::centred);
            });
        }

        void swatches (int x, int y)
        {
            heading (x, y, "Palette");
            const struct { const char* name; Colour colour; } colours[] = {
                { "accent", palette::accent }, { "accentHi", palette::accentHi }, { "accentLo", palette::accentLo },
                { "bg", palette::bg }, { "card", palette::card }, { "cardHi", palette::cardHi },
                { "error", palette::error }, { "faint", palette::faint }, { "hint", palette::hint },
                { "ink", palette::ink }, { "inset", palette::inset }, { "keyBlack", palette::keyBlack },
                { "keyBlackShade", palette::keyBlackShade }, { "keyWhite", palette::keyWhite },
                { "keyWhiteShade", palette::keyWhiteShade }, { "line", palette::line },
                { "lineFaint", palette::lineFaint }, { "muted", palette::muted }, { "ok", palette::ok },
                { "star", palette::star }, { "text", palette::text }, { "well", palette::well },
            };
            int i = 0;
            for (auto& c : colours)
            {
                // Eleven swatches to a row: i = 13 gives column 2, row 1, so (x + 176, y + 64).
                // The 22 colours fill two rows, and with x at 24 the last column ends at 984,
                // inside the 1000-pixel picture.
                const int cx = x + (i % 11) * 88, cy = y + 20 + (i / 11) * 44;
                g.setColour (c.colour);
                g.fillRoundedRectangle ((float) cx, (float) cy, 80.0f, 24.0f, 4.0f);
                g.setColour (palette::lineFaint);
                // The half-pixel offset and the size of 79 x 23 keep a one-pixel line wholly
                // inside the 80 x 24 swatch. The outline also keeps the bg swatch visible on its
                // own background.
                g.drawRoundedRectangle ((float) cx + 0.5f, (float) cy + 0.5f, 79.0f, 23.0f, 4.0f, 1.0f);
                g.setColour (palette::muted);
                g.setFont (makeFont (10.0f, Mono));
                g.drawText (c.name, cx, cy + 25, 80, 13, Justification::centredLeft);
                ++i;
            }
        }

        void faces (int x, int y)
        {
            heading (x, y, "Faces: Regular, Medium, SemiBold, Mono Medium");
            // The literals are split after some escapes because a following "a" or "12" would be
            // read as more hex digits of the escape.
            const auto sample = "Karar C" + sharp + " D" + flat + String::fromUTF8 (
                " \xe2\x80\x94 U\xc5\x9f\xc5\x9f" "ak, Hicaz, Saba, Nihavend; \xc4\xb1\xc4\x9f\xc3\xbc\xc5\x9f\xc3\xb6\xc3\xa7 "
                "\xc4\xb0\xc4\x9e\xc3\x9c\xc5\x9e\xc3\x96\xc3\x87  0123456789 \xc2\xb1" "12,5 \xc2\xa2");
            // The style serves as both face and row number, so this needs the enumerators to run
            // from Regular to Mono without gaps. With values 0 to 3 the last row ends at y + 114,
            // above the large line at y + 120.
            for (int style = Regular; style <= Mono; ++style)
            {
                g.setColour (palette::text);
                g.setFont (makeFont (16.0f, style));
                g.drawText (sample, x, y + 20 + style * 24, 900, 22, Justification::centredLeft);
            }
            g.setColour (palette::accent);
            g.setFont (makeFont (28.0f, SemiBold));
            g.drawText ("F" + sharp + "  G" + sharp + "  A" + flat + "  +21,5" + String::fromUTF8 ("\xc2\xa2"),
                        x, y + 120, 600, 36, Justification::centredLeft);
        }
    };
}

TEST (Gallery, WritesOnePictureOfEveryControl)
{
    DremLookAndFeel lookAndFeel;
    const int width = 1000, height = 990;

    const auto image = styletest::render (width, height, 1.0f, palette::bg, [&] (Graphics& g)
    {
        Gallery gallery { g, lookAndFeel };
        // The positions are fixed and nothing checks for overlap. A section that grows needs the
        // ones below it moved, and perhaps a larger height: the faces now end at 966 of 990.
        gallery.buttons (24, 20);
        gallery.toggles (24, 200);
        gallery.comboAndEditor (24, 260);
        gallery.menu (24, 330, true);
        gallery.menu (270, 330, false);
        gallery.tooltip (520, 330);
        gallery.marks (24, 600);
        gallery.swatches (24, 700);
        gallery.faces (24, 810);
    });

    const File file (BRISQUALEN_GALLERY_PNG);
    // FileOutputStream appends to a file that exists, so without the delete an old picture would
    // stay in front of the new one.
    file.deleteFile();
    {
        // The inner block closes the stream before the size is read below; until then part of the
        // picture could still be in its buffer.
        FileOutputStream out (file);
        ASSERT_TRUE (out.openedOk());
        ASSERT_TRUE (PNGImageFormat().writeImageToStream (image, out));
    }
    // A coarse check that a picture of some substance was written. The look itself is left to the
    // person who opens the file.
    EXPECT_GT (file.getSize(), 10000);
    std::cout << "gallery: " << file.getFullPathName() << std::endl;
}
