// Offscreen pictures of the editor, written to the build's pictures folder to look at.
#include "EditorFixture.h"
#include "MtsStandIn.h"

using namespace edtest;

namespace
{
// One picture to take. The name serves both as the PNG's file name and, after pictureName, as the
// test's name; the flags choose the language and which state the processor and editor are put in
// first.
struct Picture
{
    const char* name;
    bool turkish, synth, master, list;
};

// GoogleTest accepts only letters, digits and underscores in a parameter name, so the hyphens of
// the file name are replaced.
std::string pictureName (const ::testing::TestParamInfo<Picture>& i)
{
    return juce::String (i.param.name).replace ("-", "_").toStdString();
}

class EditorPicture : public ::testing::TestWithParam<Picture> {};

TEST_P (EditorPicture, PaintsCardsHeaderAndKeys)
{
    const auto& c = GetParam();
    // Declared before the processor, so it is destroyed after it and stays in place for the
    // processor's whole life.
    MtsStandIn standIn;
    auto p = makeProcessor();
    p->turkish = c.turkish;
    p->setTonic (2);
    if (c.synth)
    {
        ASSERT_TRUE (loadAndWait (*p));
    }
    if (c.master)
    {
        p->setMtsMaster (true);
        ASSERT_TRUE (p->mtsMaster);
        if (c.synth)
        {
            // The mode flag changes at once, but the swap to a single copy finishes later on the
            // message loop. Without the wait the picture could catch the old copies or an earlier
            // status.
            ASSERT_TRUE (pumpUntil ([&] { return numCopies (*p) == 1 && p->status.contains ("MTS-ESP"); }));
        }
    }

    DremHostEditor editor (*p);
    editor.showPluginList (c.list);
    settle();
    // At scale 1 an image pixel equals a layout coordinate, which the fixed points below depend
    // on.
    const auto image = editor.createComponentSnapshot (editor.getLocalBounds(), true, 1.0f);
    savePicture (image, c.name);

    ASSERT_EQ (image.getWidth(), 680);
    // Four pixels in from the left and below the lowest card, which ends at y 470.
    EXPECT_EQ (image.getPixelAt (4, 474), palette::bg);
    // The card covers x 24 to 656 and y 64 to 148, so this point is near its bottom left corner,
    // clear of the buttons.
    EXPECT_EQ (image.getPixelAt (32, 143), palette::card) << "inside the synth card";
    // Thin antialiased shapes may have few pixels of the pure colour, so one pixel within 15
    // levels per channel is enough.
    EXPECT_LT (nearestTo (image, { 19, 15, 34, 34 }, palette::accent), 16) << "the logo's gold needle";
    EXPECT_LT (nearestTo (image, { 60, 0, 200, 34 }, palette::text), 16) << "the plug-in's name";

    if (c.list)
    {
        // With the three cards shown, y 386 falls in the gap between 382 and 392. The list's
        // single card runs from 64 to 470 and covers it.
        EXPECT_EQ (image.getPixelAt (300, 386), palette::card) << "one card where the three were";
        // The checks that follow sample the cards and keys, which are hidden behind the list.
        return;
    }

    EXPECT_EQ (image.getPixelAt (300, 153), palette::bg) << "the gap between synth and tuning card";
    // 596 * 3 / 14 is one and a half of seven key widths, 127 after integer division, which puts x
    // at 169. The keys start at y 240, so this is 80 px down.
    EXPECT_LT (distance (image.getPixelAt (42 + 596 * 3 / 14, 320), palette::keyWhite), 40) << "the E key";

    // Some cases leave the status empty, and then there is no text to find.
    if (p->status.isNotEmpty())
    {
        EXPECT_LT (nearestTo (image, { 264, 0, 284, 64 }, palette::muted), 16) << "the status line";
    }
}

INSTANTIATE_TEST_SUITE_P (Editor, EditorPicture,
    ::testing::Values (Picture { "editor-en-no-synth", false, false, false, false },
                       Picture { "editor-tr-no-synth", true, false, false, false },
                       Picture { "editor-en-synth", false, true, false, false },
                       Picture { "editor-tr-synth", true, true, false, false },
                       Picture { "editor-en-master", false, true, true, false },
                       Picture { "editor-tr-master", true, true, true, false },
                       Picture { "editor-en-list", false, false, false, true },
                       Picture { "editor-tr-list", true, false, false, true }),
    pictureName);

/** The pixel of area that stands out most from the card: a stem of text or the arrow. */
juce::Colour inkiest (const juce::Image& image, juce::Rectangle<int> area)
{
    juce::Colour best = palette::card;
    // Starting below zero lets the first pixel win even if it equals the card. An area outside the
    // image leaves the card colour as the result, and among equal distances the first in reading
    // order is kept.
    int bestDistance = -1;
    area = area.getIntersection (image.getBounds());
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (const auto d = distance (image.getPixelAt (x, y), palette::card); d > bestDistance)
            {
                bestDistance = d;
                best = image.getPixelAt (x, y);
            }
    return best;
}

/** What a control draws on the card: its outline (top edge, middle), its text and, for a
    combo box, its arrow.
*/
struct Look
{
    juce::Colour outline, text, arrow;
};

// The bounds are relative to the control's parent while the image shows the editor, so the control
// must be a direct child of the editor for the two to agree.
Look lookOf (const juce::Image& image, const juce::Component& c)
{
    const auto b = c.getBounds();
    const bool box = dynamic_cast<const juce::ComboBox*> (&c) != nullptr;
    // The text area leaves 10 px on the left and 22 px on the right, where the arrow is. For a box
    // at x 42 and 76 wide, the text is searched from 52 to 96 and the arrow from 96 to 108, so
    // neither can be mistaken for the other.
    const auto textArea = box ? juce::Rectangle<int> (b.getX() + 10, b.getY() + 2, b.getWidth() - 32, b.getHeight() - 4)
                              : b.reduced (8, 2);
    return { image.getPixelAt (b.getCentreX(), b.getY()), inkiest (image, textArea),
             box ? inkiest (image, { b.getRight() - 22, b.getCentreY() - 4, 12, 8 }) : juce::Colour() };
}

// Settles first, since a change still waiting in the message queue would otherwise be missing from
// the picture.
juce::Image snapshot (DremHostEditor& editor)
{
    settle();
    return editor.createComponentSnapshot (editor.getLocalBounds(), true, 1.0f);
}

TEST (EditorPicture, DisabledBoxesLookLikeTheDisabledButtonsBesideThem)
{
    MtsStandIn standIn;
    auto perVoice = makeProcessor();
    auto master = makeProcessor();
    ASSERT_TRUE (loadAndWait (*perVoice));
    ASSERT_TRUE (loadAndWait (*master));
    master->setMtsMaster (true);
    ASSERT_TRUE (pumpUntil ([&] { return numCopies (*master) == 1 && master->status.contains ("MTS-ESP"); }));

    DremHostEditor enabled (*perVoice), disabled (*master);
    const auto on = snapshot (enabled), off = snapshot (disabled);
    // Confirms that the controls really are disabled before their colours are taken as the
    // disabled look.
    ASSERT_FALSE (disabled.voicesBox.isEnabled());
    ASSERT_FALSE (disabled.calibrateButton.isEnabled());

    // Side by side, enabled on the left, for a person to look at.
    juce::Image both (juce::Image::ARGB, 680 * 2 + 8, 480, true);
    {
        // The inner block ends the Graphics before the image is saved.
        juce::Graphics g (both);
        g.fillAll (juce::Colours::black);
        g.drawImageAt (on, 0, 0);
        g.drawImageAt (off, 688, 0);
    }
    savePicture (both, "editor-en-enabled-vs-master");

    const auto button = lookOf (off, disabled.calibrateButton);
    // The snapshot holds colours already blended with the card, so the palette's translucent
    // colours are laid over the card before comparing.
    EXPECT_LT (distance (button.outline, palette::card.overlaidWith (palette::lineFaint)), 3);
    EXPECT_LT (distance (button.text, palette::card.overlaidWith (palette::faint.withAlpha (0.5f))), 4);

    // The boxes are measured against the button's sampled pixels, not against constants, so the
    // two kinds of control must match each other. A disabled arrow takes the colour of disabled
    // text.
    for (auto* box : { &disabled.voicesBox, &disabled.bendBox })
    {
        const auto look = lookOf (off, *box);
        EXPECT_LT (distance (look.outline, button.outline), 3) << box->getText();
        EXPECT_LT (distance (look.text, button.text), 4) << box->getText();
        EXPECT_LT (distance (look.arrow, button.text), 4) << box->getText();
    }

    // The same boxes enabled keep their full look.
    for (auto* box : { &enabled.voicesBox, &enabled.bendBox })
    {
        const auto look = lookOf (on, *box);
        EXPECT_LT (distance (look.outline, palette::card.overlaidWith (palette::line)), 3) << box->getText();
        EXPECT_LT (distance (look.text, palette::text), 4) << box->getText();
        // Unlike the disabled box, an enabled one draws its arrow fainter than its text, in the
        // muted colour.
        EXPECT_LT (distance (look.arrow, palette::muted), 4) << box->getText();
    }
}

TEST (EditorPicture, RestoredMasterModeWithoutMtsEspSaysWhyItIsOff)
{
    MtsStandIn standIn (MtsStandIn::Library::missing);
    auto p = makeProcessor();
    // A saved state made by hand: master mode on and a synth's description as XML text. It goes
    // through copyXmlToBinary because setStateInformation takes the binary form.
    juce::ValueTree t ("DremHost");
    t.setProperty ("mts", true, nullptr);
    t.setProperty ("synth", TestPluginFormat::describe (TestInstrumentKind::stereo).createXml()->toString(), nullptr);
    juce::MemoryBlock b;
    juce::AudioProcessor::copyXmlToBinary (*t.createXml(), b);
    p->setStateInformation (b.getData(), (int) b.getSize());
    // Eight copies show that the synth was restored in per-voice mode; master mode would have
    // ended with one.
    ASSERT_TRUE (pumpUntil ([&] { return numCopies (*p) == 8; }));

    DremHostEditor editor (*p);
    const auto image = snapshot (editor);
    savePicture (image, "editor-en-master-refused");
    // Only the end is compared, so other text may stand before the reason.
    EXPECT_TRUE (p->status.endsWith ("MTS-ESP is not installed")) << p->status;
    EXPECT_FALSE (editor.mtsMasterToggle.getToggleState());
    EXPECT_LT (nearestTo (image, { 264, 0, 284, 64 }, palette::muted), 16) << "the status line";
}

TEST (EditorPicture, ScalaAndFollowingHints)
{
    MtsStandIn standIn;
    auto p = makeProcessor();
    auto f = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("pentatonic.scl");
    // A Scala file holds a description, the number of notes and then the pitches: values with a
    // point are cents, and 2/1 is the ratio of the octave that closes the scale.
    ASSERT_TRUE (f.replaceWithText ("pentatonic\n5\n200.0\n400.0\n700.0\n900.0\n2/1\n"));
    p->setTonic (2);
    ASSERT_TRUE (p->loadScl (f));

    DremHostEditor editor (*p);
    settle();
    // A strip above the row of boxes at y 194; its right edge, 340 + 298 = 638, lines up with the
    // card's inner margin.
    const auto hintArea = juce::Rectangle<int> (340, 172, 298, 14);
    auto scala = editor.createComponentSnapshot (editor.getLocalBounds(), true, 1.0f);
    savePicture (scala, "editor-en-scala");
    EXPECT_LT (nearestTo (scala, hintArea, palette::faint), 16) << "the Scala hint at the top right";

    // The peer becomes master after the first picture is taken, because following replaces the
    // state that the Scala hint belongs to.
    MtsPeer master;
    ASSERT_EQ (master.ask ("master"), "ok");
    // The processor notices a master some time after the peer reports ok, so the flag is polled
    // while messages run.
    ASSERT_TRUE (pumpUntil ([&] { return p->followingMaster.load(); }));
    const auto following = snapshot (editor);
    savePicture (following, "editor-en-following");

    // Locked while following: the two boxes look as disabled as Load .scl beside them.
    const auto button = lookOf (following, editor.loadSclButton);
    EXPECT_LT (distance (button.text, palette::card.overlaidWith (palette::faint.withAlpha (0.5f))), 4);
    for (auto* box : { &editor.makamBox, &editor.kararBox })
    {
        const auto look = lookOf (following, *box);
        EXPECT_LT (distance (look.outline, button.outline), 3) << box->getText();
        EXPECT_LT (distance (look.text, button.text), 4) << box->getText();
        EXPECT_LT (distance (look.arrow, button.text), 4) << box->getText();
    }
    f.deleteFile();
}
}

