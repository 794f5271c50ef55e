#include "StyleTestSupport.h"

#include <FallbackTypeface.h>
#include <BrisqualenFonts.h>

#include <algorithm>
#include <memory>
#include <vector>

using namespace juce;

namespace
{
    const String sharp = String::fromUTF8 ("\xe2\x99\xaf");   // U+266F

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
    Typeface::Ptr faceWhileAlive;
    std::weak_ptr<tp::Typefaces> set;
    {
        auto first = std::make_unique<DremLookAndFeel>();
        set = sharedTypefaces();
        faceWhileAlive = makeFont (13.0f, Medium).getTypefacePtr();

        auto second = std::make_unique<DremLookAndFeel>();
        first.reset();
        EXPECT_FALSE (set.expired()) << "the second look-and-feel holds the same set";
        EXPECT_EQ (makeFont (13.0f, Medium).getTypefacePtr(), faceWhileAlive);
    }

    EXPECT_TRUE (set.expired()) << "the cache must not keep the set alive";
    EXPECT_NE (makeFont (13.0f, Medium).getTypefacePtr(), faceWhileAlive) << "a new set is built";
}

TEST (SharedTypefaces, FontsNamingNoFaceDrawWithTheSharedFacesWhileALookAndFeelLives)
{
    // As JUCE's own components make their fonts: the plug-in list's table, its header, alert
    // windows. They are resolved through the process's default look-and-feel.
    const auto resolved = [] (const Font& f) { return Font (f).getTypefacePtr(); };
    const auto before = resolved (Font (15.0f, Font::bold));
    {
        auto lookAndFeel = std::make_unique<DremLookAndFeel>();
        const auto set = sharedTypefaces();

        // The shared Regular in every style: JUCE asks its default look-and-feel for one face.
        for (auto& font : { Font (15.0f), Font (15.0f, Font::bold), Font (11.0f, Font::bold | Font::italic) })
            EXPECT_EQ (resolved (font), set->faces[Regular]) << font.toString();

        // A second look-and-feel ending first leaves the faces in place.
        std::make_unique<DremLookAndFeel>().reset();
        EXPECT_EQ (resolved (Font (15.0f, Font::bold)), set->faces[Regular]);
    }

    EXPECT_EQ (resolved (Font (15.0f, Font::bold))->getName(), before->getName()) << "JUCE's own default again";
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
        EXPECT_EQ (font.getTypefacePtr(), set->faces[(size_t) c.style]);
        EXPECT_EQ (font.getTypefaceName(), c.name);
        EXPECT_EQ (font.getTypefaceStyle(), c.faceStyle);
        EXPECT_FLOAT_EQ (font.getHeight(), 17.0f);
    }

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
        EXPECT_GT (font.getStringWidthFloat ("C" + sharp), font.getStringWidthFloat ("C") + 5.0f);
    }
}

TEST (GlyphFallback, TextAroundAFallbackCharacterKeepsItsPlaces)
{
    // "C♯D" must lay out as C, then the sharp, then D: nothing overlaps or goes missing.
    const auto font = makeFont (24.0f, Regular);
    GlyphArrangement glyphs;
    glyphs.addLineOfText (font, "C" + sharp + "D", 0.0f, 30.0f);

    ASSERT_EQ (glyphs.getNumGlyphs(), 3);
    EXPECT_LT (glyphs.getGlyph (0).getRight(), glyphs.getGlyph (1).getRight());
    EXPECT_LE (glyphs.getGlyph (1).getRight(), glyphs.getGlyph (2).getLeft() + 0.01f);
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

    EXPECT_FALSE (geist.contains (0x266f));
    EXPECT_FALSE (geist.contains (0x10ffff));
}

