// Painting: the panel that details the selected note.

#include "ViewPaint.h"

#include "PaintText.h"
#include "TuningNames.h"
#include "ViewFormat.h"

#include <DremLookAndFeel.h>
#include <OctaveKeys.h>

#include <cmath>

// Draws the card of the selected note from top to bottom: its name and octave, the signed cents
// beside the resulting frequency, and a small scale of three tuning steps either way with a
// marker. The texts use the key's stored offset, while the marker follows the animated value in
// shownCents, so it can trail the number during a change. Heights are handed out from the top, so
// a low panel squeezes the lower rows first.
void paintNotePanel (juce::Graphics& g, const ViewPaintState& s)
{
    const auto& t = s.tuning;
    const auto P = s.layout.notePanel.toFloat();
    const int n = juce::jlimit (0, 127, t.selectedNote);
    const int pc = n % 12;
    const double off = t.keyOffsets[(size_t) n];
    // An offset of 0.004 cents still counts as unedited, so a tiny residue does not switch the
    // number and the marker to the accent colours.
    const bool edited = std::abs (off) > 0.005;
    const double step = t.stepSize();

    g.setColour (palette::card);
    g.fillRoundedRectangle (P, 16.0f);

    const float x0 = P.getX() + 18.0f, cw = juce::jmax (P.getWidth() - 36.0f, 0.0f);
    const float y0 = P.getY() + 14.0f, avail = juce::jmax (P.getHeight() - 28.0f, 0.0f);
    // The name row is served first: with 60 px available it takes 38 and the cents row gets the
    // remaining 22.
    const float nh = juce::jmin (avail, 38.0f), ch = juce::jmin (avail - nh, 28.0f);

    // Name: the raw table's name without its "#", and the sharp drawn on its own, so a sharp
    // is never doubled.
    const auto base = panelNoteBase (pc, s.language);
    const auto nameFont = makeFont (28.0f, SemiBold).withExtraKerningFactor (-0.02f);
    g.setColour (palette::text);
    g.setFont (nameFont);
    painttext::draw (g, base, { x0, y0, cw, nh }, juce::Justification::centredLeft);
    // Measured in the font the name was drawn with, so the sharp and the octave follow directly
    // after names of different widths.
    float x = x0 + textWidth (nameFont, base) + 2.0f;

    if (octaveKeys::isBlack (pc))
    {
        g.setFont (makeFont (20.0f, Medium));
        painttext::draw (g, juce::String::fromUTF8 ("♯"), { x, y0 - 5.0f, 22.0f, nh }, juce::Justification::centredLeft);
        x += 18.0f;
    }

    g.setColour (palette::faint);
    g.setFont (makeFont (12.0f, Mono));
    painttext::draw (g, noteNameWithOctave (n), { x + 8.0f, y0 + 3.0f, 60.0f, nh }, juce::Justification::centredLeft);

    const juce::Rectangle<float> centsRow (x0, y0 + nh, cw, ch);
    g.setColour (edited ? palette::accentHi : palette::text);
    g.setFont (makeFont (21.0f, Mono));
    painttext::draw (g, formatSignedCents (off, s.language) + juce::String::fromUTF8 (" ¢"), centsRow,
                     juce::Justification::centredLeft);

    g.setColour (palette::faint);
    g.setFont (makeFont (11.5f, Mono));
    painttext::draw (g, formatFrequency (noteFrequency (n, off), s.language), centsRow, juce::Justification::centredRight);

    // Mini scale of ±3 steps
    const float yb = y0 + nh + ch + 14.0f + juce::jmin (avail - nh - ch, 10.0f);
    // The 6 px kept free at each end leave room for the marker, whose triangle reaches 4 px to
    // either side.
    const float cx = x0 + cw / 2.0f, half = cw / 2.0f - 6.0f;

    g.setColour (palette::line);
    g.fillRect (juce::Rectangle<float> (x0, yb, cw, 1.0f));

    g.setFont (makeFont (11.0f, Mono));

    for (int i = -3; i <= 3; ++i)
    {
        const float xi = cx + (float) i / 3.0f * half;
        const float len = i == 0 ? 10.0f : 6.0f;
        g.setColour (i == 0 ? palette::muted : palette::faint.withAlpha (0.8f));
        g.fillRect (juce::Rectangle<float> (xi - 0.5f, yb - len, 1.0f, len));

        if (std::abs (i) == 1 || std::abs (i) == 2)
        {
            g.setColour (palette::faint);
            painttext::draw (g, (i < 0 ? minusSign() : juce::String ("+")) + juce::String (std::abs (i)),
                             { xi - 14.0f, yb + 3.0f, 28.0f, 14.0f }, juce::Justification::centred);
        }

        // Half-step ticks run from -2.5 to 2.5; one more after i = 3 would lie past the end of the
        // scale.
        if (i < 3)
        {
            g.setColour (palette::faint.withAlpha (0.4f));
            g.fillRect (juce::Rectangle<float> (cx + ((float) i + 0.5f) / 3.0f * half - 0.5f, yb - 3.0f, 1.0f, 3.0f));
        }
    }

    // Three steps fill half the scale: with a step of 20 cents, 30 cents lands midway between
    // centre and end, and 90 is held at the end.
    const float xm = cx + juce::jlimit (-1.0f, 1.0f, (float) (s.anim.shownCents[(size_t) n] / (3.0 * step))) * half;
    g.setColour (edited ? palette::accent : palette::muted);
    g.fillRoundedRectangle (xm - 1.0f, yb - 13.0f, 2.0f, 16.0f, 1.0f);
    juce::Path tri;
    tri.addTriangle (xm - 4.0f, yb - 17.0f, xm + 4.0f, yb - 17.0f, xm, yb - 12.0f);
    g.fillPath (tri);

    const auto& E = s.layout.centsEditorBounds;
    g.setColour (palette::muted);
    g.setFont (makeFont (12.0f, Regular));
    g.drawText (s.text ("cents"), juce::Rectangle<int> (E.getRight() + 8, E.getY(), 40, E.getHeight()),
                juce::Justification::centredLeft, true);
}
