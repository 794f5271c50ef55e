// Painting: the panel that details the selected note.

#include "ViewPaint.h"

#include "PaintText.h"
#include "TuningNames.h"
#include "ViewFormat.h"

#include <DremLookAndFeel.h>
#include <MtsEsp.h>
#include <OctaveKeys.h>

#include <cmath>

namespace
{
    /** The selected note and the panel's rows: name (nh high) and cents (ch) from y0. */
    struct NoteRows
    {
        // Members initialise in declaration order and later ones read earlier ones (pc and offset
        // need n, ch needs nh), so reordering the fields breaks this list. Clamping n to 0..127
        // keeps the key table lookup in range. Height is handed out top down: a panel 80 px high
        // has avail 52, of which the name takes 38 and the cents the remaining 14.
        explicit NoteRows (const ViewPaintState& s)
            : P (s.layout.notePanel.toFloat()), n (juce::jlimit (0, 127, s.tuning.selectedNote)), pc (n % 12),
              offset (s.tuning.keyOffsets[(size_t) n]), edited (std::abs (offset) > 0.005),
              x0 (P.getX() + 18.0f), cw (juce::jmax (P.getWidth() - 36.0f, 0.0f)),
              y0 (P.getY() + 14.0f), avail (juce::jmax (P.getHeight() - 28.0f, 0.0f)),
              nh (juce::jmin (avail, 38.0f)), ch (juce::jmin (avail - nh, 28.0f))
        {
        }

        const juce::Rectangle<float> P;
        const int n, pc;
        const double offset;
        // True from half of the last shown decimal, so an offset of 0.004 cents, which prints as
        // 0.00, keeps the plain colours.
        const bool edited;
        const float x0, cw, y0, avail, nh, ch;
    };

    /** The note's name, its sharp and its name with the octave. */
    void paintNoteName (juce::Graphics& g, const ViewPaintState& s, const NoteRows& r)
    {
        // The raw table's name without its "#", and the sharp drawn on its own, so a sharp
        // is never doubled.
        const auto base = panelNoteBase (r.pc, s.language);
        // Kept in a variable because the same font, kerning included, must also measure the name
        // to place what follows it.
        const auto nameFont = makeFont (28.0f, SemiBold).withExtraKerningFactor (-0.02f);
        g.setColour (palette::text);
        g.setFont (nameFont);
        painttext::draw (g, base, { r.x0, r.y0, r.cw, r.nh }, juce::Justification::centredLeft);
        float x = r.x0 + textWidth (nameFont, base) + 2.0f;

        if (octaveKeys::isBlack (r.pc))
        {
            g.setFont (makeFont (20.0f, Medium));
            painttext::draw (g, juce::String::fromUTF8 ("♯"), { x, r.y0 - 5.0f, 22.0f, r.nh }, juce::Justification::centredLeft);
            // Advances by less than the 22 px box, which is wider than the step to keep the glyph
            // from being cut.
            x += 18.0f;
        }

        g.setColour (palette::faint);
        g.setFont (makeFont (12.0f, Mono));
        painttext::draw (g, noteNameWithOctave (r.n), { x + 8.0f, r.y0 + 3.0f, 60.0f, r.nh }, juce::Justification::centredLeft);
    }

    /** The offset in cents on the left and the frequency on the right. */
    void paintNoteCents (juce::Graphics& g, const ViewPaintState& s, const NoteRows& r)
    {
        // Both texts share this one row, held apart only by their left and right justification.
        const juce::Rectangle<float> centsRow (r.x0, r.y0 + r.nh, r.cw, r.ch);
        g.setColour (r.edited ? palette::accentHi : palette::text);
        g.setFont (makeFont (21.0f, Mono));
        painttext::draw (g, formatSignedCents (r.offset, s.language) + juce::String::fromUTF8 (" ¢"), centsRow,
                         juce::Justification::centredLeft);

        g.setColour (palette::faint);
        g.setFont (makeFont (11.5f, Mono));
        // The offset goes into the frequency, so this is the retuned pitch and changes with the
        // cents beside it.
        painttext::draw (g, formatFrequency (mtsFrequency (r.n, r.offset), s.language), centsRow, juce::Justification::centredRight);
    }

