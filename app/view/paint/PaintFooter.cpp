// Painting: the footer with the MIDI input, the output-mode segments, the MTS-ESP badge
// and the output port's state. The segments, the badge and the port status are placed here
// and recorded for the mouse handlers and tooltips.

#include "ViewPaint.h"

#include "PaintText.h"

#include <DremLookAndFeel.h>

namespace
{
    /** The footer's content row: 20 px in from the sides and 10 px from top and bottom. */
    struct FooterRow
    {
        // With a footer of 900 by 48 at the origin, the row starts at (20, 10), measures 860 by 28
        // and has its centre line at 24. A footer smaller than the margins gives a size of 0, not
        // a negative one.
        explicit FooterRow (const ViewPaintState& s)
            : F (s.layout.footerArea.toFloat()), x0 (F.getX() + 20.0f), y (F.getY() + 10.0f),
              w (juce::jmax (F.getWidth() - 40.0f, 0.0f)), h (juce::jmax (F.getHeight() - 20.0f, 0.0f)),
              cy (y + h / 2.0f), C (s.layout.inputBoxBounds.toFloat())
        {
        }

        // Members are initialised in the order of declaration, and the later ones are computed
        // from F, y and h. Keep F first and cy after y and h.
        const juce::Rectangle<float> F;
        const float x0, y, w, h, cy;
        const juce::Rectangle<float> C;   // the input box
    };

    /** The rule above the footer, the input's dot and the "MIDI in" label before the box. */
    void paintInput (juce::Graphics& g, const ViewPaintState& s, const FooterRow& r)
    {
        g.setColour (palette::lineFaint);
        g.fillRect (juce::Rectangle<float> (r.F.getX() + 20.0f, r.F.getY(), r.F.getWidth() - 40.0f, 1.0f));

        g.setColour (s.inputSelected ? palette::ok : palette::faint.withAlpha (0.6f));
        g.fillEllipse (r.x0, r.cy - 3.0f, 6.0f, 6.0f);

        g.setColour (palette::muted);
        g.setFont (makeFont (12.0f, Medium));
        // The label starts 13 px into the row, past the 6 px dot, and ends at the input box. If
        // the box begins further left than that, the width becomes 0.
        painttext::draw (g, s.text ("midiIn"),
                         { juce::jmin (r.C.getX(), r.x0 + 13.0f), r.y, juce::jmax (r.C.getX() - (r.x0 + 13.0f), 0.0f), r.h },
                         juce::Justification::centredLeft);
    }

    /** The MTS-ESP badge in segment S: the client count while master, "!" beside another. */
    void paintMtsBadge (juce::Graphics& g, const EngineStatus& st, juce::Rectangle<float> S, PaintedRects& painted)
    {
        // The caller comes here only for "master" and "other-master", so whatever is not master
        // means that another one is active.
        const bool master = st.mtsStatus == "master";
        const auto colour = master ? palette::ok : palette::error;
        // The segment was widened by 18 px for this badge. The text ends 29 px before the
        // segment's right edge and the badge starts 25 px before it, which leaves a gap of 4.
        painted.mtsBadgeRect = { S.getRight() - 25.0f, S.getCentreY() - 8.0f, 16.0f, 16.0f };
        const auto& B = painted.mtsBadgeRect;
        g.setColour (colour.withAlpha (0.16f));
        g.fillEllipse (B);
        g.setColour (colour);
        g.setFont (makeFont (11.0f, Mono));
        painttext::draw (g, master ? juce::String (st.mtsClients) : juce::String ("!"),
                         { B.getX(), B.getY() + 0.5f, 16.0f, 16.0f }, juce::Justification::centred);
    }

