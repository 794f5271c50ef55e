// Painting: the one-octave keyboard with a cents gauge in every key, its heading, ripples
// and the indicators of notes held outside the shown octave.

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
    // Two cubic halves that meet at 0.5: p 0.25 gives 0.0625 and p 0.75 gives 0.9375. Clamping
    // keeps a progress outside 0 to 1 from overshooting.
    float easeInOutCubic (float p)
    {
        p = juce::jlimit (0.0f, 1.0f, p);
        if (p < 0.5f)
            return 4.0f * p * p * p;
        const float q = 2.0f - 2.0f * p;
        return 1.0f - q * q * q / 2.0f;
    }

    // Takes the sign from minusSign() and the digits from the positive number, so -2 becomes that
    // sign followed by 2.
    juce::String signedInt (int n)
    {
        return n < 0 ? minusSign() + juce::String (-n) : juce::String (n);
    }

    // The four flags choose the corners to round, here only the two at the bottom; the top edge
    // stays square.
    juce::Path keyShape (juce::Rectangle<float> r, float corner)
    {
        juce::Path p;
        p.addRoundedRectangle (r.getX(), r.getY(), r.getWidth(), r.getHeight(), corner, corner,
                               false, false, true, true);
        return p;
    }

    void fillTriangle (juce::Graphics& g, juce::Point<float> a, juce::Point<float> b, juce::Point<float> c)
    {
        juce::Path p;
        p.addTriangle (a, b, c);
        g.fillPath (p);
    }

    /** The cents gauge of one key: ±60 cents over the half height, sharper upward. */
    void paintKeyGauge (juce::Graphics& g, juce::Rectangle<float> G, double v, double step, bool black)
    {
        // Callers subtract fixed margins from the key's height, so a short key leaves nothing: a
        // white key needs more than 40 px and a black one more than 52.
        if (G.getHeight() <= 0.0f)
            return;

        const auto base = black ? juce::Colours::white : palette::inset;
        const float cx = G.getCentreX(), cy = G.getCentreY(), half = G.getHeight() / 2.0f;

        g.setColour (base.withAlpha (0.1f));
        g.fillRect (juce::Rectangle<float> (cx - 0.5f, G.getY(), 1.0f, G.getHeight()));
        g.setColour (base.withAlpha (0.38f));
        g.fillRect (juce::Rectangle<float> (cx - 6.0f, cy - 0.5f, 12.0f, 1.0f));

        g.setColour (base.withAlpha (0.24f));

        // Draws a pair of ticks for each multiple of the step up to 60 cents: a step of 20 gives
        // 20, 40 and 60, a step of 50 only one pair. The extra half cent keeps a multiple that
        // lands just above 60. The test for a positive step is essential, as a step of 0 would
        // never end the loop.
        for (int n = 1; step > 0.0 && n * step <= 60.5; ++n)
        {
            const float dy = (float) (n * step / 60.0) * half;
            g.fillRect (juce::Rectangle<float> (cx - 3.0f, cy - dy - 0.5f, 6.0f, 1.0f));
            g.fillRect (juce::Rectangle<float> (cx - 3.0f, cy + dy - 0.5f, 6.0f, 1.0f));
        }

        // Written as a negation so that a NaN also returns here, since comparisons with it are
        // false. Values under 0.05 cents show no marker.
        if (! (std::abs (v) >= 0.05))
            return;

        const auto c = black ? palette::accent : palette::accentLo;
        // The marker fades in over the first 3 cents, so 1.5 cents are drawn at half strength and
        // a value easing to zero does not vanish abruptly.
        const float o = (float) juce::jmin (std::abs (v) / 3.0, 1.0);
        // The y axis points down, so sharp values are subtracted: +30 cents with a half height of
        // 40 puts the marker 20 px above the centre. Beyond 60 cents it stays at the end of the
        // scale.
        const float t = cy - juce::jlimit (-1.0f, 1.0f, (float) (v / 60.0)) * half;

        g.setColour (c.withAlpha (0.4f * o));
        // Starting from the smaller y keeps the height positive for flat and sharp values alike.
        g.fillRect (juce::Rectangle<float> (cx - 0.75f, juce::jmin (t, cy), 1.5f, std::abs (t - cy)));

        g.setColour (c.withAlpha (o));
        const float u = juce::jmin (G.getWidth() / 2.0f, 16.0f);
        g.fillRoundedRectangle (cx - u / 2.0f, t - 1.0f, u, 2.0f, 1.0f);
        fillTriangle (g, { cx - u / 2.0f - 4.0f, t - 3.0f }, { cx - u / 2.0f - 4.0f, t + 3.0f }, { cx - u / 2.0f, t });

        // The marker cannot go further, so an arrow past it tells that the value is off the scale.
        // At +75 it points up, with its base 5 px and its tip 10 px above the marker.
        if (std::abs (v) > 60.0)
        {
            const float sgn = v > 0.0 ? -1.0f : 1.0f;
            fillTriangle (g, { cx - 4.0f, t + 5.0f * sgn }, { cx + 4.0f, t + 5.0f * sgn }, { cx, t + 10.0f * sgn });
        }
    }

    /** What one key shows, whichever colour it is. */
    struct KeyFace
    {
        // key is the number from 0 to 127 that indexes the per-key arrays; pc is the place in the
        // octave, 0 to 11.
        int key = 0, pc = 0;
        juce::Rectangle<float> R;
        float hover = 0.0f, glow = 0.0f;
        // shown is the animated value behind the gauge and passed to the label; offset is the
        // tuning's own value and decides whether the key counts as edited.
        double shown = 0.0, offset = 0.0, step = 0.0;
        bool edited = false, tonic = false, selected = false;
        juce::String label;   // the rounded cents
    };

    // Indexes arrays with k unchecked, so k must lie in 0 to 127; paintKey rejects other values
    // first.
    KeyFace keyFaceOf (const ViewPaintState& s, int oct, int pc, int k)
    {
        const auto& t = s.tuning;
        KeyFace f;
        f.key = k;
        f.pc = pc;
        // The rectangle depends on the place in the octave only. Two octaves in a slide therefore
        // share their rectangles and are moved apart by paintGauges.
        f.R = s.keyRect (pc);
        // Hover is stored per place in the octave, not per key. Without this test the outgoing
        // octave would light up too during a slide.
        f.hover = oct == t.octave ? s.anim.keyHover[(size_t) pc] : 0.0f;
        f.glow = s.anim.glow[(size_t) k];
        f.shown = s.anim.shownCents[(size_t) k];
        f.offset = t.keyOffsets[(size_t) k];
        f.step = t.stepSize();
        f.edited = std::abs (f.offset) > 0.005;
        // A Scala tuning shows no tonic dot, even where the key matches the karar.
        f.tonic = ! s.isScala() && pc == t.karar;
        f.selected = k == t.selectedNote;
        f.label = roundedCentsLabel (f.shown, f.offset);
        return f;
    }

    void paintSelectionOutline (juce::Graphics& g, const KeyFace& f, float corner, juce::Colour colour)
    {
        if (! f.selected)
            return;

        g.setColour (colour);
        // The inset of 1.5 px is more than half the stroke's width, so the outline lies wholly
        // inside the key and does not spill onto its neighbours.
        g.strokePath (keyShape (f.R.reduced (1.5f), corner - 1.0f), juce::PathStrokeType (1.5f));
    }

    /** A white key: its body lit by hover and glow, the gauge in its upper part and, from the
        bottom up, the cents, the octave's note name and the note's name with the tonic dot. */
    void paintWhiteKey (juce::Graphics& g, const KeyFace& f, const juce::String& language)
    {
        const auto& R = f.R;
        const float h = f.hover, gl = f.glow, corner = 6.0f;
        const auto body = keyShape (R, corner);

        const auto top = palette::keyWhite.brighter (0.03f * h).interpolatedWith (palette::keyWhiteShade, 0.5f * gl);
        const auto bottom = palette::keyWhiteShade.brighter (0.03f * h).darker (0.06f * gl);
        g.setGradientFill (juce::ColourGradient::vertical (top, R.getY(), bottom, R.getBottom()));
        g.fillPath (body);

        if (gl > 0.0f)
        {
            // The glow starts 35 percent down the key and is strongest at the bottom edge.
            g.setGradientFill (juce::ColourGradient::vertical (palette::accent.withAlpha (0.0f), R.getY() + 0.35f * R.getHeight(),
                                                               palette::accent.withAlpha (0.28f * gl), R.getBottom()));
            g.fillPath (body);
        }

        paintSelectionOutline (g, f, corner, palette::accentLo);
        // Spans from 14 px below the top to 10 px above the 60 percent mark: on a key 200 px high
        // that is 14 to 110, clear of the text rows below.
        paintKeyGauge (g, { R.getX(), R.getY() + 14.0f, R.getWidth(), 0.6f * R.getHeight() - 24.0f }, f.shown, f.step, false);

        float rowBottom = R.getBottom() - 10.0f;
        float remaining = juce::jmax (R.getHeight() - 10.0f, 0.0f);

        // Hands out rows from the bottom up and shrinks them when the key is short, so the order
        // of the calls is the order on screen. With a height of 40 there are 30 px: the cents get
        // 18, the octave name 12 and the note name 0.
        auto nextRow = [&] (float size)
        {
            const float rh = juce::jmin (remaining, size);
            remaining -= rh;
            rowBottom -= rh;
            return juce::Rectangle<float> (R.getX(), rowBottom, R.getWidth(), rh);
        };

        const auto centsRow = nextRow (18.0f);
        g.setFont (makeFont (11.5f, Mono));
        g.setColour (f.edited ? palette::accentLo : palette::hint);
        painttext::draw (g, f.label + juce::String::fromUTF8 ("¢"), centsRow, juce::Justification::centred);

        const auto sciRow = nextRow (15.0f);
        g.setFont (makeFont (11.0f, Regular));
        g.setColour (palette::hint);
        painttext::draw (g, noteNameWithOctave (f.key), sciRow, juce::Justification::centred);

        const auto nameRow = nextRow (24.0f);
        g.setFont (makeFont (16.0f, SemiBold));
        g.setColour (palette::inset);
        painttext::draw (g, noteName (f.pc, language), nameRow, juce::Justification::centred);

        if (f.tonic)
        {
            g.setColour (palette::accentLo);
            g.fillEllipse (R.getCentreX() - 2.5f, nameRow.getY() - 8.5f, 5.0f, 5.0f);
        }
    }

    /** A black key: its shadow and body lit by hover and glow, the gauge over most of its
        height, the cents at the bottom and the tonic dot above them. */
    void paintBlackKey (juce::Graphics& g, const ViewPaintState& s, const KeyFace& f)
    {
        const auto& R = f.R;
        const float h = f.hover, gl = f.glow, corner = 4.0f;
        const auto body = keyShape (R, corner);

        // Comes before the body so that the key covers the inner part of its shadow. The shadow is
        // cached by size, so black keys of equal size share one image.
        paintSmallShadow (g, s, body, 3);
        g.setGradientFill (juce::ColourGradient::vertical (palette::keyBlack.brighter (0.15f * gl + 0.2f * h), R.getY(),
                                                           palette::keyBlackShade.brighter (0.2f * h), R.getBottom()));
        g.fillPath (body);

        if (gl > 0.0f)
        {
            g.setColour (palette::accent.withAlpha (0.22f * gl));
            g.fillPath (body);
        }

        g.setColour (juce::Colours::white.withAlpha (0.07f));
        g.fillRoundedRectangle (R.getX() + 2.0f, R.getBottom() - 7.0f, R.getWidth() - 4.0f, 4.0f, 2.0f);

        paintSelectionOutline (g, f, corner, palette::accent);
        // Ends 40 px above the key's bottom edge. The tonic dot starts at 34 px and the cents row
        // at 26 px above that edge, so the three do not overlap.
        paintKeyGauge (g, { R.getX(), R.getY() + 12.0f, R.getWidth(), R.getHeight() - 52.0f }, f.shown, f.step, true);

        const float rh = juce::jmin (juce::jmax (R.getHeight() - 10.0f, 0.0f), 16.0f);
        g.setFont (makeFont (11.0f, Mono));
        g.setColour (f.edited ? palette::accentHi : palette::muted);
        painttext::draw (g, f.label, { R.getX(), R.getBottom() - 10.0f - rh, R.getWidth(), rh }, juce::Justification::centred);

        if (f.tonic)
        {
            g.setColour (palette::accent);
            g.fillEllipse (R.getCentreX() - 2.5f, R.getBottom() - 34.0f, 5.0f, 5.0f);
        }
    }

    void paintKey (juce::Graphics& g, const ViewPaintState& s, int oct, int pc)
    {
        // Octave 4 with pc 0 gives 60, and octave -1 starts at 0. In octave 9 the numbers run from
        // 120 to 131, so its last four keys are not drawn.
        const int k = 12 * (oct + 1) + pc;

        if (k < 0 || k > 127)
            return;

        const auto face = keyFaceOf (s, oct, pc, k);

        if (octaveKeys::isBlack (pc))
            paintBlackKey (g, s, face);
        else
            paintWhiteKey (g, face, s.language);
    }

    // Counts keys, not presses: a key held several times adds one. Each side with held keys gets a
    // small box that shows the count and an arrow pointing away from the octave.
    void paintOutsideHeld (juce::Graphics& g, const ViewPaintState& s, juce::Rectangle<float> W)
    {
        const int first = 12 * (s.tuning.octave + 1);
        int below = 0, above = 0;

        for (int k = 0; k < 128; ++k)
        {
            if (s.heldCount[(size_t) k] <= 0)
                continue;
            if (k < first)
                ++below;
            else if (k > first + 11)
                ++above;
        }

        // Swings between 0.4 and 1.0, so the arrow never disappears completely.
        const float pulse = 0.7f + 0.3f * (float) std::sin (5.0 * s.anim.animClock);

        for (int side = 0; side < 2; ++side)
        {
            const int count = side == 0 ? below : above;

            if (count == 0)
                continue;

            const float gdir = side == 0 ? -1.0f : 1.0f;
            // The box is 26 px wide and centred on the well's edge, half of it outside.
            const float x = (side == 0 ? W.getX() : W.getRight()) - 13.0f;
            const float y = W.getCentreY() - 22.0f;

            juce::Path p;
            p.addRoundedRectangle (x, y, 26.0f, 44.0f, 8.0f);
            paintSmallShadow (g, s, p, 4);
            g.setColour (palette::cardHi);
            g.fillPath (p);
            g.setColour (palette::line);
            g.strokePath (p, juce::PathStrokeType (1.0f));

            g.setColour (palette::accent.withAlpha (pulse));
            fillTriangle (g, { x + 13.0f + 4.0f * gdir, y + 13.0f },
                             { x + 13.0f - 2.5f * gdir, y + 9.0f },
                             { x + 13.0f - 2.5f * gdir, y + 17.0f });

            g.setColour (palette::text);
            g.setFont (makeFont (12.0f, Mono));
            painttext::draw (g, juce::String (count), { x, y + 20.0f, 26.0f, 19.0f }, juce::Justification::centred);
        }
    }
}

