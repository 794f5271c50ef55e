/*
 * Combines two typefaces into one, choosing the face for each character from the fonts' own
 * character maps. GlyphCoverage turns font bytes into sorted ranges once, and forEachRun uses them
 * to split text for both measuring and layout. Layout flags the fallback's glyph numbers, and the
 * outline and edge-table methods use that flag to send each glyph back to its face. Upright
 * primary glyphs may have their marks raised before rasterising. The primary face must not be
 * null, since the constructor dereferences it.
 */
#include "FallbackTypeface.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
    // Big-endian reads bounded by the data; anything out of range reads as 0.
    struct FontBytes
    {
        const uint8_t* data;
        size_t size;

        // Compares count with size - offset because offset + count could wrap on an offset taken
        // from the font. With size 10 and offset 8, a count of 2 fits and 3 does not.
        bool has (size_t offset, size_t count) const noexcept   { return offset <= size && count <= size - offset; }
        uint32_t u16 (size_t offset) const noexcept
        {
            return has (offset, 2) ? (uint32_t (data[offset]) << 8) | data[offset + 1] : 0;
        }
        uint32_t u32 (size_t offset) const noexcept
        {
            return has (offset, 4) ? (u16 (offset) << 16) | u16 (offset + 2) : 0;
        }
    };

    using Ranges = std::vector<std::pair<uint32_t, uint32_t>>;

    void addChar (Ranges& ranges, uint32_t c)
    {
        if (! ranges.empty() && ranges.back().second + 1 == c)
            ranges.back().second = c;
        else
            ranges.emplace_back (c, c);
    }

    void readFormat4 (const FontBytes& f, size_t table, Ranges& ranges)
    {
        const auto segCount = f.u16 (table + 6) / 2;
        // Four parallel arrays of 16-bit values follow the 14-byte header, with 2 bytes of padding
        // after the first. For 3 segments, ends is at table + 14, starts at + 22, deltas at + 28
        // and rangeOffsets at + 34.
        const auto ends = table + 14, starts = ends + 2 + 2 * segCount;
        const auto deltas = starts + 2 * segCount, rangeOffsets = deltas + 2 * segCount;

        if (! f.has (table, 16 + 8 * (size_t) segCount))
            return;

        // Segments come in ascending order; one that overlaps an earlier one is skipped, which
        // also bounds the work to one pass over the 65536 code points.
        uint32_t next = 0;

        for (uint32_t i = 0; i < segCount; ++i)
        {
            const auto start = f.u16 (starts + 2 * i), end = f.u16 (ends + 2 * i);

            if (start < next || start > end)
                continue;

            // Only an accepted segment moves next. One that ends at 0xffff sets it to 0x10000,
            // above any 16-bit start, so later segments are skipped.
            next = end + 1;
            const auto delta = f.u16 (deltas + 2 * i), rangeOffset = f.u16 (rangeOffsets + 2 * i);

            for (auto c = start; c <= end && c < 0xffff; ++c)
            {
                // Without a range offset the glyph is the character plus delta, modulo 65536: 0x20
                // with delta 0xffe3 gives 3. Otherwise the offset counts bytes from its own slot
                // in rangeOffsets to a glyph number, and delta is added only when that number
                // isn't 0, so a missing glyph stays missing.
                uint32_t glyph = 0;

                if (rangeOffset == 0)
                    glyph = (c + delta) & 0xffff;
                else if (auto g = f.u16 (rangeOffsets + 2 * i + rangeOffset + 2 * (c - start)))
                    glyph = (g + delta) & 0xffff;

                if (glyph != 0)
                    addChar (ranges, c);
            }
        }
    }

    void readFormat12 (const FontBytes& f, size_t table, Ranges& ranges)
    {
        const auto numGroups = f.u32 (table + 12);

        if (! f.has (table + 16, 12 * (size_t) numGroups))
            return;

        for (uint32_t i = 0; i < numGroups; ++i)
        {
            const auto group = table + 16 + 12 * (size_t) i;
            auto start = f.u32 (group);
            const auto end = std::min<uint32_t> (f.u32 (group + 4), 0x10ffff);

            // Glyph numbers rise by one through a group, so only its first character can be
            // unmapped: 0x41-0x43 starting at glyph 0 is kept as 0x42-0x43.
            if (f.u32 (group + 8) == 0)   // the first character maps to .notdef
                ++start;

            if (start <= end)
                ranges.emplace_back (start, end);
        }
    }
}

//==============================================================================
namespace
{
    // The most a pixel row between a mark and its letter may be inked, as a share of the row.
    // JUCE's renderer strengthens the edges of light text (by up to 1.8x), so a fifth still
    // reads as a gap where a half closes it.
    constexpr float gapRowInk = 0.2f;

