/*
 * Tests how fonts are shared and how characters missing from them are drawn. The first tests
 * follow the life of the shared typeface set through the look-and-feels that hold it and check
 * which face makeFont() returns for each style. The fallback tests then draw and lay out a sharp
 * sign, and the coverage tests read the character map directly, including from damaged data.
 */
#include "StyleTestSupport.h"

#include <FallbackTypeface.h>
#include <BrisqualenFonts.h>

#include <memory>

using namespace juce;

namespace
{
    const String sharp = String::fromUTF8 ("\xe2\x99\xaf");   // U+266F

    // Counts pixels with an alpha above 64 of 255, so faint antialiased edges do not count as ink.
    // This needs an image with a transparent background.
    int inkedPixels (const Image& image)
    {
        int count = 0;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                if (image.getPixelAt (x, y).getAlpha() > 64)
                    ++count;
        return count;
    }
}

TEST (SharedTypefaces, LookAndFeelsShareOneSetAndANewSetFollowsTheirEnd)
{
    // Holding this face keeps its address in use, so the new face at the end cannot match it by
    // chance.
    Typeface::Ptr faceWhileAlive;
    // A weak pointer watches the set without adding an owner.
    std::weak_ptr<tp::Typefaces> set;
    {
        auto first = std::make_unique<DremLookAndFeel>();
        set = sharedTypefaces();
        faceWhileAlive = makeFont (13.0f, Medium).getTypefacePtr();

        // The second one is created before the first goes, so the set has an owner throughout.
        auto second = std::make_unique<DremLookAndFeel>();
        first.reset();
        EXPECT_FALSE (set.expired()) << "the second look-and-feel holds the same set";
        EXPECT_EQ (makeFont (13.0f, Medium).getTypefacePtr(), faceWhileAlive);
    }

    EXPECT_TRUE (set.expired()) << "the cache must not keep the set alive";
    EXPECT_NE (makeFont (13.0f, Medium).getTypefacePtr(), faceWhileAlive) << "a new set is built";
}

TEST (SharedTypefaces, MakeFontGivesTheFaceOfEachStyle)
{
    DremLookAndFeel lookAndFeel;
    const auto set = sharedTypefaces();

    const struct { int style; const char* name; const char* faceStyle; } cases[] = {
        { Regular,  "Geist",      "Regular" },
        { Medium,   "Geist",      "Medium" },
        { SemiBold, "Geist",      "SemiBold" },
        { Mono,     "Geist Mono", "Medium" },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.style);
        const auto font = makeFont (17.0f, c.style);
        // Compares pointers: the font must use the very face in the set, not an equal copy. The
        // style doubles as the index into faces.
        EXPECT_EQ (font.getTypefacePtr(), set->faces[(size_t) c.style]);
        EXPECT_EQ (font.getTypefaceName(), c.name);
        EXPECT_EQ (font.getTypefaceStyle(), c.faceStyle);
        EXPECT_FLOAT_EQ (font.getHeight(), 17.0f);
    }

    // -1 is below the first style and gives Regular; 4 is above the last and gives Mono.
    EXPECT_EQ (makeFont (12.0f, -1).getTypefacePtr(), set->faces[Regular]) << "clamped, not read out of range";
    EXPECT_EQ (makeFont (12.0f, 4).getTypefacePtr(), set->faces[Mono]);
}

TEST (GlyphFallback, SharpDrawsVisiblePixelsInEveryStyle)
{
    for (int style = Regular; style <= Mono; ++style)
    {
        SCOPED_TRACE (style);
        const auto font = makeFont (24.0f, style);
        const auto image = styletest::render (60, 40, 1.0f, Colours::transparentBlack, [&] (Graphics& g)
        {
            g.setColour (Colours::white);
            g.setFont (font);
            g.drawText (sharp, 0, 0, 60, 40, Justification::centred);
        });

        EXPECT_GT (inkedPixels (image), 30);
        // A wider drawing alone would not prove correct measuring, so the sharp must also add more
        // than 5 units to the text width.
        EXPECT_GT (font.getStringWidthFloat ("C" + sharp), font.getStringWidthFloat ("C") + 5.0f);
    }
}

TEST (GlyphFallback, TextAroundAFallbackCharacterKeepsItsPlaces)
{
    // "C♯D" must lay out as C, then the sharp, then D: nothing overlaps or goes missing.
    const auto font = makeFont (24.0f, Regular);
    GlyphArrangement glyphs;
    glyphs.addLineOfText (font, "C" + sharp + "D", 0.0f, 30.0f);

    // One glyph per character. This is an ASSERT because the lines below index glyphs 0 to 2.
    ASSERT_EQ (glyphs.getNumGlyphs(), 3);
    EXPECT_LT (glyphs.getGlyph (0).getRight(), glyphs.getGlyph (1).getRight());
    // The 0.01 allows for float rounding where one glyph ends and the next begins.
    EXPECT_LE (glyphs.getGlyph (1).getRight(), glyphs.getGlyph (2).getLeft() + 0.01f);
    // A count of -1 takes in the glyphs to the end, so the laid-out width is compared with the
    // measured one.
    EXPECT_NEAR (glyphs.getBoundingBox (0, -1, false).getWidth(), font.getStringWidthFloat ("C" + sharp + "D"), 0.5f);

    Path outline;
    glyphs.getGlyph (1).createPath (outline);
    EXPECT_FALSE (outline.isEmpty());
}

TEST (GlyphCoverage, ReadsWhichCharactersAFontMaps)
{
    const GlyphCoverage geist (BrisqualenFonts::GeistRegular_ttf, (size_t) BrisqualenFonts::GeistRegular_ttfSize);

    for (auto c : { (juce_wchar) 'A', (juce_wchar) 'z', (juce_wchar) '0', (juce_wchar) ' ' })
        EXPECT_TRUE (geist.contains (c)) << (int) c;

    // The font itself has no sharp, which is why the tests above exercise the fallback. 0x10ffff
    // is the highest Unicode code point.
    EXPECT_FALSE (geist.contains (0x266f));
    EXPECT_FALSE (geist.contains (0x10ffff));
}

TEST (GlyphCoverage, DataThatIsNoFontCoversNothing)
{
    // With every byte 0xff, any count or offset read from it is huge, so the reader must check
    // them against the size.
    const std::string garbage (4096, '\xff');
    const struct { const void* data; size_t size; } cases[] = {
        { nullptr, 0 },
        { garbage.data(), garbage.size() },
        { BrisqualenFonts::GeistRegular_ttf, 12 },      // header only
        { BrisqualenFonts::GeistRegular_ttf, 2000 },    // cut before the character map
        { BrisqualenFonts::GeistRegular_ttf, 4500 },    // cut inside the character map
    };

    for (auto& c : cases)
        EXPECT_TRUE (GlyphCoverage (c.data, c.size).isEmpty()) << c.size;
}