namespace
{
    /** Every value the keys of the shown octave are drawn from, as bytes to compare. */
    juce::MemoryBlock keyInputs (const ViewPaintState& s, juce::Rectangle<int> area)
    {
        const auto& t = s.tuning;
        juce::MemoryOutputStream out;
        out.writeInt (area.getX()); out.writeInt (area.getY()); out.writeInt (area.getWidth()); out.writeInt (area.getHeight());
        out.writeInt (t.octave); out.writeInt (t.selectedNote); out.writeInt (t.karar);
        out.writeBool (s.isScala());
        out.writeDouble (t.stepSize());
        out.writeString (s.language);

        for (int pc = 0; pc < 12; ++pc)
        {
            const auto r = s.keyRect (pc);
            out.writeFloat (r.getX()); out.writeFloat (r.getY()); out.writeFloat (r.getWidth()); out.writeFloat (r.getHeight());
        }

        const int first = 12 * (t.octave + 1);

        for (int pc = 0; pc < 12; ++pc)
        {
            // The clamp keeps the reads within the arrays in the lowest and highest octaves. In
            // octave 9 the last four places read key 127 again, which does not matter because
            // paintKey skips them.
            const int k = juce::jlimit (0, 127, first + pc);
            out.writeFloat (s.anim.keyHover[(size_t) pc]);
            out.writeFloat (s.anim.glow[(size_t) k]);
            out.writeFloat (s.anim.shownCents[(size_t) k]);
            out.writeDouble (t.keyOffsets[(size_t) k]);
        }

        return out.getMemoryBlock();
    }

