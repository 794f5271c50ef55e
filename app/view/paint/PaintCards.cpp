// Painting: the tab row, the scrolling card row with its arrows, and the karar row.

#include "ViewPaint.h"

#include "PaintText.h"
#include "TuningNames.h"
#include "ViewFormat.h"

#include <Brand.h>
#include <DremLookAndFeel.h>
#include <OctaveKeys.h>

#include <cmath>

namespace
{
    /** What one card shows. */
    struct CardFace
    {
        // A face left at its defaults draws no text and no marks, which is how an entry with a bad
        // index appears.
        juce::String name, detail;
        // Borrowed from the makam catalogue or from the preset list, so a face is meant for one
        // paint call and is not kept.
        const double* cents = nullptr;   // 12 values above the tonic; null for the Scala card
        int plainMarks = 0;              // the Scala card's marks
        bool deletable = false;          // a preset entry with a file
    };

    // Maps a card to its texts and gauge data. An index outside its list returns the default face
    // instead of reading past the end.
    CardFace faceOf (const ViewPaintState& s, const CardItem& item)
    {
        CardFace f;

        if (item.kind == CardItem::makam)
        {
            const auto& makams = builtInMakams();

            if (item.index < 0 || item.index >= (int) makams.size())
                return f;

            f.name = makamDisplayName (item.index, s.language);
            // Only the first 25 makams have a table row with a default tonic to name; later ones
            // show their family instead.
            f.detail = item.index < 25 ? s.text ("onKarar", noteName (makamNameTable[item.index].defaultKarar, s.language))
                                       : familyLabel (item.index, s.language);
            f.cents = makams[(size_t) item.index].cents;
        }
        else if (item.kind == CardItem::scala)
        {
            const auto& src = s.tuning.source;
            f.name = src.sclName;
            f.detail = s.text ("sclRoot", juce::String ((int) src.sclDegrees.size()));
            // The gauge has 12 slots, so a 53-degree scale shows 12 marks and a 7-degree one shows
            // 7.
            f.plainMarks = juce::jmin ((int) src.sclDegrees.size(), 12);
        }
        else if (item.index >= 0 && item.index < (int) s.presets.size())
        {
            const auto& e = s.presets[(size_t) item.index];
            f.name = e.name;
            // The base, when there is one, precedes the tonic, joined by the separator dot;
            // otherwise the tonic stands alone.
            f.detail = e.base.isNotEmpty() ? e.base + separatorDot() + noteName (e.karar, s.language)
                                           : noteName (e.karar, s.language);
            f.cents = e.cents;
            f.deletable = e.file != juce::File();
        }

        return f;
    }

    // Draws one small mark per key, whose height, colour and vertical shift show how the key is
    // tuned. l is the selection strength, 0 to 1, and brightens the marks.
    void paintMiniGauge (juce::Graphics& g, const CardFace& f, juce::Rectangle<float> strip, float l)
    {
        const float pitch = 112.0f / 12.0f;
        const float cy = strip.getCentreY();
        const auto accent = palette::accent.interpolatedWith (palette::accentHi, l);

        for (int k = 0; k < 12; ++k)
        {
            // Each slot is 112 / 12 = 9.33 px wide. Taking off 0.75, half the mark's width,
            // centres the mark in its slot.
            const float x = ((float) k + 0.5f) * pitch + strip.getX() - 0.75f;
            float h = 0.0f, offset = 0.0f;
            juce::Colour c;

            if (f.cents == nullptr)
            {
                if (k >= f.plainMarks)
                    continue;

                c = accent;
                h = 6.0f;
            }
            else
            {
                const double v = f.cents[k];

                // NaN has to be tested first: every comparison with it is false, so it would
                // otherwise fall through to the retuned branch.
                if (std::isnan (v))
                {
                    c = palette::faint.withAlpha (0.4f);
                    h = 2.0f;
                }
                else if (std::abs (v - 100.0 * k) <= 0.005)
                {
                    // Key k sits at 100 * k cents in equal temperament; within 0.005 cents it
                    // counts as unaltered and gets a short neutral mark.
                    c = palette::text.withAlpha (0.28f + 0.3f * l);
                    h = 4.0f;
                }
                else
                {
                    c = accent;
                    h = 7.0f;
                    // Screen y grows downward, so the negative divisor moves sharper keys up. Key
                    // 4 at 350 cents gives (350 - 400) / -50 * 3 = 3 px down; larger deviations
                    // stay at the 3 px limit.
                    offset = juce::jlimit (-3.0f, 3.0f, (float) ((v - 100.0 * k) / -50.0 * 3.0));
                }
            }

            g.setColour (c);
            g.fillRoundedRectangle (x, cy + offset - h / 2.0f, 1.5f, h, 0.75f);
        }
    }

