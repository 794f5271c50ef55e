/*
 * Computes the view's rectangles by cutting strips off a shrinking area, so the order of the
 * removeFrom calls is the layout itself: each cut sees what the earlier ones left.
 * computeViewLayout cuts the bands first, then fills each band, asking the injected measure for
 * text widths. keyRect, keyAtPoint and kararSquareAt read the finished ViewLayout, so drawing and
 * hit tests can share one geometry. Nothing is kept between calls; a new size or language needs a
 * new layout.
 */
#include "ViewLayout.h"

#include "UiText.h"

#include <DremLookAndFeel.h>
#include <OctaveKeys.h>

namespace
{
    // Rectangle::reduced lets sizes go negative; the layout never does.
    juce::Rectangle<int> inset (juce::Rectangle<int> r, int dx, int dy)
    {
        // The origin moves by the full dx even when the width runs out: 30 px wide with dx 20
        // gives x + 20 and width 0.
        return { r.getX() + dx, r.getY() + dy, juce::jmax (0, r.getWidth() - 2 * dx), juce::jmax (0, r.getHeight() - 2 * dy) };
    }

    int truncatedWidth (const TextMeasure& measure, const juce::String& text, float height)
    {
        return (int) measure (text, height, Medium);
    }

    // The note panel's column: read-out, step buttons, gap, cents editor, gap, Reset row.
    // The read-out paints down to 105 px below its top (the scale's labels).
    constexpr int noteReadoutHeight = 118, noteReadoutMinimum = 106, noteGap = 8, noteGapMinimum = 4;
    // 118 + 32 + 8 + 32 + 8 + 28 = 226 px. A new row in the panel must be added here too, or the
    // shortage computed below is too small.
    constexpr int noteStackHeight = noteReadoutHeight + 32 + noteGap + 32 + noteGap + 28;
}

float glyphTextWidth (const juce::String& text, float height, int style)
{
    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText (makeFont (height, style), text, 0.0f, 0.0f);
    // A count of -1 takes in the glyphs to the end of the line, and true counts whitespace.
    return glyphs.getBoundingBox (0, -1, true).getWidth();
}

LayoutTexts layoutTexts (const juce::String& language)
{
    LayoutTexts t;
    t.tabs = { uiText (language, "tabTr"), uiText (language, "tabAr"), uiText (language, "tabMine") };
    t.loadScl = uiText (language, "loadScl");
    t.exportScl = uiText (language, "exportScl");
    t.savePreset = uiText (language, "savePreset");
    t.reset = uiText (language, "reset");
    t.midiIn = uiText (language, "midiIn");
    return t;
}

