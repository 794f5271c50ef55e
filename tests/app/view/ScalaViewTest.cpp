/*
 * Loads, drops and exports Scala files through the view and checks the tuning source, the key
 * offsets and the status text that follow. The files are real ones in the test's home folder,
 * written just before the view reads them. A file that parses replaces the tuning source, and key
 * 60 becomes its root; a refused file changes the status text and leaves source and offsets alone.
 * Exports are checked as text and by loading them back.
 */
#include "ViewFixture.h"

#include "Makams.h"

using ScalaView = ViewTest;

namespace
{
    // The description is padded with blanks so that a load has something to trim. 3/2 is 1200 *
    // log2 (1.5) = 701.955 cents and 2/1 is 1200.
    const char* twoNotes = "! two.scl\n  Fifth and octave  \n 2\n 3/2\n 2/1\n";
}

TEST_F (ScalaView, LoadFromAFileMakesItTheSource)
{
    const auto file = home.getChildFile ("two.scl");
    writeBytes (file, twoNotes);

    view->loadScl (file);
    const auto& source = view->getTuning().source;
    EXPECT_EQ (source.kind, TuningSource::Kind::scala);
    EXPECT_EQ (source.sclName, "Fifth and octave");
    ASSERT_EQ (source.sclDegrees.size(), 2u);
    EXPECT_EQ (view->getCurrentTab(), 2);
    EXPECT_EQ (view->getStatusText(), u8 ("Loaded two.scl \xc2\xb7 2 notes \xc2\xb7 root C4"));
    EXPECT_EQ (view->getTuning().keyOffsets[60], 0.0);
    // An offset is the distance from 12-TET: key 61 plays the first degree, 701.955 cents above
    // the root, where 12-TET has 100, so 601.955 remain. Key 62 plays 1200 instead of 200.
    EXPECT_NEAR (view->getTuning().keyOffsets[61], 1200.0 * std::log2 (1.5) - 100.0, 1e-9);
    EXPECT_NEAR (view->getTuning().keyOffsets[62], 1200.0 - 200.0, 1e-9);
    EXPECT_EQ (view->getPresets().size(), 1u) << "the list is rebuilt";
}

TEST_F (ScalaView, DropAcceptsOneSclFile)
{
    const auto file = home.getChildFile ("DROP.SCL");
    writeBytes (file, twoNotes);

    // Two paths are refused even when they name the same file. The ending is compared without
    // regard to case, so "DROP.SCL" passes below.
    EXPECT_FALSE (view->isInterestedInFileDrag (juce::StringArray (file.getFullPathName(), file.getFullPathName())));
    EXPECT_FALSE (view->isInterestedInFileDrag (juce::StringArray (file.getFullPathName() + ".txt")));
    ASSERT_TRUE (view->isInterestedInFileDrag (juce::StringArray (file.getFullPathName())));

    view->fileDragEnter (juce::StringArray (file.getFullPathName()), 10, 10);
    EXPECT_TRUE (probe->dragOver);
    view->fileDragExit ({});
    EXPECT_FALSE (probe->dragOver);

    // The exit above cleared the mark, so the drag has to enter again before the drop can show
    // that it clears it too.
    view->fileDragEnter (juce::StringArray (file.getFullPathName()), 10, 10);
    view->filesDropped (juce::StringArray (file.getFullPathName()), 10, 10);
    EXPECT_FALSE (probe->dragOver);
    EXPECT_EQ (view->getTuning().source.kind, TuningSource::Kind::scala);
    EXPECT_EQ (view->getStatusText(), u8 ("Loaded DROP.SCL \xc2\xb7 2 notes \xc2\xb7 root C4"));
}