TEST (GlyphCoverage, DataThatIsNoFontCoversNothing)
{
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

//==============================================================================
namespace
{
    // Text drawn like a card name: light text on a card.
    Image cardText (const Font& font, const String& text, int width = 100)
    {
        // The glyph cache tells fonts apart by name, style and size only, so a plain Geist
        // face would be drawn from glyphs cached for ours (and the other way round).
        Typeface::clearTypefaceCache();
        return styletest::render (width, 30, 1.0f, palette::card, [&] (Graphics& g)
        {
            g.setColour (palette::text);
            g.setFont (font);
            g.drawText (text, 4, 4, width - 8, 22, Justification::centredLeft, false);
        });
    }

    bool samePixels (const Image& a, const Image& b)
    {
        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                    return false;

        return a.getBounds() == b.getBounds();
    }

    // Ink per pixel row, as the share of the way from the card's colour to the text colour, of
    // the strongest pixel of each row.
    std::vector<float> rowInk (const Font& font, const String& text)
    {
        const auto image = cardText (font, text);
        const float bg = palette::card.getFloatRed(), fg = palette::text.getFloatRed();
        std::vector<float> ink ((size_t) image.getHeight(), 0.0f);

        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                ink[(size_t) y] = jmax (ink[(size_t) y], (image.getPixelAt (x, y).getFloatRed() - bg) / (fg - bg));

        return ink;
    }

    // A row inked at most half as strongly as the mark above it and the letter below it.
    bool markStandsApart (const std::vector<float>& ink)
    {
        const auto inked = [] (float v) { return v > 0.05f; };
        const auto first = std::find_if (ink.begin(), ink.end(), inked);
        const auto last = std::find_if (ink.rbegin(), ink.rend(), inked).base();

        for (auto gap = first + 1; gap < last - 1; ++gap)
            if (*gap <= 0.5f * std::min (*std::max_element (first, gap), *std::max_element (gap + 1, last)))
                return true;

        return false;
    }

    Typeface::Ptr plainGeist (int style)
    {
        const std::pair<const char*, int> data[] = {
            { BrisqualenFonts::GeistRegular_ttf, BrisqualenFonts::GeistRegular_ttfSize },
            { BrisqualenFonts::GeistMedium_ttf, BrisqualenFonts::GeistMedium_ttfSize },
            { BrisqualenFonts::GeistSemiBold_ttf, BrisqualenFonts::GeistSemiBold_ttfSize },
            { BrisqualenFonts::GeistMonoMedium_ttf, BrisqualenFonts::GeistMonoMedium_ttfSize },
        };
        return Typeface::createSystemTypefaceFor (data[style].first, (size_t) data[style].second);
    }
}

TEST (GlyphMarks, DotsAndAccentsStandApartFromTheirLettersAtTextSizes)
{
    // Unhinted, with the baseline on a whole pixel, Geist leaves less than a pixel between the
    // dot and the stem: at 14 px SemiBold every row between them was inked and "i" read as "l".
    const String letters[] = { "i", "j", String::fromUTF8 ("\xc3\xbc"), String::fromUTF8 ("\xc4\xb0") };   // i j ü İ

    for (int style = Regular; style <= Mono; ++style)
        for (float height : { 11.0f, 11.5f, 12.0f, 12.5f, 13.0f, 14.0f, 15.0f, 17.0f, 20.0f })
            for (const auto& letter : letters)
                EXPECT_TRUE (markStandsApart (rowInk (makeFont (height, style), letter)))
                    << letter << " at " << height << " px in style " << style;

    // The card names as JUCE draws plain Geist (above) and as our faces draw them (below),
    // eight times enlarged, beside the gallery.
    const auto names = String::fromUTF8 ("Hicaz  Huseyni  Karcigar  H\xc3\xbcseyni  \xc4\xb0nce");
    const auto plain = cardText (Font (plainGeist (SemiBold)).withHeight (14.0f), names, 240);
    const auto ours = cardText (makeFont (14.0f, SemiBold), names, 240);
    Image both (Image::RGB, 240, 60, true);
    {
        Graphics g (both);
        g.drawImageAt (plain, 0, 0);
        g.drawImageAt (ours, 0, 30);
    }
    const auto file = File (BRISQUALEN_GALLERY_PNG).getSiblingFile ("glyph-marks.png");
    file.deleteFile();
    FileOutputStream out (file);
    PNGImageFormat().writeImageToStream (both.rescaled (240 * 6, 60 * 6, Graphics::lowResamplingQuality), out);
}

TEST (GlyphMarks, EverythingElseDrawsExactlyAsTheFaceItself)
{
    for (int style = Regular; style <= Mono; ++style)
    {
        const auto plain = plainGeist (style);

        for (float height : { 12.0f, 14.0f })
        {
            SCOPED_TRACE (String (height) + " px, style " + String (style));
            const auto ours = makeFont (height, style), theirs = Font (plain).withHeight (height);

            // Letters without marks: not one pixel differs.
            EXPECT_TRUE (samePixels (cardText (ours, "Hcaz Karcgar"), cardText (theirs, "Hcaz Karcgar")));

            // The i keeps its stem and its width; only its dot rises, by a pixel at most.
            const auto mine = rowInk (ours, "i"), orig = rowInk (theirs, "i");
            const auto firstInked = [] (const std::vector<float>& ink)
            {
                return (int) (std::find_if (ink.begin(), ink.end(), [] (float v) { return v > 0.02f; }) - ink.begin());
            };
            EXPECT_GE (firstInked (mine), firstInked (orig) - 1);
            EXPECT_LE (firstInked (mine), firstInked (orig));
            const auto stemTop = (size_t) firstInked (orig) + 3;
            EXPECT_TRUE (std::equal (mine.begin() + (long) stemTop, mine.end(), orig.begin() + (long) stemTop));
            EXPECT_FLOAT_EQ (ours.getStringWidthFloat ("i"), theirs.getStringWidthFloat ("i"));
        }
    }
}
