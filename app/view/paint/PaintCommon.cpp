// Painting: the order of the sections and the pieces they share.

#include "ViewPaint.h"

#include "PaintText.h"
#include "UiText.h"

#include <Brand.h>
#include <DremLookAndFeel.h>

#include <algorithm>
#include <cmath>

// Paints one frame of the view and supplies the drawing helpers that the sections share. paintView
// runs the sections from back to front, then the status toast, then the drop overlay while
// something is dragged over the view. ViewPaintState carries what to draw, PaintedRects takes back
// the places worked out while drawing, and PaintCache keeps rendered images between frames. The
// shadow and layer helpers draw into such an image once and copy it until its key changes.
juce::String ViewPaintState::text (const char* key) const
{
    return uiText (language, key);
}

juce::String ViewPaintState::text (const char* key, const juce::String& arg) const
{
    return uiText (language, key, arg);
}

void painttext::fitted (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> r,
                        juce::Justification j, int maxLines, float minScale)
{
    // Position and size are rounded separately, so the right edge is not rounded by itself: x 0.4
    // with width 10.4 becomes 0 and 10, although the edge at 10.8 would round to 11.
    const auto x = (int) std::lround (r.getX()), y = (int) std::lround (r.getY());
    const auto w = (int) std::lround (r.getWidth()), h = (int) std::lround (r.getHeight());
    g.drawFittedText (text, x, y, w, h, j, maxLines, minScale);
}

//==============================================================================
void paintView (juce::Graphics& g, const ViewPaintState& s, PaintedRects& painted)
{
    // The toast call dereferences the cache, so this entry point needs one. paintSmallShadow, in
    // contrast, copes with a null cache.
    jassert (s.cache != nullptr);
    paintSections (g, s, painted);

    // The snapshot must not overwrite what this frame records.
    paintStatusToast (g, s, *s.cache, [&s] (juce::Graphics& sg)
    {
        PaintedRects scratch;
        paintSections (sg, s, scratch);
    });

    if (s.dragOver)
        paintDropOverlay (g, s);
}

void paintSections (juce::Graphics& g, const ViewPaintState& s, PaintedRects& painted)
{
    paintBackground (g, s);
    paintHeader (g, s);
    paintTabsAndCards (g, s, painted);
    paintKararRow (g, s);
    paintKeyboard (g, s);
    paintNotePanel (g, s);
    paintFooter (g, s, painted);
}

void paintBackground (juce::Graphics& g, const ViewPaintState& s)
{
    if (s.background.isValid())
        painttext::blit (g, s.background, 0, 0);
    else
        g.fillAll (palette::bg);
}

//==============================================================================
void paintPanel (juce::Graphics& g, const ViewPaintState& s, juce::Rectangle<float> group, juce::Rectangle<float> thumb)
{
    g.setColour (palette::line);
    g.drawRoundedRectangle (group.expanded (2.5f), 8.0f, 1.0f);

    // Callers pass an empty thumb while it has no position yet; then only the outline appears.
    if (thumb.getWidth() > 0.0f)
    {
        juce::Path p;
        p.addRoundedRectangle (thumb, 6.0f);
        paintSmallShadow (g, s, p, 1);
        g.setColour (palette::cardHi.brighter (0.12f));
        g.fillPath (p);
    }
}

