#pragma once

// Drawing characters that the embedded faces lack.
//
//     GlyphCoverage geistCovers (geistData, geistSize);
//     juce::Typeface::Ptr face = new FallbackTypeface (geist, geistCovers, dejaVu, dejaVuCovers);
//     g.setFont (juce::Font (face).withHeight (13.0f));   // "C♯" now draws its sharp
//
// JUCE 7 maps a character missing from an embedded face to that face's empty .notdef glyph and
// never consults another face, so the Geist faces would draw "♯" as nothing. FallbackTypeface
// splits each text into runs of characters the primary face covers and runs it does not, and
// lays out and draws the latter with the fallback face. Kerning holds within each run.
//
// It also keeps the marks above small letters apart from them (the dot of i and j, the
// Turkish ü, ö, ğ, İ): see FallbackTypeface::getEdgeTableForGlyph.

#include <juce_graphics/juce_graphics.h>

#include <cstdint>
#include <utility>
#include <vector>

//==============================================================================
/** The set of characters a TrueType or OpenType font maps to a real glyph, read once from its
    Unicode cmap subtable (format 4 or 12). Data that is no readable font covers nothing.
    Immutable once built, so safe to share between threads.
*/
class GlyphCoverage
{
public:
    GlyphCoverage() = default;
    GlyphCoverage (const void* fontData, size_t numBytes);

    bool contains (juce::juce_wchar character) const noexcept;
    bool isEmpty() const noexcept      { return ranges.empty(); }

private:
    std::vector<std::pair<uint32_t, uint32_t>> ranges;   // inclusive, sorted, disjoint
};

//==============================================================================
/**
    A typeface that draws every character its primary face covers with that face, and the
    others with the fallback face when the fallback covers them (the fallback may be null:
    then they draw as nothing). Metrics (ascent, descent) are the primary face's.

    Glyph numbers of the fallback face are marked with fallbackGlyphFlag, so both faces'
    glyphs can share one glyph arrangement and one glyph cache.
*/
class FallbackTypeface : public juce::Typeface
{
public:
    FallbackTypeface (juce::Typeface::Ptr primary, GlyphCoverage primaryCoverage,
                      juce::Typeface::Ptr fallback, GlyphCoverage fallbackCoverage);

    static constexpr int fallbackGlyphFlag = 0x40000000;

    float getAscent() const override;
    float getDescent() const override;
    float getHeightToPointsFactor() const override;
    float getStringWidth (const juce::String& text) override;
    void getGlyphPositions (const juce::String& text, juce::Array<int>& glyphs, juce::Array<float>& xOffsets) override;
    bool getOutlineForGlyph (int glyphNumber, juce::Path& path) override;

    /** The glyph as the primary (or fallback) face rasterises it, except that a mark above
        the x-height of a primary glyph (a contour wholly above it, with the letter below) is
        raised by the fraction of a pixel, at most one, that leaves a nearly empty pixel row
        between mark and letter. Geist puts less than a pixel between them at text sizes, and
        JUCE draws it unhinted with the baseline on a whole pixel: without this every row
        between them is partly inked and "i" reads as "l". Outlines without such marks, and
        rotated or sheared glyphs, are left exactly as the face draws them.
    */
    juce::EdgeTable* getEdgeTableForGlyph (int glyphNumber, const juce::AffineTransform&, float fontHeight) override;
    bool isHinted() const override;

private:
    bool usesFallback (juce::juce_wchar character) const noexcept;

    template <typename RunFunction>
    void forEachRun (const juce::String& text, RunFunction&& run) const;

    juce::Typeface::Ptr primary, fallback;
    GlyphCoverage primaryCoverage, fallbackCoverage;
    float xHeight;            // top of the primary's "x" at height 1 (negative), NaN when unknown
    bool primaryJuceHinted;   // JUCE applies its own vertical hinting to the primary's glyphs

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FallbackTypeface)
};