    struct Contour
    {
        juce::Path path;
        juce::Rectangle<float> bounds;
    };

    std::vector<Contour> contoursOf (const juce::Path& path)
    {
        std::vector<Contour> contours;
        juce::Path current;

        // Runs at the start of each sub-path and once after the loop, so the last contour isn't
        // lost. A path holding only a move counts as empty and is dropped.
        auto finish = [&]
        {
            if (! current.isEmpty())
                contours.push_back ({ current, current.getBounds() });
            current.clear();
        };

        for (juce::Path::Iterator i (path); i.next();)
        {
            switch (i.elementType)
            {
                case juce::Path::Iterator::startNewSubPath: finish(); current.startNewSubPath (i.x1, i.y1); break;
                case juce::Path::Iterator::lineTo:          current.lineTo (i.x1, i.y1); break;
                case juce::Path::Iterator::quadraticTo:     current.quadraticTo (i.x1, i.y1, i.x2, i.y2); break;
                case juce::Path::Iterator::cubicTo:         current.cubicTo (i.x1, i.y1, i.x2, i.y2, i.x3, i.y3); break;
                case juce::Path::Iterator::closePath:       current.closeSubPath(); break;
                default:                                    break;
            }
        }

        finish();
        return contours;
    }

    // How far (device pixels, 0..1) a mark whose bottom edge lies at markBottom must rise so
    // that a pixel row between it and the letter, whose top lies at letterTop, holds at most
    // gapRowInk: either the row above the letter's top row, or that top row itself when the
    // letter only grazes it.
    float markLift (float markBottom, float letterTop)
    {
        // y grows downwards. A letterTop of 10.3 fills 0.7 of row 10, so the mark must end by 9.2:
        // from 9.8 it rises 0.6, which leaves row 9 inked by 0.2.
        const float row = std::floor (letterTop), letterInk = row + 1.0f - letterTop;
        float lift = markBottom - (row - 1.0f + gapRowInk);

        // With letterTop 10.9 the letter inks just 0.1 of row 10, so that row can be the gap if
        // the mark adds at most 0.1. A markBottom of 10.4 then needs 0.3, where clearing the row
        // above would need 1.2.
        if (letterInk <= gapRowInk)
            lift = std::min (lift, markBottom - (row + gapRowInk - letterInk));

        return juce::jlimit (0.0f, 1.0f, lift);
    }

    // Raises the marks above xHeight (glyph units, height 1) as far as markLift asks for the
    // lowest of them, all by one amount; false when nothing moves. Only for transforms that
    // scale and move without rotating, so that rows of the glyph are rows of pixels.
    bool liftMarks (juce::Path& path, float xHeight, const juce::AffineTransform& t)
    {
        const auto contours = contoursOf (path);
        const auto toDevice = [&t] (float y) { return t.mat11 * y + t.mat12; };
        std::vector<bool> isMark (contours.size(), false);
        float lift = 0.0f;

        for (size_t m = 0; m < contours.size(); ++m)
        {
            const auto& mark = contours[m].bounds;

            // y is negative above the baseline: with xHeight -0.5, a dot whose bottom is at -0.6
            // goes on and a stem reaching 0 is skipped.
            if (mark.getBottom() >= xHeight)
                continue;

            // The letter: every contour wholly below the mark that it overlaps horizontally.
            float letterTop = std::numeric_limits<float>::max();

            for (size_t b = 0; b < contours.size(); ++b)
            {
                const auto& body = contours[b].bounds;

                if (b != m && body.getY() >= mark.getBottom()
                     && body.getX() < mark.getRight() && mark.getX() < body.getRight())
                    letterTop = std::min (letterTop, body.getY());
            }

            if (letterTop == std::numeric_limits<float>::max())
                continue;

            isMark[m] = true;
            // The largest demand wins and applies to every mark, which keeps the two dots of ü
            // level.
            lift = std::max (lift, markLift (toDevice (mark.getBottom()), toDevice (letterTop)));
        }

        if (lift <= 0.0f)
            return false;

        juce::Path lifted;

        // The lift is in pixels and the path in glyph units, so it is divided by the scale: 0.65
        // pixels at a scale of 13 is 0.05 units. The caller has checked that mat11 is above 0.
        for (size_t i = 0; i < contours.size(); ++i)
            lifted.addPath (contours[i].path, juce::AffineTransform::translation (0.0f, isMark[i] ? -lift / t.mat11 : 0.0f));

        lifted.setUsingNonZeroWinding (path.isUsingNonZeroWinding());
        path.swapWithPath (lifted);
        return true;
    }