    void paintCard (juce::Graphics& g, const ViewPaintState& s, const CardFace& f, int j, float l)
    {
        const auto R = s.layout.cardRow.toFloat();
        const float cx = s.cardRowGeometry().cardRect (j).getX();

        // Height is shared out by priority: the gauge first, then the name, then the detail line.
        // A 64 px row leaves 46, exactly 12 + 19 + 15; a 50 px row leaves 32, so the detail line
        // shrinks to 1 px. No share goes below zero.
        const float avail = juce::jmax (R.getHeight() - 18.0f, 0.0f);
        const float gh = juce::jmin (avail, 12.0f);
        const float nh = juce::jmin (avail - gh, 19.0f);
        const float dh = juce::jmin (avail - gh - nh, 15.0f);

        paintMiniGauge (g, f, { cx + 12.0f, R.getY() + 9.0f + avail - gh, 112.0f, gh }, l);

        // The cross appears on the hovered card only, and the name gives up 18 px so that it does
        // not run beneath it.
        const bool showDelete = f.deletable && j == s.hoverCard;

        g.setColour (palette::text);
        g.setFont (makeFont (14.0f, SemiBold));
        painttext::fitted (g, f.name, { cx + 12.0f, R.getY() + 9.0f, showDelete ? 112.0f - 18.0f : 112.0f, nh },
                           juce::Justification::centredLeft, 1, 0.8f);

        g.setColour (palette::faint.interpolatedWith (palette::accentHi, l));
        g.setFont (makeFont (11.0f, Regular));
        painttext::fitted (g, f.detail, { cx + 12.0f, R.getY() + 9.0f + nh, 112.0f, dh },
                           juce::Justification::centredLeft, 1, 0.9f);

        if (showDelete)
        {
            const juce::Point<float> c (cx + 121.0f, R.getY() + 15.0f);
            // cardInputs tests the mouse against this same rectangle, so the two must stay alike
            // for the hot state to be redrawn.
            const auto cross = s.cardRowGeometry().deleteCrossRect (j);
            const bool hot = s.mouseInside (cross);

            if (hot)
            {
                g.setColour (palette::error.withAlpha (0.16f));
                g.fillEllipse (cross);
            }

            g.setColour (hot ? palette::error : palette::muted);
            g.drawLine (c.x - 3.5f, c.y - 3.5f, c.x + 3.5f, c.y + 3.5f, 1.3f);
            g.drawLine (c.x - 3.5f, c.y + 3.5f, c.x + 3.5f, c.y - 3.5f, 1.3f);
        }
    }

    bool cardVisible (const ViewPaintState& s, int j)
    {
        const auto R = s.layout.cardRow.toFloat();
        const auto c = s.cardRowGeometry().cardRect (j);
        // The 8 px margin is wider than the 4 px by which paintCardRow extends its clip sideways,
        // so no card is skipped while part of it could show.
        return c.getRight() > R.getX() - 8.0f && c.getX() < R.getRight() + 8.0f;
    }