    /** The three output-mode segments, right-aligned, with their thumb and the badge. */
    void paintModeSegments (juce::Graphics& g, const ViewPaintState& s, const FooterRow& r, PaintedRects& painted)
    {
        const auto& st = s.engine;
        const bool portUsable = st.portStatus == "ok" || st.portStatus == "unknown";
        juce::String texts[3] = { s.text ("auto"), "MTS-ESP", "MPE" };

        // In automatic mode the first segment also names the output in use, but only while the
        // port is ready or still waiting. An activeOutput other than "mpe" reads as MTS-ESP.
        if (st.outputMode == "auto" && portUsable)
            texts[0] << juce::String::fromUTF8 (" · ") << (st.activeOutput == "mpe" ? "MPE" : "MTS-ESP");

        const bool badge = st.mtsStatus == "master" || st.mtsStatus == "other-master";
        const auto font = makeFont (12.0f, Medium);
        float widths[3];

        // The 22 px are 11 on each side of the centred text. The widths depend on language and
        // state, so the segments are measured anew on each paint.
        for (int i = 0; i < 3; ++i)
            widths[i] = textWidth (font, texts[i]) + 22.0f + (i == 1 && badge ? 18.0f : 0.0f);

        const float cy = r.cy;
        auto& seg = painted.modeSegmentRects;
        // Placed from right to left, each segment ending where the next one starts. The 3 px on
        // the right leave room for the outline, which paintPanel draws 2.5 px outside the group.
        seg[2] = { r.x0 + r.w - 3.0f - widths[2], cy - 12.0f, widths[2], 24.0f };
        seg[1] = { seg[2].getX() - widths[1], cy - 12.0f, widths[1], 24.0f };
        seg[0] = { seg[1].getX() - widths[0], cy - 12.0f, widths[0], 24.0f };

        const float thumbX = s.anim.segmentThumbX;
        // A negative x means that the thumb has no position yet: no thumb is drawn and no segment
        // counts as covered.
        const bool thumbPlaced = thumbX >= 0.0f;
        const float thumbWidth = juce::jmax (s.anim.segmentThumbWidth, 0.0f);
        paintPanel (g, s, seg[0].getUnion (seg[1]).getUnion (seg[2]),
                    thumbPlaced ? juce::Rectangle<float> (thumbX, cy - 12.0f, thumbWidth, 24.0f) : juce::Rectangle<float>());
        // Reset on each paint, so that no rectangle from an earlier frame remains once the badge
        // is gone. It must come before the loop, which may set it again.
        painted.mtsBadgeRect = {};

        g.setFont (font);

        for (int i = 0; i < 3; ++i)
        {
            const auto& S = seg[(size_t) i];
            const float weight = thumbPlaced ? overlapWeight (thumbX, thumbWidth, S) : 0.0f;
            // The colour follows the thumb: a segment that is half covered is halfway between its
            // own colour and the full text colour, so the highlight slides along with the thumb.
            g.setColour ((s.hovered (S) ? palette::text : palette::faint).interpolatedWith (palette::text, weight));

            if (i != 1 || ! badge)
            {
                painttext::draw (g, texts[i], S, juce::Justification::centred);
                continue;
            }

            painttext::draw (g, texts[i], { S.getX(), S.getY(), juce::jmax (S.getWidth() - 18.0f, 0.0f), S.getHeight() },
                             juce::Justification::centred);
            paintMtsBadge (g, st, S, painted);
            // The badge switched to its own font; the last segment needs the label font back.
            g.setFont (font);
        }
    }

    /** The output port between the input box and the segments: its dot, its name and its
        state, an error on a tinted ground. */
    void paintPortStatus (juce::Graphics& g, const ViewPaintState& s, const FooterRow& r, PaintedRects& painted)
    {
        const auto& st = s.engine;
        const float y = r.y, h = r.h, cy = r.cy;
        // The free stretch runs from 18 px right of the input box to 16 px left of the first
        // segment.
        const float xr = painted.modeSegmentRects[0].getX() - 16.0f, xl = r.C.getRight() + 18.0f;
        const float space = juce::jmax (xr - xl, 0.0f);
        // When the box and the segments leave no room, xl lies right of xr. The row then starts at
        // xr with a space of 0.
        const float x1 = juce::jmin (xl, xr);
        const bool ok = st.portStatus == "ok", waiting = st.portStatus == "unknown";

        // A status other than "ok" and "unknown" counts as an error, here and in the text below.
        g.setColour (ok ? palette::ok : waiting ? palette::faint.withAlpha (0.6f) : palette::error);
        g.fillEllipse (x1, cy - 3.0f, 6.0f, 6.0f);

        const auto nameFont = makeFont (12.0f, Medium);
        // The name may take what is left after the 13 px for the dot. With a space of 0 this gives
        // -13, so the status width becomes -8 and neither branch below draws text.
        const float nw = juce::jmin (textWidth (nameFont, st.portName), space - 13.0f);
        g.setColour (palette::text);
        g.setFont (nameFont);
        painttext::draw (g, st.portName, { x1 + 13.0f, y, juce::jmax (nw + 4.0f, 0.0f), h }, juce::Justification::centredLeft);

        const auto statusText = ok ? s.text ("ready") : waiting ? s.text ("waiting") : s.text ("portError", st.portName);
        const float X = x1 + 13.0f + nw + 8.0f;
        // Recorded whether or not the text fits; it covers what remains to the right of the name.
        painted.portStatusRect = { X, y - 2.0f, x1 + space - X, h + 4.0f };
        const auto& PS = painted.portStatusRect;

        // The tinted two-line form needs more than 60 px. An error with 31 to 60 px takes the
        // plain one-line form below, and at 30 px or less no status text appears.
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
}

void paintFooter (juce::Graphics& g, const ViewPaintState& s, PaintedRects& painted)
{
    const FooterRow row (s);
    paintInput (g, s, row);
    paintModeSegments (g, s, row, painted);
    // Must follow paintModeSegments, because it reads the left edge of the first segment from the
    // rectangles recorded there.
    paintPortStatus (g, s, row, painted);
}