namespace
{
/** How strongly each pixel row of column x of area is inked, 0 (row) .. 1 (text colour). */
std::vector<float> columnInk (const juce::Image& image, juce::Rectangle<int> area, int x, juce::Colour row, juce::Colour text)
{
    // One value for each row from the top down, so index 0 belongs to area.getY().
    std::vector<float> ink;
    const float span = juce::jmax (1.0f, text.getBrightness() - row.getBrightness());
    for (int y = area.getY(); y < area.getBottom(); ++y)
        ink.push_back (juce::jlimit (0.0f, 1.0f, (image.getPixelAt (x, y).getBrightness() - row.getBrightness()) / span));
    return ink;
}
}

TEST (EditorPicture, PlugInListDrawsItsRowsWithTheSharedFaces)
{
    auto p = makeProcessor();
    // The entry is filled in by hand and added directly, so the list gets a row without a scan or
    // a real file.
    juce::PluginDescription d;
    d.name = "Brisqualen Test Synth";
    d.descriptiveName = d.name;
    d.manufacturerName = "Brisqualen Tests";
    d.pluginFormatName = "VST3";
    d.category = "Instrument|Synth";
    d.fileOrIdentifier = "/nowhere/Brisqualen Test Synth.vst3";
    d.isInstrument = true;
    d.uniqueId = 0x1234;
    ASSERT_TRUE (p->knownPluginList.addType (d));

    DremHostEditor editor (*p);
    editor.showPluginList (true);
    const auto image = snapshot (editor);
    auto& table = editor.pluginList->getTableListBox();
    // Gives a cell of row 0 in editor coordinates, the ones the snapshot uses. Column numbers are
    // the table's ids, and 1 is the name.
    const auto cell = [&] (int column)
    {
        return editor.getLocalArea (&table, table.getCellPosition (column, 0, true));
    };
    const auto top = editor.getLocalArea (&table, table.getLocalBounds()).getY();
    const auto rows = editor.getLocalArea (&table, table.getLocalBounds()).withTop (top).withBottom (cell (1).getBottom() + 4);
    const auto crop = image.getClippedImage (rows);
    savePicture (crop, "editor-en-list-rows");

    // JUCE's table draws its cells in a bold font that names no face: the shared Regular.
    const juce::Font cellFont ((float) table.getRowHeight() * 0.7f, juce::Font::bold);
    EXPECT_EQ (juce::Font (cellFont).getTypefacePtr(), sharedTypefaces()->faces[Regular]);

    // The i of "Brisqualen": a nearly empty row between its dot and its stem (read as "l" else).
    juce::GlyphArrangement glyphs;
    // The same font and text as the table's cell, laid out from x 0, tell where each letter falls.
    // Glyph 2 is the i, after B and r.
    glyphs.addLineOfText (cellFont, d.name, 0.0f, 0.0f);
    const auto name = cell (1);
    // The cell insets its text by 4 px. Rounding outwards keeps columns that the letter covers in
    // part.
    const int left = name.getX() + 4 + (int) std::floor (glyphs.getGlyph (2).getLeft());
    const int right = name.getX() + 4 + (int) std::ceil (glyphs.getGlyph (2).getRight());
    std::vector<float> ink ((size_t) name.getHeight(), 0.0f);
    for (int x = left; x < right; ++x)
    {
        const auto column = columnInk (image, name, x, palette::well, palette::text);
        // A row counts as inked as strongly as its darkest or brightest column of text, so a dot
        // or stem anywhere in the glyph's width is found.
        for (size_t y = 0; y < ink.size(); ++y)
            ink[y] = juce::jmax (ink[y], column[y]);
    }

    juce::String profile;
    for (auto v : ink)
        profile << juce::String (v, 2) << " ";

    const auto inked = [] (float v) { return v > 0.05f; };
    const auto first = std::find_if (ink.begin(), ink.end(), inked);
    // The base of the reverse iterator is one past the last inked row, which makes first to last a
    // half-open range.
    const auto last = std::find_if (ink.rbegin(), ink.rend(), inked).base();
    bool apart = false;
    // A row separates dot and stem if it has at most half the ink of the weaker peak on its two
    // sides. Rows of 0.8, 0.2, 0.9 pass, as 0.2 is under 0.4; a solid 0.8, 0.8, 0.8 does not. The
    // bounds keep at least one row on either side.
    for (auto gap = first + 1; first != ink.end() && gap < last - 1; ++gap)
        apart = apart || *gap <= 0.5f * std::min (*std::max_element (first, gap), *std::max_element (gap + 1, last));
    EXPECT_TRUE (apart) << "ink of the i's rows: " << profile;
}

