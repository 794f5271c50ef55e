// Painting: the footer with the MIDI input, the output-mode segments, the MTS-ESP badge
// and the output port's state. The segments, the badge and the port status are placed here
// and recorded for the mouse handlers and tooltips.

#include "ViewPaint.h"

#include "PaintText.h"

#include <DremLookAndFeel.h>

// Works inward from both ends: the input label on the left, the segments from the right edge, then
// the port's name and state in the gap between input box and segments. The segments must therefore
// be placed before the port.
void paintFooter (juce::Graphics& g, const ViewPaintState& s, PaintedRects& painted)
{
    const auto F = s.layout.footerArea.toFloat();
    const float x0 = F.getX() + 20.0f, y = F.getY() + 10.0f;
    // A footer 800 wide and 44 high gives 760 by 24; one smaller than its margins gives 0 instead
    // of a negative size.
    const float w = juce::jmax (F.getWidth() - 40.0f, 0.0f), h = juce::jmax (F.getHeight() - 20.0f, 0.0f);
    const float cy = y + h / 2.0f;
    const auto C = s.layout.inputBoxBounds.toFloat();
    const auto& st = s.engine;

    g.setColour (palette::lineFaint);
    g.fillRect (juce::Rectangle<float> (F.getX() + 20.0f, F.getY(), F.getWidth() - 40.0f, 1.0f));

    g.setColour (s.inputSelected ? palette::ok : palette::faint.withAlpha (0.6f));
    g.fillEllipse (x0, cy - 3.0f, 6.0f, 6.0f);

    g.setColour (palette::muted);
    g.setFont (makeFont (12.0f, Medium));
    painttext::draw (g, s.text ("midiIn"),
                     { juce::jmin (C.getX(), x0 + 13.0f), y, juce::jmax (C.getX() - (x0 + 13.0f), 0.0f), h },
                     juce::Justification::centredLeft);

    // Output-mode segments, right-aligned
    const bool portUsable = st.portStatus == "ok" || st.portStatus == "unknown";
    juce::String texts[3] = { s.text ("auto"), "MTS-ESP", "MPE" };

    // In automatic mode the first segment also names the output in use, but not while the port
    // reports an error. This happens before the widths are measured, so the segment grows with its
    // text.
    if (st.outputMode == "auto" && portUsable)
        texts[0] << juce::String::fromUTF8 (" · ") << (st.activeOutput == "mpe" ? "MPE" : "MTS-ESP");

    const bool badge = st.mtsStatus == "master" || st.mtsStatus == "other-master";
    const auto font = makeFont (12.0f, Medium);
    float widths[3];

    // Each segment has 11 of padding on both sides, and the middle one 18 more while it carries
    // the badge: a text 50 wide needs 72, or 90 with the badge.
    for (int i = 0; i < 3; ++i)
        widths[i] = textWidth (font, texts[i]) + 22.0f + (i == 1 && badge ? 18.0f : 0.0f);

    auto& seg = painted.modeSegmentRects;
    // Placed from right to left because only the right edge is fixed. With that edge at 780 and
    // widths of 72, 90 and 50, the segments start at 565, 637 and 727.
    seg[2] = { x0 + w - 3.0f - widths[2], cy - 12.0f, widths[2], 24.0f };
    seg[1] = { seg[2].getX() - widths[1], cy - 12.0f, widths[1], 24.0f };
    seg[0] = { seg[1].getX() - widths[0], cy - 12.0f, widths[0], 24.0f };

    // A negative x means the animation has not placed the thumb yet. It gets its targets from the
    // rectangles recorded by a paint, so painting must also work without a thumb.
    const bool thumbPlaced = s.anim.segmentThumbX >= 0.0f;
    const float thumbWidth = juce::jmax (s.anim.segmentThumbWidth, 0.0f);
    paintPanel (g, s, seg[0].getUnion (seg[1]).getUnion (seg[2]),
                thumbPlaced ? juce::Rectangle<float> (s.anim.segmentThumbX, cy - 12.0f, thumbWidth, 24.0f) : juce::Rectangle<float>());
    // Cleared on every paint, so that a badge no longer drawn leaves no rectangle behind for the
    // tooltips.
    painted.mtsBadgeRect = {};

    g.setFont (font);

    for (int i = 0; i < 3; ++i)
    {
        const auto& S = seg[(size_t) i];
        // The weight blends the text colour with the thumb's position, so the highlight slides
        // along with the thumb instead of jumping.
        const float weight = thumbPlaced ? overlapWeight (s.anim.segmentThumbX, thumbWidth, S) : 0.0f;
        g.setColour ((s.hovered (S) ? palette::text : palette::faint).interpolatedWith (palette::text, weight));

        if (i != 1 || ! badge)
        {
            painttext::draw (g, texts[i], S, juce::Justification::centred);
            continue;
        }

        painttext::draw (g, texts[i], { S.getX(), S.getY(), juce::jmax (S.getWidth() - 18.0f, 0.0f), S.getHeight() },
                         juce::Justification::centred);

        const bool master = st.mtsStatus == "master";
        const auto colour = master ? palette::ok : palette::error;
        // In a segment 90 wide, a text of 50 is centred in the first 72 and ends at 61; the badge
        // covers 65 to 81, clear of it.
        painted.mtsBadgeRect = { S.getRight() - 25.0f, S.getCentreY() - 8.0f, 16.0f, 16.0f };
        const auto& B = painted.mtsBadgeRect;
        g.setColour (colour.withAlpha (0.16f));
        g.fillEllipse (B);
        g.setColour (colour);
        g.setFont (makeFont (11.0f, Mono));
        painttext::draw (g, master ? juce::String (st.mtsClients) : juce::String ("!"),
                         { B.getX(), B.getY() + 0.5f, 16.0f, 16.0f }, juce::Justification::centred);
        // The badge switched to its own font, and the next segment's text needs the shared one
        // again.
        g.setFont (font);
    }

    // Output port
    const float xr = seg[0].getX() - 16.0f, xl = C.getRight() + 18.0f;
    // When the input box reaches the segments the space is 0, and the port's dot then starts at
    // xr, the segments' side of the gap.
    const float space = juce::jmax (xr - xl, 0.0f);
    const float x1 = juce::jmin (xl, xr);
    const bool ok = st.portStatus == "ok", waiting = st.portStatus == "unknown";

    g.setColour (ok ? palette::ok : waiting ? palette::faint.withAlpha (0.6f) : palette::error);
    g.fillEllipse (x1, cy - 3.0f, 6.0f, 6.0f);

    const auto nameFont = makeFont (12.0f, Medium);
    // The name has priority over the state. With a space of 300 and a name 80 wide, the state
    // starts 101 after x1 and keeps 199. A name that fills the space leaves a width of -8, and no
    // state text is drawn.
    const float nw = juce::jmin (textWidth (nameFont, st.portName), space - 13.0f);
    g.setColour (palette::text);
    g.setFont (nameFont);
    painttext::draw (g, st.portName, { x1 + 13.0f, y, juce::jmax (nw + 4.0f, 0.0f), h }, juce::Justification::centredLeft);

    const auto statusText = ok ? s.text ("ready") : waiting ? s.text ("waiting") : s.text ("portError", st.portName);
    const float X = x1 + 13.0f + nw + 8.0f;
    painted.portStatusRect = { X, y - 2.0f, x1 + space - X, h + 4.0f };
    const auto& PS = painted.portStatusRect;

    // The tinted error box takes 10 of margin on each side and up to two lines, so it needs more
    // than 60. An error with less room, down to just over 30, is drawn by the branch below as one
    // plain line.
    if (! ok && ! waiting && PS.getWidth() > 60.0f)
    {
        g.setColour (palette::error.withAlpha (0.1f));
        g.fillRoundedRectangle (PS, 8.0f);
        g.setColour (palette::error);
        g.setFont (makeFont (11.5f, Medium));
        painttext::fitted (g, statusText, painttext::nonNegative (X + 10.0f, y - 2.0f, PS.getWidth() - 20.0f, PS.getHeight()),
                           juce::Justification::centredLeft, 2, 0.9f);
    }
    else if (PS.getWidth() > 30.0f)
    {
        g.setColour (ok ? palette::ok : palette::faint);
        g.setFont (makeFont (12.0f, Regular));
        painttext::fitted (g, statusText, PS, juce::Justification::centredLeft, 1, 0.9f);
    }
}