// The tag stands for the outline in the cache key. Two shapes of equal size but different corners
// need different tags, or one would get the other's shadow.
void paintSmallShadow (juce::Graphics& g, const ViewPaintState& s, const juce::Path& shape, int shapeTag)
{
    if (s.cache == nullptr)
    {
        drawSmallShadow (g, shape);
        return;
    }

    // drawSmallShadow reaches its radius plus one pixel around the shape, moved down by 2.
    constexpr int reach = 7;
    const auto b = shape.getBounds();
    // Sizes are compared in eighths of a pixel, so a width of 40.5 is stored as 324 and tiny float
    // differences still match. The position is not part of the key, which lets a moved shape reuse
    // its image.
    const int w8 = (int) std::lround (b.getWidth() * 8.0f), h8 = (int) std::lround (b.getHeight() * 8.0f);
    auto& list = s.cache->smallShadows;

    auto found = std::find_if (list.begin(), list.end(), [&] (const PaintCache::Shadow& e)
    {
        return e.shape == shapeTag && e.width == w8 && e.height == h8;
    });

    const juce::Point<int> corner ((int) std::floor (b.getX()), (int) std::floor (b.getY()));

    if (found == list.end())
    {
        // Clearing comes before the new entry is added, so the list holds at most 24. It
        // invalidates the iterator, which is set again after push_back.
        if (list.size() >= 24)   // thumbs change size while they ease; keep the list short
            list.clear();

        // A shape from x 10.5 to 30.25 has its corner at 10 and its end at 31, which gives 21 + 14
        // = 35 pixels. The extra 2 in the height make room for the downward shift.
        juce::Image img (juce::Image::ARGB, (int) std::ceil (b.getRight()) - corner.x + 2 * reach,
                         (int) std::ceil (b.getBottom()) - corner.y + 2 * reach + 2, true);
        {
            juce::Graphics sg (img);
            // Puts the shape's whole-pixel corner at (reach, reach) in the image; the blit below
            // subtracts the same reach again.
            sg.setOrigin (juce::Point<int> (reach, reach) - corner);
            drawSmallShadow (sg, shape);
        }

        list.push_back ({ shapeTag, w8, h8, img });
        found = list.end() - 1;
    }

    painttext::blit (g, found->image, corner.x - reach, corner.y - reach);
}

// The image is redrawn only when the input bytes differ, so inputs must hold everything draw
// depends on, the area's size and position included. A value left out would leave an old picture
// on screen.
void paintLayer (juce::Graphics& g, PaintCache::Layer& layer, juce::Rectangle<int> area, juce::MemoryBlock inputs,
                 const std::function<void (juce::Graphics&)>& draw)
{
    if (! layer.image.isValid() || inputs != layer.inputs)
    {
        layer.image = juce::Image (juce::Image::ARGB, juce::jmax (1, area.getWidth()), juce::jmax (1, area.getHeight()), true);
        juce::Graphics lg (layer.image);
        // Lets draw use the view's own coordinates although the image starts at the area's corner.
        lg.setOrigin (-area.getPosition());
        draw (lg);
        layer.inputs = std::move (inputs);
    }

    painttext::blit (g, layer.image, area.getX(), area.getY());
}

void paintChevron (juce::Graphics& g, juce::Point<float> c, bool pointsLeft, juce::Colour colour)
{
    const float d = pointsLeft ? 2.5f : -2.5f;
    juce::Path p;
    p.startNewSubPath (c.x + d, c.y - 5.0f);
    p.lineTo (c.x - d, c.y);
    p.lineTo (c.x + d, c.y + 5.0f);
    g.setColour (colour);
    g.strokePath (p, juce::PathStrokeType (1.6f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

// The share of r that the thumb covers: a thumb from 10 to 50 over a segment from 30 to 70 covers
// 20 of 40, so 0.5. Without overlap the difference is negative and is clamped to 0; the minimum
// width of 1 prevents a division by zero.
float overlapWeight (float tx, float tw, juce::Rectangle<float> r)
{
    const float covered = juce::jmin (tx + tw, r.getRight()) - juce::jmax (tx, r.getX());
    return juce::jlimit (0.0f, 1.0f, covered / juce::jmax (r.getWidth(), 1.0f));
}

// Fast at first, then slowing: t 0.5 already gives 1 - 0.125 = 0.875.
float easeOutCubic (float t)
{
    const float c = 1.0f - juce::jlimit (0.0f, 1.0f, t);
    return 1.0f - c * c * c;
}

float textWidth (const juce::Font& font, const juce::String& text)
{
    juce::GlyphArrangement ga;
    ga.addLineOfText (font, text, 0.0f, 0.0f);
    // Measures all glyphs (-1) and counts white space, so spaces at the ends add to the width.
    return ga.getBoundingBox (0, -1, true).getWidth();
}