TEST (EditorPicture, CardCaptionsAreTurkishCapitals)
{
    // Both versions of a caption start from the same filled image, so any differing pixel comes
    // from the text.
    const auto draw = [] (const std::function<void (juce::Graphics&)>& paint)
    {
        juce::Image image (juce::Image::RGB, 400, 30, true);
        juce::Graphics g (image);
        g.fillAll (palette::card);
        paint (g);
        return image;
    };
    const auto u = [] (const char* s) { return juce::String::fromUTF8 (s); };
    const juce::Rectangle<int> area (4, 4, 392, 22);

    for (const auto& [text, upper] : { std::pair { "Polifoni · bend aralığı", "POLIFONI · BEND ARALIĞI" },
                                       std::pair { "Synth seç · yalnızca VST3 enstrümanlar", "SYNTH SEÇ · YALNIZCA VST3 ENSTRÜMANLAR" } })
    {
        const auto caption = draw ([&] (juce::Graphics& g) { drawCardCaption (g, area, u (text)); });
        // The reference is drawn with the upper-case text already written out, in the caption's
        // expected font and colour.
        const auto expected = draw ([&] (juce::Graphics& g)
        {
            g.setColour (palette::faint);
            g.setFont (makeFont (11.0f, Medium));
            g.drawText (u (upper), area, juce::Justification::topLeft, true);
        });

        int differing = 0;
        for (int y = 0; y < caption.getHeight(); ++y)
            for (int x = 0; x < caption.getWidth(); ++x)
                differing += caption.getPixelAt (x, y) != expected.getPixelAt (x, y) ? 1 : 0;
        EXPECT_EQ (differing, 0) << upper;
    }
}
