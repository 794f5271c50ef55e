/*
 * Reads from a font's raw bytes which characters it has glyphs for, and uses that to draw text
 * with a primary face, turning to a second one where the first has no glyph. GlyphCoverage parses
 * the cmap table once, in its constructor, into sorted, disjoint ranges that contains then
 * searches. FallbackTypeface cuts text into runs by usesFallback and joins the two faces' widths
 * and positions into one line. Fallback glyph numbers are handed out with fallbackGlyphFlag set,
 * and the outline and edge table methods use that bit to find the right face again.
 */
#include "FallbackTypeface.h"

#include <algorithm>

namespace
{
    // Big-endian reads bounded by the data; anything out of range reads as 0.
    struct FontBytes
    {
        const uint8_t* data;
        size_t size;

        // Compares count with the bytes left after offset, because offset + count could wrap
        // around. With size 10, offset 8 and count 4, only 2 bytes are left, so the read is
        // refused.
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

    // Expects characters in ascending order: 65, 66, 68 become the ranges 65-66 and 68-68.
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
        // The extra 2 skips the padding word after the end codes. With 2 segments the arrays start
        // at table + 14, 20, 24 and 28, and end at table + 32, the size checked below.
        const auto ends = table + 14, starts = ends + 2 + 2 * segCount;
        const auto deltas = starts + 2 * segCount, rangeOffsets = deltas + 2 * segCount;

        // Covers the four segment arrays but not the glyph array behind them; a lookup there that
        // leaves the data reads 0 and counts as a missing glyph.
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

            next = end + 1;
            const auto delta = f.u16 (deltas + 2 * i), rangeOffset = f.u16 (rangeOffsets + 2 * i);

            // 0xffff is left out because the format's closing segment uses it as an end mark. The
            // 32-bit counter can step past 0xffff, so the loop ends there too.
            for (auto c = start; c <= end && c < 0xffff; ++c)
            {
                uint32_t glyph = 0;

                // The sum wraps at 16 bits: character 0x41 with delta 0xffe0 gives glyph 0x21. A
                // nonzero rangeOffset is counted in bytes from its own entry's position, hence the
                // address built from rangeOffsets + 2 * i.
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

        // Holds the group count against the data before looping: with 24 bytes after the header, 2
        // groups pass and 3 add no ranges at all.
        if (! f.has (table + 16, 12 * (size_t) numGroups))
            return;

        for (uint32_t i = 0; i < numGroups; ++i)
        {
            const auto group = table + 16 + 12 * (size_t) i;
            auto start = f.u32 (group);
            const auto end = std::min<uint32_t> (f.u32 (group + 4), 0x10ffff);

            if (f.u32 (group + 8) == 0)   // the first character maps to .notdef
                ++start;

            // A group of 0x20 alone that maps to glyph 0 now starts at 0x21 and is dropped, as it
            // would make a reversed range.
            if (start <= end)
                ranges.emplace_back (start, end);
        }
    }
}

GlyphCoverage::GlyphCoverage (const void* fontData, size_t numBytes)
{
    // The ranges stay empty, so contains answers false for every character.
    if (fontData == nullptr)
        return;

    const FontBytes f { static_cast<const uint8_t*> (fontData), numBytes };

    size_t cmap = 0;
    const auto numTables = f.u16 (4);

    // Table records are 16 bytes each after a 12-byte header, with the table's offset 8 bytes into
    // the record.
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
        // Subtable offsets count from the start of cmap, not of the font.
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

    // Format 12 groups were added in file order, and the merge below compares each range only with
    // the last one kept.
    std::sort (ranges.begin(), ranges.end());

    Ranges merged;
    for (auto& r : ranges)
    {
        // The + 1 also joins neighbours: 65-70 and 71-80 become 65-80. The max keeps the longer
        // end when one range lies inside another.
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
    // Finds the first range starting after c, so only the one before it can hold c. With 65-90 and
    // 97-122, 95 lands on the second range, and the first ends at 90, so the answer is false.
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
      fallbackCoverage (std::move (fallbackCovers))
{
}

// A character that neither face covers stays with the primary face, which then shows its own
// missing glyph.
bool FallbackTypeface::usesFallback (juce::juce_wchar c) const noexcept
{
    // Control characters stay with the primary face: JUCE's layout treats them by character.
    return fallback != nullptr && c >= 0x20
        && ! primaryCoverage.contains (c) && fallbackCoverage.contains (c);
}

// Calls run once for each longest stretch of characters that share a face, in text order, and not
// at all for empty text.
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

    // The loop reports a run only when the face changes, so the last one is still open here.
    if (! start.isEmpty())
        run (juce::String (start), startIsFallback);
}

// Line metrics come from the primary face alone, so fallback characters don't change the line's
// height.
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
    // xOffsets holds one entry more than glyphs: the starting 0, then the position after each
    // glyph.
    float x = 0.0f;
    xOffsets.add (x);

    forEachRun (text, [&] (const juce::String& run, bool isFallback)
    {
        juce::Array<int> runGlyphs;
        juce::Array<float> runOffsets;
        (isFallback ? fallback : primary)->getGlyphPositions (run, runGlyphs, runOffsets);

        for (int i = 0; i < runGlyphs.size(); ++i)
        {
            glyphs.add (isFallback ? (runGlyphs[i] | fallbackGlyphFlag) : runGlyphs[i]);
            // Skips the run's own leading 0, since x is already in the list. A run with offsets 0,
            // 5, 9 starting at x = 10 adds 15 and 19, and the next run starts at 19.
            xOffsets.add (x + runOffsets[i + 1]);
        }

        x += runOffsets.isEmpty() ? 0.0f : runOffsets.getLast();
    });
}

bool FallbackTypeface::getOutlineForGlyph (int glyphNumber, juce::Path& path)
{
    // The flag is removed before the call because the fallback face knows only its own glyph
    // numbers.
    if ((glyphNumber & fallbackGlyphFlag) != 0 && fallback != nullptr)
        return fallback->getOutlineForGlyph (glyphNumber & ~fallbackGlyphFlag, path);

    return primary->getOutlineForGlyph (glyphNumber, path);
}

juce::EdgeTable* FallbackTypeface::getEdgeTableForGlyph (int glyphNumber, const juce::AffineTransform& transform,
                                                         float fontHeight)
{
    if ((glyphNumber & fallbackGlyphFlag) != 0 && fallback != nullptr)
        return fallback->getEdgeTableForGlyph (glyphNumber & ~fallbackGlyphFlag, transform, fontHeight);

    return primary->getEdgeTableForGlyph (glyphNumber, transform, fontHeight);
}