    float xHeightOf (juce::Typeface& face)
    {
        juce::Array<int> glyphs;
        juce::Array<float> offsets;
        face.getGlyphPositions ("x", glyphs, offsets);
        juce::Path x;

        // Unknown is NaN and not 0, because 0 is the baseline and would let contours anywhere
        // above it pass as marks.
        if (glyphs.isEmpty() || ! face.getOutlineForGlyph (glyphs[0], x) || x.isEmpty())
            return std::numeric_limits<float>::quiet_NaN();

        return x.getBounds().getY();
    }
}

//==============================================================================
GlyphCoverage::GlyphCoverage (const void* fontData, size_t numBytes)
{
    if (fontData == nullptr)
        return;

    const FontBytes f { static_cast<const uint8_t*> (fontData), numBytes };

    // 0 doubles as "not found", which works because the font's own header sits at offset 0. Table
    // records start at byte 12, 16 bytes each, with the table's offset at byte 8 of the record.
    size_t cmap = 0;
    const auto numTables = f.u16 (4);

    for (uint32_t i = 0; i < numTables; ++i)
        if (f.u32 (12 + 16 * (size_t) i) == 0x636d6170)   // 'cmap'
            cmap = f.u32 (12 + 16 * (size_t) i + 8);

    if (cmap == 0)
        return;

    // Prefer a full-range subtable (format 12) to a BMP one (format 4), Unicode encodings only.
    size_t format4 = 0, format12 = 0;
    const auto numSubtables = f.u16 (cmap + 2);

    for (uint32_t i = 0; i < numSubtables; ++i)
    {
        const auto record = cmap + 4 + 8 * (size_t) i;
        const auto platform = f.u16 (record), encoding = f.u16 (record + 2);
        const auto table = cmap + f.u32 (record + 4);
        const bool unicode = platform == 0 || (platform == 3 && (encoding == 1 || encoding == 10));

        if (! unicode || ! f.has (table, 4))
            continue;

        if (f.u16 (table) == 12 && format12 == 0)
            format12 = table;
        else if (f.u16 (table) == 4 && format4 == 0)
            format4 = table;
    }

    if (format12 != 0)
        readFormat12 (f, format12, ranges);
    else if (format4 != 0)
        readFormat4 (f, format4, ranges);

    // Format 12 groups are taken in file order and may overlap, while contains needs sorted,
    // disjoint ranges.
    std::sort (ranges.begin(), ranges.end());

    Ranges merged;
    for (auto& r : ranges)
    {
        // The + 1 also joins ranges that touch: 0x41-0x5a and 0x5b-0x60 become 0x41-0x60.
        if (! merged.empty() && r.first <= merged.back().second + 1)
            merged.back().second = std::max (merged.back().second, r.second);
        else
            merged.push_back (r);
    }

    ranges = std::move (merged);
}

bool GlyphCoverage::contains (juce::juce_wchar character) const noexcept
{
    const auto c = (uint32_t) character;
    // Finds the first range that starts after c, so only the one before it can hold c. With
    // 0x20-0x7e and 0xa0-0xff, 0x80 leads back to the first range, whose end is too low.
    auto next = std::upper_bound (ranges.begin(), ranges.end(), c,
                                  [] (uint32_t value, const auto& range) { return value < range.first; });

    return next != ranges.begin() && c <= std::prev (next)->second;
}

//==============================================================================
FallbackTypeface::FallbackTypeface (juce::Typeface::Ptr primaryFace, GlyphCoverage primaryCovers,
                                    juce::Typeface::Ptr fallbackFace, GlyphCoverage fallbackCovers)
    : juce::Typeface (primaryFace->getName(), primaryFace->getStyle()),
      primary (std::move (primaryFace)),
      fallback (std::move (fallbackFace)),
      primaryCoverage (std::move (primaryCovers)),
      fallbackCoverage (std::move (fallbackCovers)),
      xHeight (xHeightOf (*primary)),
      // Typeface::getEdgeTableForGlyph applies JUCE's vertical hinting; CustomTypeface (every
      // FreeType face on Linux) replaces it with a plain rasterisation.
      primaryJuceHinted (dynamic_cast<juce::CustomTypeface*> (primary.get()) == nullptr)
{
}

bool FallbackTypeface::usesFallback (juce::juce_wchar c) const noexcept
{
    // Control characters stay with the primary face: JUCE's layout treats them by character.
    return fallback != nullptr && c >= 0x20
        && ! primaryCoverage.contains (c) && fallbackCoverage.contains (c);
}