    /** The keys of the shown octave at rest, from the cache while nothing they show changed. */
    void paintRestingKeys (juce::Graphics& g, const ViewPaintState& s, juce::Rectangle<int> area)
    {
        if (s.cache == nullptr)
        {
            paintGauges (g, s, s.tuning.octave, 0.0f, 1.0f);
            return;
        }

        // Uses the same octave, shift and opacity as the direct call above, so the keys look the
        // same with and without a cache.
        paintLayer (g, s.cache->keyLayer, area, keyInputs (s, area),
                    [&s] (juce::Graphics& lg) { paintGauges (lg, s, s.tuning.octave, 0.0f, 1.0f); });
    }
}

//==============================================================================
void paintGauges (juce::Graphics& g, const ViewPaintState& s, int oct, float dx, float opacity)
{
    // Undoes the shift at the end of the function, so a second octave starts from the caller's
    // coordinates.
    juce::Graphics::ScopedSaveState saved (g);
    const bool layered = opacity < 0.999f;

    // Fades the octave as one picture. With the opacity applied to single keys, the white ones
    // would show through the black ones. An opaque octave saves itself the layer.
    if (layered)
        g.beginTransparencyLayer (opacity);

    g.addTransform (juce::AffineTransform::translation (dx, 0.0f));

    // White keys come first because the black ones and their shadows lie on top of them.
    for (int pc : octaveKeys::whites)
        paintKey (g, s, oct, pc);

    for (int pc : octaveKeys::blacks)
        paintKey (g, s, oct, pc);

    if (layered)
        g.endTransparencyLayer();
}