    /** A scale of ±3 steps with the shown cents as a marker. */
    void paintMiniScale (juce::Graphics& g, const ViewPaintState& s, const NoteRows& r)
    {
        const double step = s.tuning.stepSize();
        // The baseline sits 14 px under the cents row, plus up to 10 px of whatever height is
        // left. A panel 120 px high has avail 92 and 26 left over, so yb is y0 + 66 + 24.
        const float yb = r.y0 + r.nh + r.ch + 14.0f + juce::jmin (r.avail - r.nh - r.ch, 10.0f);
        // The 6 px inset keeps the outermost ticks inside the line's ends: with cw 200, half is 94
        // and one step is about 31.3 px.
        const float cx = r.x0 + r.cw / 2.0f, half = r.cw / 2.0f - 6.0f;

        g.setColour (palette::line);
        g.fillRect (juce::Rectangle<float> (r.x0, yb, r.cw, 1.0f));

        g.setFont (makeFont (11.0f, Mono));

        for (int i = -3; i <= 3; ++i)
        {
            // The cast makes this a float division; in integers, ±1 and ±2 would all land on the
            // centre.
            const float xi = cx + (float) i / 3.0f * half;
            const float len = i == 0 ? 10.0f : 6.0f;
            g.setColour (i == 0 ? palette::muted : palette::faint.withAlpha (0.8f));
            g.fillRect (juce::Rectangle<float> (xi - 0.5f, yb - len, 1.0f, len));

            // The centre is told by its longer tick, and the ends at ±3 stay unlabelled.
            if (std::abs (i) == 1 || std::abs (i) == 2)
            {
                g.setColour (palette::faint);
                painttext::draw (g, (i < 0 ? minusSign() : juce::String ("+")) + juce::String (std::abs (i)),
                                 { xi - 14.0f, yb + 3.0f, 28.0f, 14.0f }, juce::Justification::centred);
            }

            // A short mark halfway to the next tick; after i = 3 it would fall outside the scale.
            if (i < 3)
            {
                g.setColour (palette::faint.withAlpha (0.4f));
                g.fillRect (juce::Rectangle<float> (cx + ((float) i + 0.5f) / 3.0f * half - 0.5f, yb - 3.0f, 1.0f, 3.0f));
            }
        }

        // Position comes from the animated cents, colour from the stored offset. With a step of
        // 50, 75 cents gives 75 / 150 = 0.5, the mark between +1 and +2. Beyond three steps the
        // marker stays at the end.
        const float xm = cx + juce::jlimit (-1.0f, 1.0f, (float) (s.anim.shownCents[(size_t) r.n] / (3.0 * step))) * half;
        g.setColour (r.edited ? palette::accent : palette::muted);
        g.fillRoundedRectangle (xm - 1.0f, yb - 13.0f, 2.0f, 16.0f, 1.0f);
        juce::Path tri;
        tri.addTriangle (xm - 4.0f, yb - 17.0f, xm + 4.0f, yb - 17.0f, xm, yb - 12.0f);
        g.fillPath (tri);
    }
}

void paintNotePanel (juce::Graphics& g, const ViewPaintState& s)
{
    // Worked out once, so the three painters below agree on where each row ends.
    const NoteRows rows (s);

    g.setColour (palette::card);
    g.fillRoundedRectangle (rows.P, 16.0f);

    paintNoteName (g, s, rows);
    paintNoteCents (g, s, rows);
    paintMiniScale (g, s, rows);

    const auto& E = s.layout.centsEditorBounds;
    g.setColour (palette::muted);
    g.setFont (makeFont (12.0f, Regular));
    // The caption follows the editor's own bounds, not the rows above, so it stays beside the
    // field wherever the layout puts it.
    g.drawText (s.text ("cents"), juce::Rectangle<int> (E.getRight() + 8, E.getY(), 40, E.getHeight()),
                juce::Justification::centredLeft, true);
}