//==============================================================================
ViewLayout computeViewLayout (int w, int h, const LayoutTexts& texts, const TextMeasure& measure)
{
    w = juce::jmax (0, w);
    h = juce::jmax (0, h);
    ViewLayout L;

    // Bands, top to bottom.
    juce::Rectangle<int> area (0, 0, w, h);
    // The footer is cut first, so in a very low view it keeps its height while the bands above run
    // out.
    L.footerArea = area.removeFromBottom (juce::jmin (h, 50));
    auto content = inset (area, 20, 0);

    L.headerArea = content.removeFromTop (52);
    L.tabsArea = content.removeFromTop (96);
    content.removeFromTop (10);
    L.kararRow = content.removeFromTop (34);
    content.removeFromTop (8);
    content.removeFromBottom (12);
    L.mainArea = content;

    // Header: menu button at the right edge (6 px past it), a free strip, the two pills.
    {
        auto header = L.headerArea.toFloat();
        // The shift applies to the returned rectangle alone; the strip left for the pills does not
        // move.
        L.menuButtonRect = header.removeFromRight (32.0f).withSizeKeepingCentre (32.0f, 32.0f).translated (6.0f, 0.0f);
        header.removeFromRight (10.0f);
        const auto pills = header.removeFromRight (72.0f).withSizeKeepingCentre (72.0f, 24.0f);
        L.langPillRects[0] = pills.withWidth (36.0f);
        L.langPillRects[1] = pills.withTrimmedLeft (36.0f);
    }

    // Tab row and card row.
    const auto tabRow = L.tabsArea.withHeight (juce::jmin (28, L.tabsArea.getHeight()));
    L.cardRow = L.tabsArea.withTrimmedTop (28 + 8);

    // Starts 10 px left of the band, half of the 20 px padding that each tab adds to its text
    // width.
    float tabX = (float) L.tabsArea.getX() - 10.0f;

    for (size_t i = 0; i < 3; ++i)
    {
        const float tw = measure (texts.tabs[i], 13.0f, Medium) + 20.0f;
        L.tabRects[i] = { tabX, (float) tabRow.getY(), tw, (float) tabRow.getHeight() };
        tabX += tw + 6.0f;
    }

    // Tab-row buttons, right to left, in a strip reaching 8 px past the tabs band.
    {
        // Each place call takes its button from the right end of what is left, so the call order
        // sets the positions: save outermost, then export, then load. Once the strip is used up,
        // widths become 0.
        auto strip = tabRow.withWidth (L.tabsArea.getWidth() + 8);
        auto place = [&] (const juce::String& text)
        {
            const auto r = strip.removeFromRight (juce::jmin (truncatedWidth (measure, text, 13.0f) + 26, strip.getWidth()));
            strip.removeFromRight (2);
            return r;
        };
        L.savePresetBounds = place (texts.savePreset);
        L.exportSclBounds = place (texts.exportScl);
        L.loadSclBounds = place (texts.loadScl);
        // Covers the span of the three buttons, from the left edge of the load button to the edge
        // of the tabs band, without the 8 px overhang.
        L.presetNameBounds = { L.loadSclBounds.getX(), tabRow.getY(),
                               juce::jmax (0, L.tabsArea.getRight() - L.loadSclBounds.getX()), tabRow.getHeight() };
    }

    // Tonic squares after the 66 px label. Integer division truncates toward zero.
    {
        const auto& row = L.kararRow;
        // 118 is the 66 px label, eleven 4 px gaps and 8 px to spare. A 400 px row gives 282 / 12
        // = 23 px squares; 780 px gives 55, capped at 28. The floor of -52 stops s at -4, where
        // the step s + 4 is 0, so squares never run leftwards.
        const int d = row.getWidth() > 66 ? row.getWidth() - 118 : -52;
        const int s = juce::jmin (28, d / 12);

        for (int k = 0; k < 12; ++k)
            L.kararSquares[(size_t) k] = { row.getX() + 66 + k * (s + 4), row.getY() + row.getHeight() / 2 - s / 2, s, s };
    }

    // Main area: keyboard column, a 20 px gap, the note panel.
    {
        auto main = L.mainArea;
        // The two cases meet without a jump: at w = 750, 750 / 3 - 30 is 220. At 820 the panel is
        // 243 px, and from 990 it stays at 300.
        const int panel = juce::jmin (w >= 750 ? juce::jmin (300, w / 3 - 30) : 220, main.getWidth());
        L.notePanel = main.removeFromRight (panel);
        main.removeFromRight (20);

        L.keyboardHeader = main.removeFromTop (32);
        main.removeFromTop (8);
        L.keyboardArea = inset (main, 6, 6);

        auto header = L.keyboardHeader;
        L.octaveDownBounds = header.removeFromLeft (28).withSizeKeepingCentre (28, 28);
        header.removeFromLeft (96);
        L.octaveUpBounds = header.removeFromLeft (28).withSizeKeepingCentre (28, 28);
    }

    // Note panel: read-out, step buttons, cents editor, Reset row. The panel fits them from
    // 520 px of view height; below that the read-out's free space under its scale and then
    // the two gaps give up what is missing (20 px at the 500 px minimum), so the controls
    // keep their height instead of the Reset row being squeezed.
    {
        auto inner = inset (L.notePanel, 18, 16);
        const int missing = juce::jmax (0, noteStackHeight - inner.getHeight());
        const int fromReadout = juce::jmin (missing, noteReadoutHeight - noteReadoutMinimum);
        const int fromGaps = juce::jmin (missing - fromReadout, 2 * (noteGap - noteGapMinimum));
        // An odd pixel comes off the upper gap. At 507 px of height 13 are missing: 12 from the
        // read-out and 1 from the gaps, leaving 7 above and 8 below.
        const int gapAbove = noteGap - (fromGaps + 1) / 2, gapBelow = noteGap - fromGaps / 2;

        L.noteReadout = inner.removeFromTop (noteReadoutHeight - fromReadout);

        auto steps = inner.removeFromTop (32);
        // The up button takes the rest, so it gets the odd pixel: 207 px splits into 99, 8 and
        // 100.
        L.stepDownBounds = steps.removeFromLeft (juce::jmax (0, (steps.getWidth() - 8) / 2));
        steps.removeFromLeft (8);
        L.stepUpBounds = steps;

        inner.removeFromTop (gapAbove);
        const auto cents = inner.removeFromTop (32);
        L.centsEditorBounds = cents.withWidth (juce::jmax (0, cents.getWidth() - 42));

        inner.removeFromTop (gapBelow);
        const auto row = inner.removeFromTop (28);
        const int bw = juce::jmin (truncatedWidth (measure, texts.reset, 13.0f) + 24, row.getWidth());
        // Reset ends 8 px past the row, still inside the panel's 18 px inset, which leaves 16 px
        // between it and the all-octaves control.
        L.resetBounds = { row.getX() + 8 + row.getWidth() - bw, row.getY(), bw, row.getHeight() };
        L.allOctavesBounds = row.withWidth (juce::jmax (0, row.getWidth() - bw - 8));
    }

    // Footer: the painted label, then the input box.
    {
        auto inner = inset (L.footerArea, 20, 10);
        L.footerLabel = inner.removeFromLeft (juce::jmin (inner.getWidth(), (int) measure (texts.midiIn, 12.0f, Medium) + 24));

        const int c = juce::jlimit (160, 230, 2 * w / 9);
        const auto slot = inner.removeFromLeft (juce::jmin (inner.getWidth(), c));
        // The box keeps its width c even if the slot is narrower; it is then centred on the slot
        // and overhangs both ends.
        L.inputBoxBounds = { slot.getX() + (slot.getWidth() - c) / 2, inner.getY() + (inner.getHeight() - 28) / 2, c, 28 };
    }

    return L;
}