TEST_F (ScalaView, RejectedFilesKeepThePreviousTuning)
{
    const auto big = home.getChildFile ("big.scl");
    // The filler alone is one byte over 1 MiB. It forms a single comment line after a valid scale,
    // so size is the one thing wrong with the file.
    writeBytes (big, std::string (twoNotes) + std::string (1048577, '!'));
    const auto bad = home.getChildFile ("bad.scl");
    // Announces three notes but holds one.
    writeBytes (bad, "desc\n 3\n 3/2\n");

    struct Case { juce::File file; const char* language; const char* toast; };
    const Case cases[] = {
        { big, "en", "big.scl can't be read: file too large" },
        { big, "tr", "big.scl okunamad\xc4\xb1: dosya \xc3\xa7ok b\xc3\xbcy\xc3\xbck" },
        { bad, "en", "bad.scl can't be read: not a valid .scl file" },
        { bad, "tr", "bad.scl okunamad\xc4\xb1: ge\xc3\xa7""erli bir .scl dosyas\xc4\xb1 de\xc4\x9fil" },
        { home.getChildFile ("missing.scl"), "en", "missing.scl can't be read: not a valid .scl file" },
    };

    view->selectMakam (8);   // Segah on E
    // Taken before the first load, so each refused file is compared with the makam's own offsets.
    const auto offsets = view->getTuning().keyOffsets;
    for (const auto& c : cases)
    {
        // Set before the load, because the status text is checked in this language.
        view->setLanguage (c.language);
        view->loadScl (c.file);
        EXPECT_EQ (view->getStatusText(), u8 (c.toast));
        EXPECT_EQ (view->getTuning().source.kind, TuningSource::Kind::makam);
        EXPECT_EQ (view->getTuning().source.makamIndex, 8);
        EXPECT_EQ (view->getTuning().keyOffsets, offsets);
    }
}

TEST_F (ScalaView, RastOnCExportsAndReimportsToTheSameOffsets)
{
    const auto file = home.getChildFile ("rast.scl");
    const auto rast = view->getTuning().keyOffsets;
    ASSERT_TRUE (view->exportScl (file));
    EXPECT_EQ (readBytes (file).substr (0, 11), "! rast.scl\n");

    view->loadScl (file);
    ASSERT_EQ (view->getTuning().source.kind, TuningSource::Kind::scala);
    EXPECT_EQ (view->getTuning().source.sclName, u8 ("Rast C (53-TET \xc2\xb7 AEU)"));
    for (int key = 60; key <= 71; ++key)
        EXPECT_NEAR (view->getTuning().keyOffsets[(size_t) key], rast[(size_t) key], 1e-5) << key;
}

TEST_F (ScalaView, ScalaSourceExportsFromKey60WhateverTheTonic)
{
    const auto in = home.getChildFile ("two.scl");
    writeBytes (in, twoNotes);
    view->loadScl (in);
    view->setKarar (2);

    const auto out = home.getChildFile ("out.scl");
    ASSERT_TRUE (view->exportScl (out));
    const auto lines = juce::StringArray::fromLines (out.loadFileAsString());
    // The tonic was moved to key 2 above, yet the header still names C and 0.000 cents: a Scala
    // source is rooted on key 60.
    EXPECT_EQ (lines[1], u8 ("! Brisqualen \xc2\xb7 karar C, karar key 0.000 cents from 12-TET"));
    EXPECT_EQ (lines[2], "Fifth and octave");

    EXPECT_FALSE (view->exportScl (home.getChildFile ("no/such/folder/x.scl")));
}

TEST_F (ScalaView, ScalesWithHugeDegreesLoadButPlayOnlyClampedOffsets)
{
    // Both are valid Scala files; rooted on key 60 every key stays finite within +-6400 cents,
    // the same offsets the engine and the plug-in play and publish.
    const std::pair<const char*, const char*> files[] = { { "exp.scl", "x\n2\n1.e300\n2/1\n" },
                                                          { "ratio.scl", "x\n1\n1e300/1\n" },
                                                          { "bom.scl", "\xef\xbb\xbfx\n1\n1e300/1\n" } };
    for (const auto& [name, text] : files)
    {
        const auto file = home.getChildFile (name);
        writeBytes (file, text);
        view->loadScl (file);
        EXPECT_EQ (view->getTuning().source.kind, TuningSource::Kind::scala) << name;
        EXPECT_EQ (view->getTuning().source.sclName, "x") << name;
        EXPECT_EQ (view->getTuning().keyOffsets[60], 0.0) << name;
        EXPECT_EQ (view->getTuning().keyOffsets[61], 6400.0) << name;
        // Key 59 is the degree below the root, one period down. In exp.scl the period is 1200, so
        // 1e300 - 1200 is still huge and clamps to +6400. In the ratio files the single degree is
        // also the period, about 1195894 cents, so the key falls that far and clamps to -6400.
        EXPECT_EQ (view->getTuning().keyOffsets[59], name == std::string ("exp.scl") ? 6400.0 : -6400.0) << name;
        for (double x : view->getTuning().keyOffsets)
            ASSERT_TRUE (std::isfinite (x) && std::abs (x) <= 6400.0) << name;
    }
}
