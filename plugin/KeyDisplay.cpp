// The editor's one-octave key display.
#include "DremHostEditor.h"
#include "DremHostProcessor.h"

#include <OctaveKeys.h>

#include <cmath>

DremHostEditor::Keys::Keys (DremHostProcessor& p) : processor (p)
{
    // Display only: clicks go through to whatever lies behind, for this component and any
    // children.
    setInterceptsMouseClicks (false, false);
}

juce::String DremHostEditor::Keys::centsLabel (double cents)
{
    // Rounding comes before the sign is chosen, so -0.4 gives "0" and not a signed zero; -48.6
    // gives 49 with a minus. NaN and infinities also read "0".
    const double c = std::round (cents); // halves away from zero
    if (! std::isfinite (c) || c == 0.0)
        return "0";
    return juce::String::fromUTF8 (c > 0 ? "+" : "\xe2\x88\x92") + juce::String ((juce::int64) std::abs (c));
}

namespace
{
/** A sharp sign of the given ink size at (x, y), its stems on whole pixels: two 1 px stems
    one pixel apart, the right one a pixel higher, crossed by two bars rising to the right.
*/
void fillSharp (juce::Graphics& g, float x, float y, float w, float h)
{
    // With w = 5 the stems land on x + 1 and x + 3, which leaves the one pixel between them. x and
    // y must be whole numbers, or both stems blur.
    g.fillRect (x + 1.0f, y + 1.0f, 1.0f, h - 1.0f);
    g.fillRect (x + w - 2.0f, y, 1.0f, h - 1.0f);

    juce::Path bars;
    for (const float at : { 0.36f, 0.70f })
    {
        // Each bar is 1.3 pixels thick and climbs 1.5 from left to right.
        const float by = std::round (y + h * at);
        bars.addQuadrilateral (x, by + 0.75f, x + w, by - 0.75f, x + w, by - 2.05f, x, by - 0.55f);
    }
    g.fillPath (bars);
}

/** A note name centred in box. The fallback face's "♯" is about 4 x 6 px at these sizes and
    touches the letter, so the sharp is drawn: a little taller than the letter, apart from it.
*/
void drawNoteName (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> box, float height)
{
    const auto sharp = juce::String::fromUTF8 ("\xe2\x99\xaf");
    const auto font = makeFont (height, Medium);
    g.setFont (font);

    if (! text.endsWith (sharp))
    {
        g.drawText (text, box, juce::Justification::centred, true);
        return;
    }

    const auto letter = text.dropLastCharacters (sharp.length());
    juce::GlyphArrangement glyphs;
    // A first layout at the origin, only to measure the letter's ink; its advance width would
    // include side bearings and put the pair off centre.
    glyphs.addLineOfText (font, letter, 0.0f, 0.0f);
    juce::Path outline;
    glyphs.createPath (outline);
    const auto ink = outline.getBounds(); // baseline at y = 0

    // An ink height of 8 gives round (10.4) + 1 = 11.
    const float w = 5.0f, h = std::round (ink.getHeight() * 1.3f) + 1.0f, gap = 2.0f;
    const float baseline = std::round (box.getCentreY() + (font.getAscent() - font.getDescent()) / 2.0f);
    const float left = std::round (box.getCentreX() - (ink.getWidth() + gap + w) / 2.0f);

    glyphs.clear();
    // Laid out again, shifted by the ink's own left edge so that the visible letter starts exactly
    // at left.
    glyphs.addLineOfText (font, letter, left - ink.getX(), baseline);
    glyphs.draw (g);
    // left, the rounded-up ink width and gap are all whole, which keeps the stems on whole pixels.
    // The ink's centre is negative here, being above the baseline.
    fillSharp (g, left + std::ceil (ink.getWidth()) + gap, std::round (baseline + ink.getCentreY() - h / 2.0f), w, h);
}
}

void DremHostEditor::Keys::paint (juce::Graphics& g)
{
    const auto b = getLocalBounds().toFloat();
    const float x = b.getX(), y = b.getY(), w = b.getWidth(), h = b.getHeight();
    const float kw = w / 7.0f, bw = 0.62f * kw, bh = 0.58f * h;

    // Whites go first: the black keys overlap them and must be painted on top.
    for (int p : octaveKeys::whites)
    {
        const int i = octaveKeys::whiteSlot[(size_t) p];
        const juce::Rectangle<float> k (x + (float) i * kw + 2.0f, y, juce::jmax (0.0f, kw - 4.0f), h);
        g.setGradientFill (juce::ColourGradient::vertical (palette::keyWhite, y, palette::keyWhiteShade, y + h));
        g.fillRoundedRectangle (k, 8.0f);
        drawKeyLabel (g, k, p, false);
    }

    for (int p : octaveKeys::blacks)
    {
        const int j = octaveKeys::blackLeftSlot[(size_t) p];
        // Centred on the boundary after white slot j. At w = 700, kw is 100 and bw 62, so with j =
        // 0 the key spans 69 to 131.
        const juce::Rectangle<float> k (x + (float) (j + 1) * kw - bw / 2.0f, y, bw, bh);
        g.setGradientFill (juce::ColourGradient::vertical (palette::keyBlack, y, palette::keyBlackShade, y + bh));
        g.fillRoundedRectangle (k, 6.0f);
        drawKeyLabel (g, k, p, true);
    }
}

void DremHostEditor::Keys::drawKeyLabel (juce::Graphics& g, juce::Rectangle<float> k, int p, bool black)
{
    // Shows the octave from key 60 only.
    const double offset = processor.keyOffsets[(size_t) (60 + p)];
    const bool karar = p == processor.tonic;
    // Rounded as the label is: 0.3 cents reads "0" and stays plain, 0.6 reads "+1" and turns gold.
    // The karar key is gold at any offset.
    const bool gold = karar || std::round (offset) != 0.0;

    // Cents at the bottom, the name above them, then the dot; each takes what height the key has
    // left.
    const float lh = juce::jmin (k.getHeight(), black ? 22.0f : 26.0f);
    const juce::Rectangle<float> label (k.getX(), k.getBottom() - lh, k.getWidth(), lh);
    g.setFont (makeFont (black ? 10.5f : 12.5f, SemiBold));
    g.setColour (gold ? (black ? palette::accentHi : palette::accentLo) : (black ? palette::muted : palette::faint));
    g.drawText (centsLabel (offset), label, juce::Justification::centred, true);

    const float nh = juce::jmin (k.getHeight() - lh, 16.0f);
    const juce::Rectangle<float> name (k.getX(), label.getY() - nh, k.getWidth(), nh);
    g.setColour (black ? palette::muted : palette::faint);
    drawNoteName (g, displayNoteName (p), name, black ? 9.5f : 11.0f);

    if (karar)
    {
        g.setColour (palette::accent);
        // A 6 pixel dot that ends 4 pixels above the name.
        g.fillEllipse (k.getX() + k.getWidth() / 2.0f - 3.0f, k.getY() + k.getHeight() - lh - nh - 10.0f, 6.0f, 6.0f);
    }
}
