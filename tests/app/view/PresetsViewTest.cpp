/*
 * Saves, applies and deletes presets through the view, then checks the files on disk against the
 * view's list, tuning source and status text. A successful save writes a JSON file named after the
 * preset into the probe's presetsFolder, rebuilds the list and makes the preset the current
 * source. Index 0 of that list is the Empty entry, so a saved preset is found from index 1 on.
 * Deleting moves the file to the bin under the fixture's home folder, which one test blocks to see
 * the failure.
 */
#include "ViewFixture.h"

#include "Makams.h"

using PresetsView = ViewTest;

TEST_F (PresetsView, SaveListApplyAndDelete)
{
    view->selectMakam (2);   // Hicaz on D
    view->setSelectedCents (7.0);
    // A copy, not a reference, so it still holds the edited offsets after other presets have been
    // applied.
    const auto edited = view->getTuning().keyOffsets;

    // The spaces around the name are trimmed, both in the list and in the file name.
    ASSERT_TRUE (view->savePreset ("  Hicaz mine  "));
    EXPECT_EQ (view->getStatusText(), u8 ("Preset \xe2\x80\x9cHicaz mine\xe2\x80\x9d saved"));
    EXPECT_EQ (view->getCurrentTab(), 2);
    const auto& source = view->getTuning().source;
    EXPECT_EQ (source.kind, TuningSource::Kind::preset);
    EXPECT_EQ (source.presetName, "Hicaz mine");
    EXPECT_EQ (source.presetFamily, "tr");
    EXPECT_EQ (source.presetFile, probe->presetsFolder.getChildFile ("Hicaz mine.json"));
    EXPECT_EQ (view->getTuning().keyOffsets, edited) << "saving recomputes nothing";

    const auto& list = view->getPresets();
    ASSERT_EQ (list.size(), 2u);
    EXPECT_EQ (list[0].name, "Empty");
    EXPECT_EQ (list[1].name, "Hicaz mine");
    EXPECT_EQ (list[1].base, "Hicaz");
    EXPECT_EQ (list[1].karar, 2);

    // Applying the Empty entry gives equal temperament; applying the preset brings it back.
    view->applyPreset (view->getPresets()[0]);
    for (double x : view->getTuning().keyOffsets)
        EXPECT_EQ (x, 0.0);
    EXPECT_DOUBLE_EQ (view->stepSize(), commaCents);
    view->applyPreset (view->getPresets()[1]);
    // Compared with a tolerance, because these offsets have been through the preset file, while
    // saving alone left them exactly equal.
    for (int key = 0; key < 128; ++key)
        EXPECT_NEAR (view->getTuning().keyOffsets[(size_t) key], edited[(size_t) key], 1e-9) << key;

    view->deletePreset (0);   // the Empty entry cannot go
    EXPECT_EQ (view->getPresets().size(), 2u);
    view->deletePreset (1);
    EXPECT_EQ (view->getStatusText(), u8 ("Preset \xe2\x80\x9cHicaz mine\xe2\x80\x9d moved to the bin"));
    EXPECT_EQ (view->getPresets().size(), 1u);
    // The desktop bin on Linux keeps the file itself under files and a matching .trashinfo record
    // under info, so both have to appear.
    EXPECT_TRUE (home.getChildFile (".local/share/Trash/files/Hicaz mine.json").existsAsFile());
    EXPECT_TRUE (home.getChildFile (".local/share/Trash/info/Hicaz mine.json.trashinfo").existsAsFile());
    EXPECT_EQ (view->getTuning().source.presetName, "Hicaz mine") << "deleting leaves the source alone";
}

TEST_F (PresetsView, DeleteReportsAFileThatCouldNotBeMovedToTheBin)
{
    // Another program removed it after the list was built: nothing went to the bin.
    ASSERT_TRUE (view->savePreset ("gone"));
    ASSERT_TRUE (probe->presetsFolder.getChildFile ("gone.json").deleteFile());
    view->deletePreset (1);
    EXPECT_EQ (view->getStatusText(), u8 ("Could not move preset \xe2\x80\x9cgone\xe2\x80\x9d to the bin"));

    // A bin that cannot take the file: it is kept, listed still, and the toast says so.
    writeBytes (home.getChildFile (".local/share/Trash"), "no bin here");
    // A plain file now stands where the bin's folder belongs, so the move fails. The second round
    // saves over the kept file, which is why the list still has two entries.
    for (const char* lang : { "en", "tr" })
    {
        view->setLanguage (lang);
        ASSERT_TRUE (view->savePreset ("kept"));
        const auto file = probe->presetsFolder.getChildFile ("kept.json");
        const auto bytes = readBytes (file);
        view->deletePreset (1);
        EXPECT_EQ (view->getStatusText(), juce::String (lang) == "en" ? u8 ("Could not move preset \xe2\x80\x9ckept\xe2\x80\x9d to the bin")
                                                                       : u8 ("\xe2\x80\x9ckept\xe2\x80\x9d preseti \xc3\xa7\xc3\xb6pe ta\xc5\x9f\xc4\xb1namad\xc4\xb1"));
        EXPECT_EQ (readBytes (file), bytes);
        ASSERT_EQ (view->getPresets().size(), 2u);
        EXPECT_EQ (view->getPresets()[1].name, "kept");
    }
}

