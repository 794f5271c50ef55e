// The view's geometry without a window: the rectangles at the three reference sizes, the
// sweep over every size the window allows, and the hit tests at their edges.

#include "CardRow.h"
#include "ViewInput.h"
#include "ViewLayout.h"

#include <DremLookAndFeel.h>

#include <gtest/gtest.h>

#include <map>

namespace
{
using IR = juce::Rectangle<int>;
using FR = juce::Rectangle<float>;

// Half the font height per character: every width of the table below follows from it.
float halfHeightPerChar (const juce::String& text, float height, int style)
{
    // Runs for each text the layout measures, so a text measured in another style fails here even
    // if its rectangle comes out right.
    EXPECT_EQ (style, Medium) << text;
    // Being linear, it can be checked by hand: "Reset" at height 13 is 5 * 13 * 0.5 = 32.5, and
    // with 24 px of padding the button is 56 whole pixels wide.
    return (float) text.length() * height * 0.5f;
}

ViewLayout layoutAt (int w, int h, const juce::String& language = "en", const TextMeasure& m = halfHeightPerChar)
{
    return computeViewLayout (w, h, layoutTexts (language), m);
}

// Filled by position from the table below. Neighbouring fields share a type, so a field added or
// moved here without the same change in each row still compiles and compares the wrong rectangles.
struct SizeCase
{
    int w, h;
    IR footer, header, tabs, cardRow, karar, main, notePanel, kbHeader, kbArea;
    FR menu, pillEn, pillTr;
    IR load, exportScl, save, presetName;
    IR octDown, octUp, stepDown, stepUp, cents, reset, allOct, inputBox;
};

// At 500 px the note panel is 20 px short of its column: the read-out gives 12 of them and
// the two gaps 4 each, so every control keeps its height. Widths from the measure: tabs 110.5 + 20, 97.5 + 20, 65 + 20; Save preset and
// Export .scl 71 + 26, Load .scl 58 + 26; Reset 32 + 24; the MIDI-in label 42 + 24.
const SizeCase sizeCases[] = {
    { 760, 500,
      { 0, 450, 760, 50 }, { 20, 0, 720, 52 }, { 20, 52, 720, 96 }, { 20, 88, 720, 60 }, { 20, 158, 720, 34 },
      { 20, 200, 720, 238 }, { 517, 200, 223, 238 }, { 20, 200, 477, 32 }, { 26, 246, 465, 186 },
      { 714, 10, 32, 32 }, { 626, 14, 36, 24 }, { 662, 14, 36, 24 },
      { 466, 52, 84, 28 }, { 552, 52, 97, 28 }, { 651, 52, 97, 28 }, { 466, 52, 274, 28 },
      { 20, 202, 28, 28 }, { 144, 202, 28, 28 }, { 535, 322, 89, 32 }, { 632, 322, 90, 32 },
      { 535, 358, 145, 32 }, { 674, 394, 56, 28 }, { 535, 394, 123, 28 }, { 86, 461, 168, 28 } },
    { 820, 520,
      { 0, 470, 820, 50 }, { 20, 0, 780, 52 }, { 20, 52, 780, 96 }, { 20, 88, 780, 60 }, { 20, 158, 780, 34 },
      { 20, 200, 780, 258 }, { 557, 200, 243, 258 }, { 20, 200, 517, 32 }, { 26, 246, 505, 206 },
      { 774, 10, 32, 32 }, { 686, 14, 36, 24 }, { 722, 14, 36, 24 },
      { 526, 52, 84, 28 }, { 612, 52, 97, 28 }, { 711, 52, 97, 28 }, { 526, 52, 274, 28 },
      { 20, 202, 28, 28 }, { 144, 202, 28, 28 }, { 575, 334, 99, 32 }, { 682, 334, 100, 32 },
      { 575, 374, 165, 32 }, { 734, 414, 56, 28 }, { 575, 414, 143, 28 }, { 86, 481, 182, 28 } },
    { 1600, 1100,
      { 0, 1050, 1600, 50 }, { 20, 0, 1560, 52 }, { 20, 52, 1560, 96 }, { 20, 88, 1560, 60 }, { 20, 158, 1560, 34 },
      { 20, 200, 1560, 838 }, { 1280, 200, 300, 838 }, { 20, 200, 1240, 32 }, { 26, 246, 1228, 786 },
      { 1554, 10, 32, 32 }, { 1466, 14, 36, 24 }, { 1502, 14, 36, 24 },
      { 1306, 52, 84, 28 }, { 1392, 52, 97, 28 }, { 1491, 52, 97, 28 }, { 1306, 52, 274, 28 },
      { 20, 202, 28, 28 }, { 144, 202, 28, 28 }, { 1298, 334, 128, 32 }, { 1434, 334, 128, 32 },
      { 1298, 374, 222, 32 }, { 1514, 414, 56, 28 }, { 1298, 414, 200, 28 }, { 86, 1061, 230, 28 } },
};

TEST (Layout, RectanglesAtTheLimitsAndTheDefaultSize)
{
    for (const auto& c : sizeCases)
    {
        // The checks below do not print the size themselves; this adds it to each failure.
        SCOPED_TRACE (juce::String (c.w) + "x" + juce::String (c.h));
        const auto L = layoutAt (c.w, c.h);

        EXPECT_EQ (L.footerArea, c.footer);
        EXPECT_EQ (L.headerArea, c.header);
        EXPECT_EQ (L.tabsArea, c.tabs);
        EXPECT_EQ (L.cardRow, c.cardRow);
        EXPECT_EQ (L.kararRow, c.karar);
        EXPECT_EQ (L.mainArea, c.main);
        EXPECT_EQ (L.notePanel, c.notePanel);
        EXPECT_EQ (L.keyboardHeader, c.kbHeader);
        EXPECT_EQ (L.keyboardArea, c.kbArea);
        EXPECT_EQ (L.menuButtonRect, c.menu);
        EXPECT_EQ (L.langPillRects[0], c.pillEn);
        EXPECT_EQ (L.langPillRects[1], c.pillTr);
        // The tabs are anchored at the left and do not depend on the window size. Each starts 6 px
        // after the one before: 10 + 130.5 + 6 = 146.5, then 146.5 + 117.5 + 6 = 270.
        EXPECT_EQ (L.tabRects[0], FR (10.0f, 52.0f, 130.5f, 28.0f));
        EXPECT_EQ (L.tabRects[1], FR (146.5f, 52.0f, 117.5f, 28.0f));
        EXPECT_EQ (L.tabRects[2], FR (270.0f, 52.0f, 85.0f, 28.0f));
        EXPECT_EQ (L.loadSclBounds, c.load);
        EXPECT_EQ (L.exportSclBounds, c.exportScl);
        EXPECT_EQ (L.savePresetBounds, c.save);
        // The name field begins at the left edge of Load .scl and ends at the right edge of the
        // content, 526 + 274 = 800 in the 820 px view, so it lies over the three buttons.
        EXPECT_EQ (L.presetNameBounds, c.presetName);
        EXPECT_EQ (L.octaveDownBounds, c.octDown);
        EXPECT_EQ (L.octaveUpBounds, c.octUp);
        EXPECT_EQ (L.stepDownBounds, c.stepDown);
        EXPECT_EQ (L.stepUpBounds, c.stepUp);
        EXPECT_EQ (L.centsEditorBounds, c.cents);
        EXPECT_EQ (L.resetBounds, c.reset);
        EXPECT_EQ (L.allOctavesBounds, c.allOct);
        EXPECT_EQ (L.inputBoxBounds, c.inputBox);

        // The squares keep their size and place at all three sizes; the last one ends at 86 + 32 *
        // 11 + 28 = 466.
        for (int k = 0; k < 12; ++k)
            EXPECT_EQ (L.kararSquares[(size_t) k], IR (86 + 32 * k, 161, 28, 28)) << k;
    }
}

TEST (Layout, PanelInputBoxAndTonicSquareSizesFollowTheWidth)
{
    struct Case { int w, panel, input; };

    // Both widths follow the view only between limits. The panel is 220 px at 700, 749 and 750 and
    // 300 px at 1200 and 1600; the input box goes from 160 to 230 px over the same range.
    for (const auto& c : { Case { 820, 243, 182 }, Case { 749, 220, 166 }, Case { 1600, 300, 230 },
                           Case { 700, 220, 160 }, Case { 750, 220, 166 }, Case { 1200, 300, 230 } })
    {
        const auto L = layoutAt (c.w, 600);
        EXPECT_EQ (L.notePanel.getWidth(), c.panel) << c.w;
        EXPECT_EQ (L.inputBoxBounds.getWidth(), c.input) << c.w;
    }

    // A 400 px tonic row (a 440 px view): squares of 23 px on a 27 px pitch.
    const auto narrow = layoutAt (440, 600);
    // The numbers below hold only for this row width. Squares of 28 px would end at 466, past the
    // row's right edge at 420; with 23 px the last one ends at 86 + 27 * 11 + 23 = 406.
    ASSERT_EQ (narrow.kararRow.getWidth(), 400);
    EXPECT_EQ (narrow.kararSquares[0], IR (86, 164, 23, 23));
    EXPECT_EQ (narrow.kararSquares[1].getX(), 113);
}

TEST (Layout, EveryControlKeepsItsHeightAtEverySupportedSize)
{
    // Pointers to members let one loop check all the controls and name the failing one. A new
    // control of fixed height needs only a new entry in the list.
    struct Control { const char* name; juce::Rectangle<int> ViewLayout::* bounds; int height; };
    const Control controls[] = {
        { "Load .scl", &ViewLayout::loadSclBounds, 28 },       { "Export .scl", &ViewLayout::exportSclBounds, 28 },
        { "Save preset", &ViewLayout::savePresetBounds, 28 },  { "preset name", &ViewLayout::presetNameBounds, 28 },
        { "octave down", &ViewLayout::octaveDownBounds, 28 },  { "octave up", &ViewLayout::octaveUpBounds, 28 },
        { "step down", &ViewLayout::stepDownBounds, 32 },      { "step up", &ViewLayout::stepUpBounds, 32 },
        { "cents editor", &ViewLayout::centsEditorBounds, 32 }, { "Reset", &ViewLayout::resetBounds, 28 },
        { "All octaves", &ViewLayout::allOctavesBounds, 28 },  { "input box", &ViewLayout::inputBoxBounds, 28 },
    };

    // Every height of the short end (where the note panel runs out of room), then coarser.
    std::vector<int> heights;
    // Single pixels matter here: up to 520 px the panel is short of room and the read-out and gaps
    // shrink step by step, so a rounding slip could show at one height alone.
    for (int h = 500; h <= 530; ++h)
        heights.push_back (h);
    for (int h = 540; h <= 1100; h += 40)
        heights.push_back (h);

    for (int w : { 760, 761, 820, 1000, 1333, 1600 })
        for (int h : heights)
        {
            const auto L = layoutAt (w, h);

            for (const auto& c : controls)
                EXPECT_EQ ((L.*c.bounds).getHeight(), c.height) << c.name << " at " << w << "x" << h;

            // The read-out above the step buttons keeps the room its scale is painted in.
            EXPECT_GE (L.noteReadout.getHeight(), 106) << w << "x" << h;
            // At 500 px the limits are met exactly: the step buttons end at 354 and the editor
            // starts at 358, it ends at 390 and Reset starts at 394. From 520 px on the gaps are
            // 8.
            EXPECT_GE (L.centsEditorBounds.getY() - L.stepDownBounds.getBottom(), 4) << w << "x" << h;
            EXPECT_GE (L.resetBounds.getY() - L.centsEditorBounds.getBottom(), 4) << w << "x" << h;
            // The bottom margin of 16 px is also met exactly at 500 px: 394 + 28 = 422 = 438 - 16.
            EXPECT_LE (L.allOctavesBounds.getBottom(), L.notePanel.getBottom() - 16) << w << "x" << h;
        }
}

TEST (Layout, NothingGoesNegativeInATinyView)
{
    // Only the signs of the sizes are checked, since at these sizes the parts cannot fit side by
    // side. The negative width stands for a caller that subtracts margins from too small a view.
    for (auto [w, h] : { std::pair { 0, 0 }, { 10, 10 }, { 100, 60 }, { -5, 30 } })
    {
        const auto L = layoutAt (w, h);

        for (const auto& r : { L.footerArea, L.headerArea, L.tabsArea, L.cardRow, L.kararRow, L.mainArea,
                               L.notePanel, L.keyboardHeader, L.keyboardArea, L.stepDownBounds, L.stepUpBounds,
                               L.centsEditorBounds, L.resetBounds, L.allOctavesBounds, L.presetNameBounds })
        {
            EXPECT_GE (r.getWidth(), 0) << w << "x" << h;
            EXPECT_GE (r.getHeight(), 0) << w << "x" << h;
        }
    }

    // A JUCE image needs at least one pixel each way, so an empty view gets a background of 1 x 1.
    EXPECT_EQ (renderViewBackground (0, 0).getBounds(), IR (0, 0, 1, 1));
}

//==============================================================================
// Every size the window allows: siblings never overlap, and everything lies inside.
class LayoutSweep : public ::testing::Test
{
protected:
    // The real font measure needs JUCE running. It is started once for the suite, not per test,
    // and shut down in the teardown, so it does not live on until static destruction.
    static void SetUpTestSuite()    { juceInit = std::make_unique<juce::ScopedJuceInitialiser_GUI>(); }
    static void TearDownTestSuite() { juceInit.reset(); }