juce::Image renderViewBackground (int w, int h)
{
    w = juce::jmax (1, w);
    h = juce::jmax (1, h);
    // The image is not cleared on creation, so the fill with palette::bg has to come before the
    // translucent gradient.
    juce::Image image (juce::Image::RGB, w, h, false);
    juce::Graphics g (image);
    g.fillAll (palette::bg);

    const auto cx = (float) w * 0.5f;
    // Radial, with its centre 0.2 h above the top edge and a radius of 0.75 h. At h = 520 it fades
    // out 286 px down the middle.
    g.setGradientFill (juce::ColourGradient (juce::Colours::white.withAlpha (0.025f), cx, -0.2f * (float) h,
                                             juce::Colours::white.withAlpha (0.0f), cx, 0.55f * (float) h, true));
    g.fillAll();
    return image;
}

//==============================================================================
juce::Rectangle<float> keyRect (const ViewLayout& L, int pc)
{
    // Wraps negative values too: -1 becomes 11.
    pc = ((pc % 12) + 12) % 12;
    const auto area = L.keyboardArea.toFloat();
    const float slot = area.getWidth() / 7.0f;

    if (const int white = octaveKeys::whiteSlot[(size_t) pc]; white >= 0)
        return { area.getX() + (float) white * slot + 2.0f, area.getY(), slot - 4.0f, area.getHeight() };

    const int b = octaveKeys::blackLeftSlot[(size_t) pc];
    // Centred on the line between slots b and b + 1. With 70 px slots and b = 0 the key spans 49.7
    // to 90.3.
    return { area.getX() + (float) (b + 1) * slot - 0.29f * slot, area.getY(), 0.58f * slot, 0.6f * area.getHeight() };
}

int keyAtPoint (const ViewLayout& L, juce::Point<float> p, int octave)
{
    const auto area = L.keyboardArea.toFloat();

    if (! area.contains (p))
        return -1;

    int pc = -1;

    // Black keys lie over the upper 60% of the white ones, so they must be tried first.
    for (int k : octaveKeys::blacks)
        if (keyRect (L, k).contains (p))
        {
            pc = k;
            break;
        }

    if (pc < 0)
    {
        const float slot = area.getWidth() / 7.0f;

        for (int k : octaveKeys::whites)
        {
            // Tests the whole slot instead of keyRect, which is 2 px narrower on each side and
            // would leave dead gaps.
            const juce::Rectangle<float> whole (area.getX() + (float) octaveKeys::whiteSlot[(size_t) k] * slot, area.getY(), slot, area.getHeight());

            if (whole.contains (p))
            {
                pc = k;
                break;
            }
        }
    }

    if (pc < 0)
        return -1;

    // Octave 4 with pitch class 0 gives 60. At octave 9, pitch class 7 is the last valid note,
    // 127.
    const int note = 12 * (octave + 1) + pc;
    return note > 127 ? -1 : note;
}

int kararSquareAt (const ViewLayout& L, juce::Point<float> p)
{
    // Truncation makes -0.5 count as pixel 0. Squares with a negative size contain no point, so
    // they cannot be hit.
    const juce::Point<int> q ((int) p.x, (int) p.y);

    for (int k = 0; k < 12; ++k)
        if (L.kararSquares[(size_t) k].contains (q))
            return k;

    return -1;
}