void paintKeyboard (juce::Graphics& g, const ViewPaintState& s)
{
    const auto& t = s.tuning;
    const auto K = s.layout.keyboardArea.toFloat();
    const auto Hd = s.layout.keyboardHeader;
    const auto& Bd = s.layout.octaveDownBounds;
    const auto& Bu = s.layout.octaveUpBounds;

    g.setColour (palette::text);
    g.setFont (makeFont (14.0f, Medium));
    g.drawText (s.text ("octave", signedInt (t.octave)),
                juce::Rectangle<int> (Bd.getRight(), Hd.getY(), Bu.getX() - Bd.getRight(), Hd.getHeight()),
                juce::Justification::centred, true);

    const float hx = (float) Bu.getRight() + 16.0f;
    g.setColour (palette::faint);
    g.setFont (makeFont (11.0f, Regular));
    // Only a step of exactly 50 picks the "quarter" text; every other step picks "comma". The
    // chosen text is then inserted into the hint.
    painttext::fitted (g, s.text ("gaugeHint", s.text (t.stepSize() == 50.0 ? "quarter" : "comma")),
                       { hx, (float) Hd.getY(), juce::jmax (0.0f, (float) Hd.getRight() - hx), (float) Hd.getHeight() },
                       juce::Justification::centredRight, 1, 0.9f);

    const auto W = K.expanded (6.0f);
    g.setColour (palette::well);
    g.fillRoundedRectangle (W, 12.0f);
    g.setColour (palette::lineFaint);
    g.drawRoundedRectangle (W.getX() + 0.5f, W.getY() + 0.5f, W.getWidth() - 1.0f, W.getHeight() - 1.0f, 12.0f, 1.0f);

    {
        juce::Graphics::ScopedSaveState saved (g);
        const float p = s.anim.octaveProgress;
        const int q = s.anim.previousOctave;
        // With an unchanged octave there is nothing to slide, whatever the progress says, and the
        // cached keys are used.
        const bool sliding = p < 1.0f && q != t.octave;

        // Keys at rest, their shadows and ripples stay clear of the well's rounded corners,
        // so the plain rectangle clips them alike; the rounded clip costs an edge-table
        // intersection per fill and is needed only for the sliding octaves.
        if (sliding)
        {
            juce::Path clip;
            clip.addRoundedRectangle (K.expanded (4.0f), 9.0f);
            g.reduceClipRegion (clip);
        }
        else
        {
            g.reduceClipRegion (K.expanded (4.0f).getSmallestIntegerContainer());
        }

        if (sliding)
        {
            const float e = easeInOutCubic (p);
            // Going up from octave 3 to 4 gives dir 1: the old keys leave to the left and the new
            // ones enter from the right.
            const float dir = q < t.octave ? 1.0f : -1.0f;
            // The two octaves stay this far apart, so a gap of 12 px travels between them. With K
            // 700 wide and e 0.0625 the old one is at -44.5 and the new one at 667.5.
            const float D = K.getWidth() + 12.0f;
            // The old octave fades from 1 to 0.5 while the new one below rises from 0.5 to 1.
            paintGauges (g, s, q, -e * dir * D, 1.0f - e / 2.0f);
            paintGauges (g, s, t.octave, (1.0f - e) * dir * D, 0.5f + e / 2.0f);
        }
        else
        {
            // The same rectangle as the clip at rest, so the layer covers all that can be seen of
            // the keys and their shadows.
            paintRestingKeys (g, s, K.expanded (4.0f).getSmallestIntegerContainer());
        }

        const int first = 12 * (t.octave + 1);

        for (const auto& r : s.anim.ripples)
        {
            // Ripples of other octaves are skipped, which also keeps pc within 0 to 11 for
            // keyRect.
            if (r.key < first || r.key > first + 11)
                continue;

            const int pc = r.key - first;
            // Runs from 0 to 1 over 0.45 of the animation clock. A finished ripple stays at 1,
            // where its alpha is 0, so one still in the list is invisible.
            const float sp = juce::jlimit (0.0f, 1.0f, (float) ((s.anim.animClock - r.startTime) / 0.45));
            const auto R = s.keyRect (pc);
            const bool black = octaveKeys::isBlack (pc);
            // Grows from 6 px to 0.6 of the key's width plus 6, quickly at first: for a key 50 px
            // wide the radius is 32.25 at half time and 36 at the end.
            const float radius = easeOutCubic (sp) * 0.6f * R.getWidth() + 6.0f;
            const juce::Point<float> c (R.getCentreX(), R.getBottom() - (black ? 20.0f : 44.0f));

            g.setColour ((black ? palette::accent : palette::accentLo).withAlpha ((1.0f - sp) * 0.3f));
            g.drawEllipse (c.x - radius, c.y - radius, 2.0f * radius, 2.0f * radius, 1.0f);
        }
    }

    // Drawn after the clip is lifted, since the boxes reach beyond the well and would otherwise be
    // cut off.
    paintOutsideHeld (g, s, W);
}