    // Compares rectangles only within their group. Overlap between groups is intended: the card
    // row lies inside the tabs area, the step buttons inside the note panel and the black keys
    // over the white ones.
    static void check (const ViewLayout& L, int w, int h)
    {
        const auto window = FR (0.0f, 0.0f, (float) w, (float) h);
        // The keys are compared as pointers, not as text, so fill a group from one place in the
        // code; the same name written twice need not be the same key.
        std::map<const char*, std::vector<FR>> groups;
        auto f = [] (IR r) { return r.toFloat(); };

        // The main area is left out because it encloses the keyboard and the note panel and would
        // overlap both.
        groups["bands"] = { f (L.headerArea), f (L.tabsArea), f (L.kararRow), f (L.keyboardHeader),
                            f (L.keyboardArea), f (L.notePanel), f (L.footerArea) };
        groups["header"] = { L.menuButtonRect, L.langPillRects[0], L.langPillRects[1] };
        groups["tabs"] = { L.tabRects[0], L.tabRects[1], L.tabRects[2], f (L.loadSclBounds),
                           f (L.exportSclBounds), f (L.savePresetBounds), f (L.cardRow) };
        groups["keyboardHeader"] = { f (L.octaveDownBounds), f (L.octaveUpBounds) };
        groups["notePanel"] = { f (L.noteReadout), f (L.stepDownBounds), f (L.stepUpBounds),
                                f (L.centsEditorBounds), f (L.resetBounds), f (L.allOctavesBounds) };
        groups["footer"] = { f (L.footerLabel), f (L.inputBoxBounds) };
        for (const auto& r : L.kararSquares)
            groups["karar"].push_back (f (r));
        // White and black keys form separate groups, because a black key covers parts of its two
        // white neighbours.
        for (int pc : { 0, 2, 4, 5, 7, 9, 11 })
            groups["whiteKeys"].push_back (keyRect (L, pc));
        for (int pc : { 1, 3, 6, 8, 10 })
            groups["blackKeys"].push_back (keyRect (L, pc));

        for (const auto& [name, rects] : groups)
            for (size_t i = 0; i < rects.size(); ++i)
            {
                // An empty rectangle intersects nothing, so without this check a control squeezed
                // to zero width would pass the overlap test below.
                EXPECT_FALSE (rects[i].isEmpty()) << name << " " << i << " at " << w << "x" << h;
                EXPECT_TRUE (window.contains (rects[i])) << name << " " << i << " at " << w << "x" << h
                                                          << ": " << rects[i].toString();

                // Shared edges are not an overlap: the language pills meet at x = 722 in the 820
                // px view and still pass. Starting j at i + 1 visits each pair once.
                for (size_t j = i + 1; j < rects.size(); ++j)
                    EXPECT_FALSE (rects[i].intersects (rects[j]))
                        << name << " " << i << " and " << j << " at " << w << "x" << h;
            }

        // Checked apart from the "tabs" group, since the name field overlaps the three buttons
        // there.
        EXPECT_TRUE (window.contains (f (L.presetNameBounds)));
    }

