// Offscreen pictures of the editor, written to the build's pictures folder to look at.
#include "EditorFixture.h"
#include "MtsStandIn.h"

using namespace edtest;

namespace
{
// One state of the editor to picture. The name serves as the picture's name and, through
// pictureName, as the test's suffix.
struct Picture
{
    const char* name;
    bool turkish, synth, master, list;
};

// GoogleTest allows only letters, digits and underscores in parameter names, so "editor-en-list"
// becomes "editor_en_list".
std::string pictureName (const ::testing::TestParamInfo<Picture>& i)
{
    return juce::String (i.param.name).replace ("-", "_").toStdString();
}

class EditorPicture : public ::testing::TestWithParam<Picture> {};

TEST_P (EditorPicture, PaintsCardsHeaderAndKeys)
{
    const auto& c = GetParam();
    // Declared before the processor, so it is destroyed after it.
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
        // Taking the master role with a synth loaded takes effect over time; without this wait the
        // picture could show a state in between.
        if (c.synth)
        {
            ASSERT_TRUE (pumpUntil ([&] { return numCopies (*p) == 1 && p->status.contains ("MTS-ESP"); }));
        }
    }

    // Holds a reference to the processor and, being declared later, is destroyed first.
    DremHostEditor editor (*p);
    editor.showPluginList (c.list);
    settle();
    const auto image = editor.createComponentSnapshot (editor.getLocalBounds(), true, 1.0f);
    savePicture (image, c.name);

    ASSERT_EQ (image.getWidth(), 680);
    // Flat areas are compared exactly. Antialiased shapes and text are searched for the pixel
    // nearest the colour instead, with a small distance allowed.
    EXPECT_EQ (image.getPixelAt (4, 474), palette::bg);
    EXPECT_EQ (image.getPixelAt (32, 143), palette::card) << "inside the synth card";
    EXPECT_LT (nearestTo (image, { 19, 15, 34, 34 }, palette::accent), 16) << "the logo's gold needle";
    EXPECT_LT (nearestTo (image, { 60, 0, 200, 34 }, palette::text), 16) << "the plug-in's name";

    if (c.list)
    {
        // The list takes the place of the three cards, so the checks below, which look between and
        // inside those, do not apply.
        EXPECT_EQ (image.getPixelAt (300, 386), palette::card) << "one card where the three were";
        return;
    }

    EXPECT_EQ (image.getPixelAt (300, 153), palette::bg) << "the gap between synth and tuning card";
    // Integer arithmetic from left to right: 596 * 3 / 14 is 127, so the pixel read is at x 169.
    EXPECT_LT (distance (image.getPixelAt (42 + 596 * 3 / 14, 320), palette::keyWhite), 40) << "the E key";

    // The status depends on the state pictured; when it is empty there is no text to look for.
    if (p->status.isNotEmpty())
    {
        EXPECT_LT (nearestTo (image, { 264, 0, 284, 64 }, palette::muted), 16) << "the status line";
    }
}

// Four states, each in English and Turkish. The master flag is set only together with the synth.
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

TEST (EditorPicture, ScalaAndFollowingHints)
{
    MtsStandIn standIn;
    auto p = makeProcessor();
    auto f = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("pentatonic.scl");
    // Scala format: a description, the number of notes, then one pitch per line. A value with a
    // point is in cents and 2/1 is a ratio, the octave, so five pitches match the count.
    ASSERT_TRUE (f.replaceWithText ("pentatonic\n5\n200.0\n400.0\n700.0\n900.0\n2/1\n"));
    p->setTonic (2);
    ASSERT_TRUE (p->loadScl (f));

    DremHostEditor editor (*p);
    settle();
    // The same rectangle as the hint's place in the editor; the search stays inside it so that
    // other faint text cannot satisfy the check.
    const auto hintArea = juce::Rectangle<int> (340, 172, 298, 14);
    auto scala = editor.createComponentSnapshot (editor.getLocalBounds(), true, 1.0f);
    savePicture (scala, "editor-en-scala");
    EXPECT_LT (nearestTo (scala, hintArea, palette::faint), 16) << "the Scala hint at the top right";

    // Created only after the Scala picture, since following a master changes what the editor
    // shows. The processor notices the peer with a delay, hence the wait before the second
    // picture.
    MtsPeer master;
    ASSERT_EQ (master.ask ("master"), "ok");
    ASSERT_TRUE (pumpUntil ([&] { return p->followingMaster.load(); }));
    settle();
    savePicture (editor.createComponentSnapshot (editor.getLocalBounds(), true, 1.0f), "editor-en-following");
    f.deleteFile();
}
}