    /** The cards inside the row's clip; faces[j] is set for the visible cards only. */
    void drawCards (juce::Graphics& g, const ViewPaintState& s, const std::vector<CardFace>& faces, int sel)
    {
        const auto R = s.layout.cardRow.toFloat();
        const float scroll = s.anim.cardScroll;
        const auto row = s.cardRowGeometry();
        constexpr float w = CardRowGeometry::cardWidth;
        // During a tab change the row fades in and rises: at an eased p of 0.5 it is half opaque
        // and 3 px below its place. The layer fades the cards as one picture, so overlapping
        // shapes do not show through each other.
        const float p = easeOutCubic (s.anim.tabChangeProgress);
        const bool layered = p < 1.0f;

        if (layered)
        {
            g.beginTransparencyLayer (p);
            g.addTransform (juce::AffineTransform::translation (0.0f, (1.0f - p) * 6.0f));
        }

        if (s.cards.empty())
        {
            juce::Path box;
            box.addRoundedRectangle (painttext::nonNegative (R.getX() + 1.0f, R.getY() + 1.0f, R.getWidth() - 2.0f, R.getHeight() - 2.0f), 12.0f);
            const float dashes[] = { 5.0f, 5.0f };
            juce::Path dashed;
            juce::PathStrokeType (1.0f).createDashedStroke (dashed, box, dashes, 2);
            g.setColour (palette::line);
            g.fillPath (dashed);

            g.setColour (palette::muted);
            g.setFont (makeFont (12.0f, Regular));
            painttext::fitted (g, s.text ("noPresets"),
                               painttext::nonNegative (R.getX() + 16.0f, R.getY() + 4.0f, R.getWidth() - 32.0f, R.getHeight() - 8.0f),
                               juce::Justification::centred, 2, 0.0f);
        }

        // The order is backgrounds, then the selection marker, then the contents, so that a marker
        // sliding between cards covers their backgrounds but never their text.
        const int n = (int) s.cards.size();

        for (int j = 0; j < n; ++j)
        {
            if (! cardVisible (s, j))
                continue;

            // The highlight list may be shorter than the card list; a card without an entry counts
            // as not highlighted.
            const float h = j < (int) s.anim.cardHighlights.size() ? s.anim.cardHighlights[(size_t) j] : 0.0f;
            g.setColour (palette::card.interpolatedWith (palette::cardHi, 0.7f * h));
            g.fillRoundedRectangle (row.cardRect (j), 12.0f);
        }

        const float m = s.anim.cardMarkerX, f = s.anim.selectionFade;

        // A negative marker position means there is no marker to draw. The position is measured
        // along the unscrolled row, so the scroll is subtracted: 300 with a scroll of 120 lands
        // 180 px from the row's left edge.
        if (m >= 0.0f && f > 0.001f)
        {
            g.setColour (palette::cardHi.withAlpha (f));
            g.fillRoundedRectangle (R.getX() + m - scroll, R.getY(), w, R.getHeight(), 12.0f);
            g.setColour (palette::accent.withAlpha (0.7f * f));
            // The half-pixel inset keeps the 1 px outline inside the card and on whole pixels.
            g.drawRoundedRectangle (R.getX() + m - scroll + 0.5f, R.getY() + 0.5f, w - 1.0f, R.getHeight() - 1.0f, 12.0f, 1.0f);
        }

        for (int j = 0; j < n; ++j)
            if (cardVisible (s, j))
                paintCard (g, s, faces[(size_t) j], j, j == sel ? f : 0.0f);

        if (layered)
            g.endTransparencyLayer();
    }

    /** Every value the visible cards are drawn from, as bytes to compare. */
    juce::MemoryBlock cardInputs (const ViewPaintState& s, const std::vector<CardFace>& faces, int sel,
                                  juce::Rectangle<int> area)
    {
        // Anything drawCards or paintCard reads that can change the picture has to be written here
        // as well; a value left out would let an old picture pass for current.
        juce::MemoryOutputStream out;
        out.writeInt (area.getX()); out.writeInt (area.getY()); out.writeInt (area.getWidth()); out.writeInt (area.getHeight());
        out.writeFloat (s.anim.cardScroll); out.writeFloat (s.anim.cardMarkerX); out.writeFloat (s.anim.selectionFade);
        out.writeInt (sel); out.writeInt ((int) s.cards.size());
        // This text stands for the language when the row is empty, since no card names are written
        // then.
        out.writeString (s.text ("noPresets"));

        for (int j = 0; j < (int) s.cards.size(); ++j)
        {
            if (! cardVisible (s, j))
                continue;

            const auto& f = faces[(size_t) j];
            // The effect of the hover is written, not hoverCard itself, so moving the mouse over
            // cards without a cross leaves the bytes unchanged.
            const bool deleteShown = f.deletable && j == s.hoverCard;
            out.writeInt (j);
            out.writeFloat (j < (int) s.anim.cardHighlights.size() ? s.anim.cardHighlights[(size_t) j] : 0.0f);
            out.writeString (f.name); out.writeString (f.detail);
            out.writeInt (f.plainMarks);
            out.writeBool (deleteShown);
            out.writeBool (deleteShown && s.mouseInside (s.cardRowGeometry().deleteCrossRect (j)));

            for (int k = 0; f.cents != nullptr && k < 12; ++k)
                out.writeDouble (f.cents[k]);
        }

        return out.getMemoryBlock();
    }