    inline static std::unique_ptr<juce::ScopedJuceInitialiser_GUI> juceInit;
};

TEST_F (LayoutSweep, SiblingsNeverOverlapAndAllLieInsideWithTheFakeMeasure)
{
    for (int w = 760; w <= 1600; w += 20)
        for (int h = 500; h <= 1100; h += 50)
            check (layoutAt (w, h), w, h);

    check (layoutAt (1600, 1100), 1600, 1100);
}

TEST_F (LayoutSweep, SiblingsNeverOverlapAndAllLieInsideWithTheRealFontsInBothLanguages)
{
    DremLookAndFeel lookAndFeel;   // holds the typefaces for the whole sweep

    // Text widths differ between the languages and move the tabs and the right-hand buttons
    // towards each other, so a pair that fits in one language may collide in the other.
    for (const char* language : { "en", "tr" })
        for (int w = 760; w <= 1600; w += 60)
            for (int h : { 500, 777, 1100 })
                check (layoutAt (w, h, language, glyphTextWidth), w, h);
}

TEST_F (LayoutSweep, TheRealMeasureCountsWhitespaceAndGrowsWithTheText)
{
    DremLookAndFeel lookAndFeel;
    // The limits are wide on purpose of the check: they catch a width of 0 or a wrong unit without
    // tying the test to exact glyph widths.
    const float word = glyphTextWidth ("Reset", 13.0f, Medium);
    EXPECT_GT (word, 20.0f);
    EXPECT_LT (word, 60.0f);
    EXPECT_GT (glyphTextWidth ("Reset ", 13.0f, Medium), word);
    // Twice the height should give about twice the width; the factor 1.8 leaves room for rounding
    // in the glyph widths.
    EXPECT_GT (glyphTextWidth ("Reset", 26.0f, Medium), 1.8f * word);
}

//==============================================================================
TEST (KeyboardHitTest, EdgesOfWhiteAndBlackKeys)
{
    const auto L = layoutAt (820, 520);   // keys in (26, 246, 505, 206)
    // A slot is about 72.14 px wide. C# is centred on the border between C and D at 98.14 and
    // reaches from 77.22 to 119.06, down to y = 369.6. The height 400 is therefore below the black
    // keys, where only white keys can be hit.
    const float slot = 505.0f / 7.0f;
    const float blackBottom = 246.0f + 0.6f * 206.0f;
    const float cSharpLeft = 26.0f + slot - 0.29f * slot, cSharpRight = cSharpLeft + 0.58f * slot;
    const float below = 400.0f;

    struct Case { float x, y; int note; const char* what; };
    const Case cases[] = {
        { 26.0f, 246.0f, 60, "top-left corner of the keyboard" },
        { 25.9f, 300.0f, -1, "left of the keyboard" },
        { 26.0f + 505.0f, 300.0f, -1, "right edge is outside" },
        { 100.0f, 246.0f + 206.0f, -1, "bottom edge is outside" },
        { 26.0f + slot, below, 62, "right edge of C's slot belongs to D" },
        { 26.0f + slot - 0.01f, below, 60, "just inside C's slot" },
        { 26.0f + slot - 1.0f, below, 60, "the gap right of C is C's" },
        { 26.0f + slot + 1.0f, below, 62, "the gap left of D is D's" },
        { cSharpLeft, 300.0f, 61, "left edge of C#" },
        { cSharpLeft - 0.01f, 300.0f, 60, "just left of C#" },
        { cSharpRight - 0.01f, 300.0f, 61, "just inside C#'s right edge" },
        { cSharpRight, 300.0f, 62, "C#'s right edge belongs to D" },
        { 26.0f + slot, blackBottom, 62, "below C#'s bottom edge" },
        { 26.0f + 4.0f * slot, 300.0f, 66, "F# between F and G" },
        { 26.0f + 3.0f * slot - 0.5f, 300.0f, 64, "no black key between E and F" },
        { 26.0f + 7.0f * slot - 0.5f, below, 71, "right end is B" },
    };

    // Octave 4 starts at note 60. Left and top edges belong to a key and right and bottom edges do
    // not, so a point on a border has exactly one owner; black keys win where they cover white
    // ones.
    for (const auto& c : cases)
        EXPECT_EQ (keyAtPoint (L, { c.x, c.y }, 4), c.note) << c.what;
}

TEST (KeyboardHitTest, KeyRectanglesAndOctaves)
{
    const auto L = layoutAt (820, 520);
    const float slot = 505.0f / 7.0f;

    // The painted white key is 2 px narrower than its slot on each side. The hit test uses the
    // full slot, which is why a point in the gap still finds a key.
    EXPECT_EQ (keyRect (L, 0), FR (28.0f, 246.0f, slot - 4.0f, 206.0f));
    EXPECT_EQ (keyRect (L, 11), FR (26.0f + 6.0f * slot + 2.0f, 246.0f, slot - 4.0f, 206.0f));
    EXPECT_EQ (keyRect (L, 10), FR (26.0f + 6.0f * slot - 0.29f * slot, 246.0f, 0.58f * slot, 0.6f * 206.0f));

    const juce::Point<float> onB (26.0f + 6.5f * slot, 400.0f), onC (30.0f, 400.0f);
    // A note is 12 * (octave + 1) plus the key's place in the octave, so octave -1 begins at note
    // 0.
    EXPECT_EQ (keyAtPoint (L, onC, -1), 0);
    EXPECT_EQ (keyAtPoint (L, onB, -1), 11);
    // The highest octave the view shows is 8: its keys are notes 108..119, all of them playable.
    EXPECT_EQ (keyAtPoint (L, onC, 8), 108);
    EXPECT_EQ (keyAtPoint (L, onB, 8), 119);
    // Past it the formula would leave the MIDI range; such notes are none.
    EXPECT_EQ (keyAtPoint (L, onC, 9), 120);
    // The range is checked per note, not per octave: C gives 12 * 10 + 0 = 120 and counts, B gives
    // 131, above 127, and does not.
    EXPECT_EQ (keyAtPoint (L, onB, 9), -1);
}

// Points are cut to whole pixels before the comparison, unlike on the keyboard. Square 0 owns the
// pixels 86 to 113 and square 1 starts at 118, which leaves 114 to 117 to nobody.
TEST (KararHitTest, WholePixelSquares)
{
    const auto L = layoutAt (820, 520);   // squares (86 + 32 k, 161, 28, 28)

    EXPECT_EQ (kararSquareAt (L, { 86.0f, 161.0f }), 0);
    EXPECT_EQ (kararSquareAt (L, { 113.9f, 188.9f }), 0) << "truncated to (113, 188)";
    EXPECT_EQ (kararSquareAt (L, { 114.0f, 170.0f }), -1) << "the gap";
    EXPECT_EQ (kararSquareAt (L, { 85.9f, 170.0f }), -1);
    EXPECT_EQ (kararSquareAt (L, { 118.0f, 170.0f }), 1);
    // The x here is 465.5, cut to 465, the last pixel of square 11.
    EXPECT_EQ (kararSquareAt (L, { 86.0f + 11 * 32 + 27.5f, 170.0f }), 11);
    EXPECT_EQ (kararSquareAt (L, { 100.0f, 189.0f }), -1);
}

//==============================================================================
TEST (CardRow, ItemsPerTab)
{
    // The first argument is the tab and the last the number of presets. The makam index runs on
    // across the first two tabs: 0 to 14 in one, 15 to 24 in the other.
    TuningSource source;
    const auto turkish = cardItems (0, source, 3);
    const auto arabic = cardItems (1, source, 3);
    ASSERT_EQ (turkish.size(), 15u);
    ASSERT_EQ (arabic.size(), 10u);
    EXPECT_EQ (turkish.front(), (CardItem { CardItem::makam, 0 }));
    EXPECT_EQ (turkish.back(), (CardItem { CardItem::makam, 14 }));
    EXPECT_EQ (arabic.front(), (CardItem { CardItem::makam, 15 }));

    EXPECT_EQ (cardItems (2, source, 3), (std::vector<CardItem> { { 2, 0 }, { 2, 1 }, { 2, 2 } }));

    // The Scala card stays while a scale is loaded, whatever the source is now.
    source.sclDegrees = { 100.0, 1200.0 };
    // The leading 1 is the Scala card and the 2 a preset card. The Scala card comes first, so it
    // moves the presets one place to the right.
    EXPECT_EQ (cardItems (2, source, 1), (std::vector<CardItem> { { 1, 0 }, { 2, 0 } }));
}

TEST (CardRow, SelectedCardMatchesTheSource)
{
    // The first entry keeps its default, empty file and so plays the part of Empty.
    std::vector<PresetEntry> presets (3);
    presets[1].file = juce::File ("/tmp/a.json");
    presets[2].file = juce::File ("/tmp/b.json");

    TuningSource source;
    source.makamIndex = 15;
    // The result is a position in the row, not a makam index: makam 15 is the first card of its
    // tab, 0, and is not in the other tab at all, -1.
    EXPECT_EQ (selectedCardIndex (cardItems (1, source, 3), source, presets), 0);
    EXPECT_EQ (selectedCardIndex (cardItems (0, source, 3), source, presets), -1);

    source.kind = TuningSource::Kind::preset;
    source.presetFile = presets[2].file;
    EXPECT_EQ (selectedCardIndex (cardItems (2, source, 3), source, presets), 2);
    source.presetFile = juce::File();   // a preset without a file counts as Empty
    EXPECT_EQ (selectedCardIndex (cardItems (2, source, 3), source, presets), 0);

    source.kind = TuningSource::Kind::scala;
    source.sclDegrees = { 1200.0 };
    // Loading degrees has put the Scala card at position 0, where the Empty preset was before.
    EXPECT_EQ (selectedCardIndex (cardItems (2, source, 3), source, presets), 0);
    EXPECT_EQ (selectedCardIndex (cardItems (0, source, 3), source, presets), -1);
}

TEST (CardRow, HitTestAtCardEdgesGapsArrowsAndCross)
{
    // Cards are 136 px wide on a 144 px pitch, so card 0 covers 20 to 156 and card 1 starts at
    // 164. Card 5 would reach from 740 to 876, but the row ends at 800 and cuts it there.
    const CardRowGeometry row { IR (20, 88, 780, 60), 0.0f, 15 };
    PaintedRects painted;

    struct Case { float x, y; int card; };
    for (const auto& c : { Case { 20.0f, 88.0f, 0 }, Case { 155.9f, 100.0f, 0 }, Case { 156.0f, 100.0f, -1 },
                           Case { 163.9f, 100.0f, -1 }, Case { 164.0f, 100.0f, 1 }, Case { 19.9f, 100.0f, -1 },
                           Case { 100.0f, 147.9f, 0 }, Case { 100.0f, 148.0f, -1 }, Case { 100.0f, 87.9f, -1 },
                           Case { 799.9f, 100.0f, 5 }, Case { 800.0f, 100.0f, -1 } })
        EXPECT_EQ (row.cardAtPoint ({ c.x, c.y }, painted), c.card) << c.x << "," << c.y;

    EXPECT_EQ (row.cardRect (1), FR (164.0f, 88.0f, 136.0f, 60.0f));
    // The cross is centred 15 px left of the card's right edge and 15 px below its top.
    EXPECT_EQ (row.deleteCrossRect (0), FR (131.0f, 93.0f, 20.0f, 20.0f));
    EXPECT_EQ (row.deleteCrossRect (0).getCentre(), juce::Point<float> (156.0f - 15.0f, 88.0f + 15.0f));

    // Scrolled: the row clips the cards, and an arrow hides what lies under it.
    const CardRowGeometry scrolled { IR (20, 88, 780, 60), 50.0f, 15 };
    // With a scroll of 50 card 0 covers -30 to 106, so x = 19 lies on the card but left of the
    // row, and card 1 starts at 164 - 50 = 114.
    EXPECT_EQ (scrolled.cardAtPoint ({ 19.0f, 100.0f }, painted), -1);
    EXPECT_EQ (scrolled.cardAtPoint ({ 20.0f, 100.0f }, painted), 0);
    EXPECT_EQ (scrolled.cardAtPoint ({ 114.0f, 100.0f }, painted), 1);
    // The arrow covers x from 10 up to but not including 38. Under it the card is not hit at 30,
    // and at 38 it is again.
    painted.scrollLeftRect = { 10.0f, 104.0f, 28.0f, 28.0f };
    EXPECT_EQ (scrolled.cardAtPoint ({ 30.0f, 110.0f }, painted), -1);
    EXPECT_EQ (scrolled.cardAtPoint ({ 38.0f, 110.0f }, painted), 0);

    const CardRowGeometry empty { IR (20, 88, 780, 60), 0.0f, 0 };
    EXPECT_EQ (empty.cardAtPoint ({ 30.0f, 100.0f }, {}), -1);
}

TEST (CardRow, ScrollLimitsArrowsWheelAndKeepingTheSelectionVisible)
{
    const CardRowGeometry row { IR (20, 88, 780, 60), 0.0f, 15 };
    // Fifteen cards take 15 * 144 - 8 = 2152 px, less the 780 px of the row. Five cards take 712
    // px and fit, so there is nothing to scroll.
    EXPECT_FLOAT_EQ (row.maxScroll(), 1372.0f);
    EXPECT_FLOAT_EQ ((CardRowGeometry { IR (20, 88, 780, 60), 0.0f, 5 }).maxScroll(), 0.0f);
    // An arrow moves by the row width less one card, 780 - 136, so one card's width of the old
    // view stays in sight. The step never falls below one card: 200 - 136 would be only 64.
    EXPECT_FLOAT_EQ (arrowScrollStep (780), 644.0f);
    EXPECT_FLOAT_EQ (arrowScrollStep (200), 136.0f);

    // A full wheel unit is 320 px: 500 - 0.5 * 320 = 340. The next two land at -60 and 1460 and
    // are held to the limits.
    EXPECT_FLOAT_EQ (wheelScrollTarget (500.0f, 0.0f, 0.5f, 1372.0f), 340.0f) << "wheel down goes to the start";
    EXPECT_FLOAT_EQ (wheelScrollTarget (100.0f, 0.0f, 0.5f, 1372.0f), 0.0f);
    EXPECT_FLOAT_EQ (wheelScrollTarget (1300.0f, 0.0f, -0.5f, 1372.0f), 1372.0f);
    EXPECT_FLOAT_EQ (wheelScrollTarget (0.0f, -0.3f, 0.1f, 1372.0f), 96.0f) << "the larger axis counts";

    // Card 10 covers 1440 to 1576. Its right edge is brought into the row with 30 px to spare, a
    // scroll of 826.
    EXPECT_FLOAT_EQ (scrollToShowCard (0.0f, 10, 780, 1372.0f), 1440.0f + 136.0f - 780.0f + 30.0f);
    EXPECT_FLOAT_EQ (scrollToShowCard (500.0f, 0, 780, 1372.0f), 0.0f);
    // A scroll of 1000 shows 1000 to 1780, which holds the whole card, so nothing moves.
    EXPECT_FLOAT_EQ (scrollToShowCard (1000.0f, 10, 780, 1372.0f), 1000.0f) << "already visible";
    EXPECT_FLOAT_EQ (scrollToShowCard (2000.0f, -1, 780, 1372.0f), 1372.0f) << "clamped only";
}

//==============================================================================
TEST (ClickOrder, FirstMatchingAreaWins)
{
    const auto L = layoutAt (820, 520);
    PaintedRects painted;
    // The segments and the arrow are known only from painting, so the test sets them by hand; the
    // other areas come from the layout.
    painted.modeSegmentRects = { FR (400, 480, 60, 28), FR (460, 480, 60, 28), FR (520, 480, 60, 28) };
    painted.scrollRightRect = { 772, 104, 28, 28 };
    const CardRowGeometry row { L.cardRow, 0.0f, 15 };

    struct Case { float x, y; ClickTarget expected; };
    const Case cases[] = {
        { 774, 10, { ClickTarget::menuButton } },
        { 805.9f, 41.9f, { ClickTarget::menuButton } },
        { 686, 14, { ClickTarget::langPill, 0 } },
        { 722, 14, { ClickTarget::langPill, 1 } },
        { 460, 480, { ClickTarget::modeSegment, 1 } },
        { 10, 52, { ClickTarget::tab, 0 } },
        { 146.5f, 60, { ClickTarget::tab, 1 } },
        { 144, 60, { } },
        { 780, 110, { ClickTarget::scrollRight } },
        { 135, 95, { ClickTarget::card, 0, true } },
        { 60, 120, { ClickTarget::card, 0, false } },
        { 160, 120, { } },
        { 90, 165, { ClickTarget::karar, 0 } },
        { 30, 400, { ClickTarget::key, 60 } },
        { 600, 250, { } },
    };

    // Kind, index and cross are compared for misses too, so the default ClickTarget has to be what
    // a miss returns. The point (144, 60) falls between two tabs, (160, 120) between two cards.
    for (const auto& c : cases)
    {
        const auto hit = clickTarget (L, painted, row, 4, { c.x, c.y });
        EXPECT_EQ (hit.kind, c.expected.kind) << c.x << "," << c.y;
        EXPECT_EQ (hit.index, c.expected.index) << c.x << "," << c.y;
        EXPECT_EQ (hit.inDeleteCross, c.expected.inDeleteCross) << c.x << "," << c.y;
    }

    // Before the first paint no segment or arrow exists, so nothing is hit there.
    EXPECT_EQ (clickTarget (L, {}, row, 4, { 460, 480 }).kind, ClickTarget::none);
    // The same point hit the arrow above. The arrow lies over card 5, so it must be asked before
    // the cards.
    EXPECT_EQ (clickTarget (L, {}, row, 4, { 780, 110 }).kind, ClickTarget::card);
}

TEST (ClickOrder, TipsAndTheHandCursor)
{
    const auto L = layoutAt (820, 520);
    PaintedRects painted;
    painted.mtsBadgeRect = { 600, 480, 80, 28 };
    painted.modeSegmentRects = { FR (400, 480, 60, 28), FR (460, 480, 60, 28), FR (520, 480, 60, 28) };
    painted.portStatusRect = { 700, 485, 90, 20 };
    const CardRowGeometry row { L.cardRow, 0.0f, 15 };

    EXPECT_EQ (tipTarget (L, painted, row, false, { 610, 490 }).kind, TipTarget::mtsBadge);
    EXPECT_EQ (tipTarget (L, painted, row, false, { 530, 490 }).index, 2);
    EXPECT_EQ (tipTarget (L, painted, row, false, { 730, 20 }).kind, TipTarget::langPill);
    EXPECT_EQ (tipTarget (L, painted, row, false, { 780, 20 }).kind, TipTarget::menuButton);
    // The two calls differ only in the fourth argument: the port status has a tip only when it is
    // true, although its rectangle is set in both.
    EXPECT_EQ (tipTarget (L, painted, row, false, { 750, 490 }).kind, TipTarget::none);
    EXPECT_EQ (tipTarget (L, painted, row, true, { 750, 490 }).kind, TipTarget::portStatus);
    EXPECT_TRUE (tipTarget (L, painted, row, true, { 140, 100 }).inDeleteCross);
    EXPECT_EQ (tipTarget (L, painted, row, true, { 90, 165 }).kind, TipTarget::none) << "tonic squares have no tip";

    // The fifth argument tells that the source is a Scala scale. It takes the hand cursor from the
    // tonic squares only; keys and mode segments keep theirs.
    EXPECT_TRUE (showsHandCursor (L, painted, row, 4, false, { 90, 165 }));
    EXPECT_FALSE (showsHandCursor (L, painted, row, 4, true, { 90, 165 })) << "a Scala source ignores the tonic";
    EXPECT_TRUE (showsHandCursor (L, painted, row, 4, true, { 30, 400 }));
    EXPECT_TRUE (showsHandCursor (L, painted, row, 4, true, { 465, 490 }));
    EXPECT_FALSE (showsHandCursor (L, painted, row, 4, false, { 160, 120 })) << "between cards";
    EXPECT_FALSE (showsHandCursor (L, painted, row, 4, false, { 300, 20 })) << "the header's title";
}

TEST (Keys, OnlyPlainArrowAndPageKeysCount)
{
    using K = juce::KeyPress;
    const juce::ModifierKeys none, shift (juce::ModifierKeys::shiftModifier),
        ctrl (juce::ModifierKeys::ctrlModifier), alt (juce::ModifierKeys::altModifier);

    // A single modifier is enough to turn a known key into none, so the expected value depends on
    // code and modifiers together.
    struct Case { int code; juce::ModifierKeys mods; ViewKey expected; };
    const Case cases[] = {
        { K::leftKey, none, ViewKey::left },       { K::rightKey, none, ViewKey::right },
        { K::upKey, none, ViewKey::up },           { K::downKey, none, ViewKey::down },
        { K::pageUpKey, none, ViewKey::pageUp },   { K::pageDownKey, none, ViewKey::pageDown },
        { K::leftKey, shift, ViewKey::none },      { K::upKey, ctrl, ViewKey::none },
        { K::pageUpKey, alt, ViewKey::none },      { K::homeKey, none, ViewKey::none },
        { 'a', none, ViewKey::none },              { K::returnKey, none, ViewKey::none },
    };

    // The last argument of the key press is its text character. It is 0 throughout, so the result
    // cannot come from the typed character.
    for (const auto& c : cases)
        EXPECT_EQ (viewKeyFor (K (c.code, c.mods, 0)), c.expected) << c.code;
}
}