TEST_F (PresetsView, SaveFailsWithoutChangingTheSource)
{
    for (auto name : { "", "   " })
    {
        EXPECT_FALSE (view->savePreset (name));
        EXPECT_EQ (view->getStatusText(), "Could not save the preset");
    }

    // The editor allows ±4800 per key; the top key of the octave then lies 5900 cents above the tonic.
    view->selectNote (71);
    // Key 71 is 11 semitones above C, so it reaches 1100 + 4800 = 5900 cents. The editor takes the
    // value, but the save refuses it.
    view->setSelectedCents (4800.0);
    EXPECT_FALSE (view->savePreset ("too far"));
    EXPECT_EQ (view->getStatusText(), "Could not save the preset");
    EXPECT_EQ (view->getTuning().source.kind, TuningSource::Kind::makam);
    // Not even the Empty entry is there, since a failed save does not build the list.
    EXPECT_EQ (view->getPresets().size(), 0u) << "the list was not touched";
    EXPECT_FALSE (probe->presetsFolder.getChildFile ("too far.json").exists());

    view->setLanguage ("tr");
    EXPECT_FALSE (view->savePreset ("too far"));
    EXPECT_EQ (view->getStatusText(), u8 ("Preset kaydedilemedi"));
}

TEST_F (PresetsView, TurkishNameRoundTripsThroughTheView)
{
    // The literal is split after \x87 because a hex escape takes in each hex digit that follows,
    // and the a of argah is one.
    const auto name = u8 ("\xc3\x87""argah \xc4\x9f\xc3\xbc\xc5\x9f\xc4\xb1\xc3\xb6\xc3\xa7 \xc4\xb0");
    view->setLanguage ("tr");
    view->selectMakam (13);   // Çargah on F
    ASSERT_TRUE (view->savePreset (name));

    const auto& list = view->getPresets();
    ASSERT_EQ (list.size(), 2u);
    EXPECT_EQ (list[0].name, u8 ("Bo\xc5\x9f"));
    // Compared as UTF-8 bytes, so a letter stored in another composed form would fail here.
    EXPECT_EQ (list[1].name.toStdString(), name.toStdString());
    EXPECT_EQ (list[1].base.toStdString(), std::string ("\xc3\x87""argah"));
    EXPECT_EQ (list[1].file.getFileName().toStdString(), name.toStdString() + ".json");
    EXPECT_EQ (list[1].karar, 5);
}

TEST_F (PresetsView, ScalaSourceSavesAsFamilySclOnC)
{
    const auto file = home.getChildFile ("seven.scl");
    // Seven steps of about 1200 / 7 = 171.4 cents. The closing 2/1 is the octave, given as a
    // ratio.
    ASSERT_TRUE (file.replaceWithText ("Seven\n 7\n 171.4\n 342.9\n 514.3\n 685.7\n 857.1\n 1028.6\n 2/1\n"));
    view->loadScl (file);
    view->setKarar (5);   // a Scala source ignores the tonic
    const auto offsets = view->getTuning().keyOffsets;

    ASSERT_TRUE (view->savePreset ("from scala"));
    EXPECT_EQ (view->getTuning().karar, 0);
    const auto entry = view->getPresets()[1];
    EXPECT_EQ (entry.family, "scl");
    EXPECT_EQ (entry.base, "Seven");
    EXPECT_EQ (entry.karar, 0);
    // The saved entry has the family scl, but the source in the view keeps tr.
    EXPECT_EQ (view->getTuning().source.presetFamily, "tr");

    view->applyPreset (entry);
    for (int key = 60; key < 72; ++key)
        EXPECT_NEAR (view->getTuning().keyOffsets[(size_t) key], offsets[(size_t) key], 1e-9) << key;
}

TEST_F (PresetsView, ANameStartingWithATildeSavesLikeAnyOther)
{
    // JUCE reads a path that starts with a tilde as absolute, from the user's home, so such a name
    // could end up outside presetsFolder. The checks on the parent folder and file name below
    // cover that.
    ASSERT_TRUE (view->savePreset ("~abc"));
    EXPECT_EQ (view->getStatusText(), u8 ("Preset \xe2\x80\x9c~abc\xe2\x80\x9d saved"));

    const auto& list = view->getPresets();
    ASSERT_EQ (list.size(), 2u);
    EXPECT_EQ (list[1].name, "~abc");
    EXPECT_EQ (list[1].file.getParentDirectory(), probe->presetsFolder);
    EXPECT_EQ (list[1].file.getFileName(), "~abc.json");
    EXPECT_EQ (view->getTuning().source.presetFile, list[1].file);
}