    void paintCardRow (juce::Graphics& g, const ViewPaintState& s)
    {
        const auto R = s.layout.cardRow.toFloat();
        // The area reaches slightly beyond the row and is rounded out to whole pixels, as the
        // cached layer is addressed by integer bounds.
        const auto area = juce::Rectangle<float> (R.getX() - 4.0f, R.getY() - 8.0f, R.getWidth() + 8.0f, R.getHeight() + 16.0f)
                              .getSmallestIntegerContainer();

        juce::Graphics::ScopedSaveState saved (g);
        g.reduceClipRegion (area);

        // Sized for every card so that faces and cards share an index, though only visible ones
        // are filled. drawCards and cardInputs repeat the same visibility test before reading a
        // face.
        std::vector<CardFace> faces (s.cards.size());

        for (int j = 0; j < (int) s.cards.size(); ++j)
            if (cardVisible (s, j))
                faces[(size_t) j] = faceOf (s, s.cards[(size_t) j]);

        const int sel = s.selectedCard();

        // While the row fades in after a tab change every frame differs: draw it directly.
        if (s.cache == nullptr || s.anim.tabChangeProgress < 1.0f)
        {
            drawCards (g, s, faces, sel);
            return;
        }

        paintLayer (g, s.cache->cardLayer, area, cardInputs (s, faces, sel, area),
                    [&] (juce::Graphics& lg) { drawCards (lg, s, faces, sel); });
    }

    void paintScrollArrow (juce::Graphics& g, const ViewPaintState& s, juce::Rectangle<float> A, bool left)
    {
        const bool hot = s.mouseInside (A);
        juce::Path p;
        p.addEllipse (A);
        // The shadow goes first so that the disc covers its middle.
        paintSmallShadow (g, s, p, 2);
        g.setColour (palette::cardHi.brighter (hot ? 0.3f : 0.12f));
        g.fillPath (p);
        g.setColour (palette::lineFaint);
        g.strokePath (p, juce::PathStrokeType (1.0f));
        paintChevron (g, A.getCentre(), left, hot ? palette::text : palette::muted);
    }
}

//==============================================================================
void paintTabsAndCards (juce::Graphics& g, const ViewPaintState& s, PaintedRects& painted)
{
    // In the order of layout.tabRects, which the loop indexes alongside.
    const char* const tabKeys[] = { "tabTr", "tabAr", "tabMine" };
    g.setFont (makeFont (13.0f, Medium));

    for (int i = 0; i < 3; ++i)
    {
        const auto& T = s.layout.tabRects[(size_t) i];
        // The label brightens as the underline nears it: 30 px away from a 100 px tab gives 0.7.
        // While the underline has no position (negative), the current tab simply gets full
        // strength.
        const float w = s.anim.underlineX >= 0.0f ? juce::jlimit (0.0f, 1.0f, 1.0f - std::abs (s.anim.underlineX - T.getX()) / juce::jmax (T.getWidth(), 1.0f))
                                             : (i == s.anim.currentTab ? 1.0f : 0.0f);
        g.setColour ((s.hovered (T) ? palette::text : palette::muted).interpolatedWith (palette::text, w));
        painttext::draw (g, s.text (tabKeys[i]), T, juce::Justification::centred);
    }

    if (s.anim.underlineX >= 0.0f)
    {
        g.setColour (palette::text);
        g.fillRoundedRectangle (s.anim.underlineX + 10.0f, s.layout.tabRects[0].getBottom() - 2.0f, s.anim.underlineWidth - 20.0f, 1.5f, 0.75f);
    }

    paintCardRow (g, s);

    const auto R = s.layout.cardRow.toFloat();
    const float maxScroll = s.cardRowGeometry().maxScroll();
    // Arrows follow the scroll target, not the animated position, so one disappears as soon as the
    // end is aimed for. With a maximum of 300, a target of 300 hides the right arrow and 0 hides
    // the left. The half pixel absorbs rounding, and an empty rectangle tells the caller that no
    // arrow was drawn.
    painted.scrollLeftRect = s.anim.cardScrollTarget > 0.5f ? juce::Rectangle<float> (R.getX() + 4.0f - 14.0f, R.getCentreY() - 14.0f, 28.0f, 28.0f)
                                                       : juce::Rectangle<float>();
    painted.scrollRightRect = s.anim.cardScrollTarget < maxScroll - 0.5f ? juce::Rectangle<float> (R.getRight() - 4.0f - 14.0f, R.getCentreY() - 14.0f, 28.0f, 28.0f)
                                                                    : juce::Rectangle<float>();

    // Drawn after the card row so that the arrows lie on top of it.
    if (! painted.scrollLeftRect.isEmpty())
        paintScrollArrow (g, s, painted.scrollLeftRect, true);

    if (! painted.scrollRightRect.isEmpty())
        paintScrollArrow (g, s, painted.scrollRightRect, false);
}