// Calls run for each longest stretch that one face takes, in text order. If only the fallback
// covers ♯, "C♯m" gives "C" with false, "♯" with true and "m" with false; empty text gives no
// call.
template <typename RunFunction>
void FallbackTypeface::forEachRun (const juce::String& text, RunFunction&& run) const
{
    auto start = text.getCharPointer();
    bool startIsFallback = false;

    for (auto p = start; ! p.isEmpty(); ++p)
    {
        const bool isFallback = usesFallback (*p);

        if (p == start)
        {
            startIsFallback = isFallback;
        }
        else if (isFallback != startIsFallback)
        {
            run (juce::String (start, p), startIsFallback);
            start = p;
            startIsFallback = isFallback;
        }
    }

    // The loop reports a run when the next one begins, so the last is still waiting here.
    if (! start.isEmpty())
        run (juce::String (start), startIsFallback);
}

float FallbackTypeface::getAscent() const                { return primary->getAscent(); }
float FallbackTypeface::getDescent() const               { return primary->getDescent(); }
float FallbackTypeface::getHeightToPointsFactor() const  { return primary->getHeightToPointsFactor(); }
bool FallbackTypeface::isHinted() const                  { return primary->isHinted(); }

float FallbackTypeface::getStringWidth (const juce::String& text)
{
    float width = 0.0f;

    forEachRun (text, [&] (const juce::String& run, bool isFallback)
    {
        width += (isFallback ? fallback : primary)->getStringWidth (run);
    });

    return width;
}

void FallbackTypeface::getGlyphPositions (const juce::String& text, juce::Array<int>& glyphs,
                                          juce::Array<float>& xOffsets)
{
    float x = 0.0f;
    // One more offset than glyphs is added: this 0, then the right edge of each glyph. Two runs of
    // one glyph each, 0.7 and 0.5 wide, give 0, 0.7 and 1.2.
    xOffsets.add (x);

    forEachRun (text, [&] (const juce::String& run, bool isFallback)
    {
        juce::Array<int> runGlyphs;
        juce::Array<float> runOffsets;
        (isFallback ? fallback : primary)->getGlyphPositions (run, runGlyphs, runOffsets);

        for (int i = 0; i < runGlyphs.size(); ++i)
        {
            // Both faces may use the same numbers, so the flag keeps them apart: glyph 5 of the
            // fallback becomes 0x40000005.
            glyphs.add (isFallback ? (runGlyphs[i] | fallbackGlyphFlag) : runGlyphs[i]);
            xOffsets.add (x + runOffsets[i + 1]);
        }

        // Moves on only after the loop, because the offsets within a run all count from the same
        // x.
        x += runOffsets.isEmpty() ? 0.0f : runOffsets.getLast();
    });
}

bool FallbackTypeface::getOutlineForGlyph (int glyphNumber, juce::Path& path)
{
    if ((glyphNumber & fallbackGlyphFlag) != 0 && fallback != nullptr)
        return fallback->getOutlineForGlyph (glyphNumber & ~fallbackGlyphFlag, path);

    return primary->getOutlineForGlyph (glyphNumber, path);
}

juce::EdgeTable* FallbackTypeface::getEdgeTableForGlyph (int glyphNumber, const juce::AffineTransform& transform,
                                                         float fontHeight)
{
    if ((glyphNumber & fallbackGlyphFlag) != 0 && fallback != nullptr)
        return fallback->getEdgeTableForGlyph (glyphNumber & ~fallbackGlyphFlag, transform, fontHeight);

    // liftMarks compares pixel rows and divides by mat11, so it needs a transform without shear or
    // rotation and with a positive vertical scale.
    const bool upright = transform.mat01 == 0.0f && transform.mat10 == 0.0f && transform.mat11 > 0.0f;
    juce::Path path;

    // The NaN test must come before liftMarks: comparisons with NaN are false, so its x-height
    // check would skip no contour.
    if (upright && ! std::isnan (xHeight) && primary->getOutlineForGlyph (glyphNumber, path) && ! path.isEmpty())
    {
        // Hinting can move edges vertically, so it has to come before the gap is measured. The
        // table built below bypasses the primary's own rasteriser, which would otherwise apply it.
        if (primaryJuceHinted)
            primary->applyVerticalHintingTransform (fontHeight, path);

        // When this returns false the path is unchanged and the primary draws the glyph itself.
        // The bounds are taken after the lift, so the raised mark fits in the table.
        if (liftMarks (path, xHeight, transform))
            return new juce::EdgeTable (path.getBoundsTransformed (transform).getSmallestIntegerContainer().expanded (1, 0),
                                        path, transform);
    }

    return primary->getEdgeTableForGlyph (glyphNumber, transform, fontHeight);
}