//==============================================================================
void paintKararRow (juce::Graphics& g, const ViewPaintState& s)
{
    const auto K = s.layout.kararRow.toFloat();
    const float q = (float) s.layout.kararSquares[0].getWidth();
    // A Scala source ignores the tonic, so the marker and the note names are faded to 40 percent.
    const float dim = s.isScala() ? 0.4f : 1.0f;
    const int karar = s.tuning.karar;

    g.setColour (palette::muted);
    g.setFont (makeFont (12.0f, Medium));
    painttext::draw (g, s.text ("karar"), { K.getX(), K.getY(), 64.0f, K.getHeight() }, juce::Justification::centredLeft);

    for (int i = 0; i < 12; ++i)
    {
        const float h = s.anim.kararHover[(size_t) i];

        if (h > 0.001f)
        {
            g.setColour (juce::Colours::white.withAlpha (0.07f * h));
            g.fillEllipse (s.layout.kararSquares[(size_t) i].toFloat());
        }
    }

    const float mx = s.anim.kararMarkerX;

    // The disc is painted over the hover circles and under the note names; a negative position
    // draws none.
    if (mx >= 0.0f)
    {
        g.setColour (palette::accent.withMultipliedAlpha (dim));
        g.fillEllipse (mx - q / 2.0f, K.getCentreY() - q / 2.0f, q, q);
    }

    const auto regular = makeFont (12.0f, Medium), bold = makeFont (12.0f, SemiBold);

    for (int i = 0; i < 12; ++i)
    {
        const auto Q = s.layout.kararSquares[(size_t) i].toFloat();
        // Measures how far the disc covers this note: 1 when centred, 0 from one square's width
        // away. With q = 28 and the disc 7 px off, it is 0.75.
        const float w = mx >= 0.0f ? juce::jmax (0.0f, 1.0f - std::abs (mx - Q.getCentreX()) / q)
                                   : (i == karar ? 1.0f : 0.0f);
        // The steps apply in order, so the marker outweighs the hover: under a centred disc the
        // name takes the background colour whatever the hover value.
        const auto colour = (octaveKeys::isBlack (i) ? palette::faint : palette::muted)
                                .interpolatedWith (palette::text, s.anim.kararHover[(size_t) i])
                                .interpolatedWith (palette::bg, w)
                                .withMultipliedAlpha (dim);
        g.setColour (colour);
        // The weight follows the tonic itself and changes at once, while the colour follows the
        // sliding disc.
        g.setFont (i == karar ? bold : regular);
        painttext::draw (g, noteName (i, "en"), Q.translated (0.0f, 0.5f), juce::Justification::centred);
    }

    // The hint takes the width left after the last square; in a narrow row that difference can
    // turn negative, hence nonNegative.
    const float x = (float) s.layout.kararSquares[11].getRight() + 16.0f;
    g.setColour (palette::faint);
    g.setFont (makeFont (11.0f, Regular));
    painttext::fitted (g, s.text (s.isScala() ? "sclHint" : "kararHint"),
                       painttext::nonNegative (x, K.getY(), K.getRight() - x, K.getHeight()),
                       juce::Justification::centredRight, 1, 0.9f);
}
