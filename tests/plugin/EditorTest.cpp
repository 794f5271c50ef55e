/*
 * Drives the editor against a real processor in both directions: a click or a choice must change
 * the processor, and a change made on the processor must appear in the controls once its change
 * message has been delivered. Rig builds the pair, and tests call settle before reading controls
 * that follow the processor. Layout tests compare plain rectangles without a window, and key
 * display tests sample pixels of a snapshot. The crash marker tests prepare a file in the data
 * folder first, because constructing the editor is what consumes it.
 */
#include "Calibration.h"
#include "EditorFixture.h"
#include "MtsStandIn.h"

#include <OctaveKeys.h>

#include <gmock/gmock.h>

#include <sys/stat.h>

using namespace edtest;

namespace
{
// Registered during static initialisation; the pointer itself has no other use, and GoogleTest
// deletes the environment.
const auto* const env = ::testing::AddGlobalTestEnvironment (new JuceEnvironment());

// A processor with its editor, ready for a test. A requested synth is loaded before the editor is
// built, so the editor starts with it in place, and settle then delivers messages left over from
// the set-up.
struct Rig
{
    explicit Rig (bool withSynth = false)
    {
        if (withSynth)
        {
            // EXPECT, since GoogleTest's ASSERT macros return from the function and cannot be used
            // in a constructor.
            EXPECT_TRUE (loadAndWait (*p));
        }
        editor = std::make_unique<DremHostEditor> (*p);
        settle();
    }

    // Must stay above editor: members are destroyed in reverse order, so the editor goes while the
    // processor it refers to still exists.
    std::unique_ptr<DremHostProcessor> p = makeProcessor();
    std::unique_ptr<DremHostEditor> editor;
};

juce::StringArray itemTexts (const juce::ComboBox& box)
{
    juce::StringArray texts;
    for (int i = 0; i < box.getNumItems(); ++i)
        texts.add (box.getItemText (i));
    return texts;
}

//==============================================================================
TEST (HostEditorLayout, PlacesCardsAndRowsAt680By480)
{
    const auto l = HostEditorLayout::compute (680, 480);
    using R = juce::Rectangle<int>;
    // The cards keep a 24 px margin, 680 - 48 = 632 wide, and stand 10 px apart: 64 + 84 + 10 =
    // 158 and 158 + 224 + 10 = 392. The last one ends at 470, 10 px above the bottom.
    EXPECT_EQ (l.synthCard, R (24, 64, 632, 84));
    EXPECT_EQ (l.tuningCard, R (24, 158, 632, 224));
    EXPECT_EQ (l.voicesCard, R (24, 392, 632, 78));
    EXPECT_EQ (l.enButton, R (564, 19, 44, 26));
    EXPECT_EQ (l.trButton, R (612, 19, 44, 26));
    // This row is filled from the right, 18 px inside the card: Sync ends at 528 + 110 = 638, and
    // 8 px gaps put Editor at 436 and Choose synth at 328.
    EXPECT_EQ (l.syncButton, R (528, 100, 110, 34));
    EXPECT_EQ (l.editorButton, R (436, 100, 84, 34));
    EXPECT_EQ (l.chooseSynthButton, R (328, 100, 100, 34));
    // This row runs from the left instead, again with 8 px gaps: 42 + 200 + 8 = 250, then 250 + 84
    // + 8 = 342.
    EXPECT_EQ (l.makamBox, R (42, 194, 200, 34));
    EXPECT_EQ (l.kararBox, R (250, 194, 84, 34));
    EXPECT_EQ (l.loadSclButton, R (342, 194, 110, 34));
    EXPECT_EQ (l.keys, R (42, 240, 596, 126));
    EXPECT_EQ (l.voicesBox, R (42, 426, 76, 32));
    EXPECT_EQ (l.bendBox, R (126, 426, 92, 32));
    EXPECT_EQ (l.calibrateButton, R (226, 426, 140, 32));
    EXPECT_EQ (l.mtsMasterToggle, R (468, 426, 170, 32));
    // The list card takes the place of all three cards and their gaps: 84 + 10 + 224 + 10 + 78 =
    // 406.
    EXPECT_EQ (l.listCard, R (24, 64, 632, 406));
    EXPECT_EQ (l.closeButton, R (548, 424, 90, 32));
    EXPECT_EQ (l.loadButton, R (450, 424, 90, 32));
    EXPECT_EQ (l.scanButton, R (42, 424, 110, 32));
    // The list ends at 414, 10 px above its row of buttons.
    EXPECT_EQ (l.pluginList, R (42, 100, 596, 314));
}

TEST (HostEditorLayout, ShrinksWithoutNegativeSizes)
{
    // At 40 px wide, two 24 px margins would leave -8, so the sizes have to be limited at zero.
    for (auto [w, h] : { std::pair { 0, 0 }, { 40, 30 }, { 100, 120 }, { 300, 200 } })
    {
        const auto l = HostEditorLayout::compute (w, h);
        for (auto r : { l.synthCard, l.tuningCard, l.voicesCard, l.keys, l.pluginList, l.mtsMasterToggle, l.makamBox })
        {
            EXPECT_GE (r.getWidth(), 0) << w << "x" << h;
            EXPECT_GE (r.getHeight(), 0) << w << "x" << h;
        }
    }
}

//==============================================================================
TEST (HostEditor, TheProcessorCreatesItInControlsMode)
{
    auto p = makeProcessor();
    ASSERT_TRUE (p->hasEditor());
    // createEditor hands over ownership, so the result is held in a unique_ptr; the cast then
    // gives access to the editor's own members.
    std::unique_ptr<juce::AudioProcessorEditor> created (p->createEditor());
    auto* editor = dynamic_cast<DremHostEditor*> (created.get());
    ASSERT_NE (editor, nullptr);
    EXPECT_EQ (editor->getWidth(), 680);
    EXPECT_EQ (editor->getHeight(), 480);
    EXPECT_FALSE (editor->isResizable());
    // The address is compared, which proves that the editor uses its own look and not the default
    // one.
    EXPECT_EQ (&editor->getLookAndFeel(), &editor->lookAndFeel);
    EXPECT_TRUE (editor->keys.isVisible());
    EXPECT_TRUE (editor->makamBox.isVisible());
    // The list exists from the start and is merely hidden, so tests may reach into it before it is
    // opened.
    EXPECT_FALSE (editor->pluginList->isVisible());
    EXPECT_FALSE (editor->scanButton.isVisible());
    EXPECT_EQ (editor->synthCard, juce::Rectangle<int> (24, 64, 632, 84));
}

TEST (HostEditor, CrashMarkerThatIsNoSmallRegularFileIsDroppedUnread)
{
    const auto marker = DremHostProcessor::dataFolder().getChildFile ("scan-crash.txt");
    // One byte over 1 MiB.
    const auto huge = juce::String::repeatedString ("x", (1 << 20) + 1);

    for (int kind = 0; kind < 2; ++kind)
    {
        // Clears what an earlier test or round may have left; mkfifo fails if the name is taken.
        marker.deleteFile();
        // Opening a FIFO for reading waits until something opens it for writing, so code that read
        // the marker unchecked would hang here.
        if (kind == 0)
            ASSERT_EQ (mkfifo (marker.getFullPathName().toRawUTF8(), 0600), 0); // would block the window
        else
            ASSERT_TRUE (marker.replaceWithText (huge));

        auto p = makeProcessor();
        // The clock starts after the processor is made, so the limit applies to the editor's
        // constructor alone.
        const auto started = juce::Time::getMillisecondCounter();
        DremHostEditor editor (*p);
        EXPECT_LT (juce::Time::getMillisecondCounter() - started, 1000u) << kind;
        EXPECT_FALSE (marker.exists()) << kind;
        EXPECT_TRUE (p->knownPluginList.getBlacklistedFiles().isEmpty()) << kind;
    }
}

TEST (HostEditor, CrashMarkerOfManyLinesBlacklistsEachFileOnceWithinTheBound)
{
    const auto marker = DremHostProcessor::dataFolder().getChildFile ("scan-crash.txt");
    const auto plugins = DremHostProcessor::dataFolder().getChildFile ("plugins.xml");

    // 1 MiB of short lines, each twice: JUCE's list took 13 s over it and kept them all.
    juce::MemoryOutputStream out;
    // Halving i writes each number twice: 0, 0, 1, 1, 2, 2. Stopping 16 bytes short leaves room
    // for the last line, so the file stays within 1 MiB and is read, unlike the one in the test
    // above.
    for (int i = 0; out.getDataSize() < (1 << 20) - 16; ++i)
        out << juce::String::toHexString (i / 2) << "\r\n";
    ASSERT_TRUE (marker.replaceWithData (out.getData(), out.getDataSize()));

    auto p = makeProcessor();
    // An entry that is there before the marker is read. It keeps its first place and is not added
    // again, so the list begins 1, 0, 2.
    p->knownPluginList.addToBlacklist ("1");
    const auto started = juce::Time::getMillisecondCounter();
    {
        // The editor gets a scope of its own; the rest of the test looks at what it left in the
        // processor and on disk.
        DremHostEditor editor (*p);
        EXPECT_LT (juce::Time::getMillisecondCounter() - started, 2000u);
    }
    EXPECT_FALSE (marker.exists());
    const auto blacklist = p->knownPluginList.getBlacklistedFiles();
    // The limit counts the entry that was already present, not just those taken from the marker.
    ASSERT_EQ (blacklist.size(), blacklistedFilesLimit);
    EXPECT_EQ (blacklist[0], "1");
    EXPECT_EQ (blacklist[1], "0");
    EXPECT_EQ (blacklist[2], "2") << "each file once, in the marker's order";

    // Saving happens later on the message loop. Once the file appears, the extra 50 ms let further
    // pending messages run before its size is taken.
    ASSERT_TRUE (pumpUntil ([&] { return plugins.existsAsFile(); }));
    pumpFor (50);
    EXPECT_LT (plugins.getSize(), 64 * 1024);
    // A new processor loads this file, so leaving it would carry the blacklist into later tests.
    plugins.deleteFile();
}

TEST (HostEditor, FixedItemsOfTheBoxes)
{
    Rig rig;
    auto& e = *rig.editor;
    EXPECT_EQ (itemTexts (e.kararBox).joinIntoString (" "), utf8 ("C C♯ D D♯ E F F♯ G G♯ A A♯ B"));
    // Ids are the pitch class plus one, because JUCE uses id 0 for no selection.
    EXPECT_EQ (e.kararBox.getItemId (11), 12);
    EXPECT_EQ (itemTexts (e.voicesBox).joinIntoString (" "), "1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16");
    EXPECT_EQ (itemTexts (e.bendBox).joinIntoString (" "), utf8 ("±1 ±2 ±3 ±4 ±5 ±7 ±12 ±24 ±48"));
    EXPECT_EQ (e.mtsMasterToggle.getButtonText(), "MTS-ESP master");
    EXPECT_EQ (e.enButton.getButtonText(), "EN");
    EXPECT_EQ (e.trButton.getButtonText(), "TR");
}

TEST (HostEditor, MakamListHoldsBothFamiliesWithTurkishSpellings)
{
    Rig rig;
    auto& e = *rig.editor;
    // The makams alone; a Scala entry is added as a 26th item when a file is loaded.
    ASSERT_EQ (e.makamBox.getNumItems(), 25);
    EXPECT_EQ (e.makamBox.getItemId (0), 1);
    EXPECT_EQ (e.makamBox.getItemText (0), "Rast");
    EXPECT_EQ (e.makamBox.getItemId (24), 25);
    EXPECT_EQ (e.makamBox.getSelectedId(), 1);

    click (e.trButton);
    const auto texts = itemTexts (e.makamBox);
    EXPECT_TRUE (texts.contains (utf8 ("Uşşak")));
    EXPECT_TRUE (texts.contains (utf8 ("Hüzzam")));
    EXPECT_TRUE (texts.contains (utf8 ("Saba (Arap)")));
    EXPECT_TRUE (texts.contains ("Hicaz"));
    EXPECT_FALSE (texts.contains ("Ussak"));

    // Huzam stays as it is even in Turkish, distinct from the Hüzzam checked above. With the flag
    // off, names keep their plain spelling.
    EXPECT_EQ (DremHostEditor::makamLabel ("Huzam", true), "Huzam");
    EXPECT_EQ (DremHostEditor::makamLabel ("Ussak", false), "Ussak");
    EXPECT_EQ (DremHostEditor::makamLabel ("Cargah", true), utf8 ("Çargah"));
}

TEST (HostEditor, BoxesActOnTheProcessor)
{
    Rig rig;
    auto& e = *rig.editor;
    auto& p = *rig.p;

    // Makam and karar ids are one above the processor's index, so 5 selects makam 4 and 3 selects
    // tonic 2. Voice ids equal the count.
    choose (e.makamBox, 5);
    EXPECT_EQ (p.makamIndex, 4);
    choose (e.kararBox, 3);
    EXPECT_EQ (p.tonic, 2);
    choose (e.voicesBox, 4);
    EXPECT_EQ (p.voices, 4);
    // Bend ids are positions in the list, not semitones: the seventh item is ±12 and the ninth
    // ±48.
    choose (e.bendBox, 7);
    EXPECT_EQ (p.bendRange, 12.0);
    choose (e.bendBox, 9);
    EXPECT_EQ (p.bendRange, 48.0);

    // The editor now rereads the processor. The boxes must keep the choices, which shows that both
    // conversions, id to value and back, agree.
    settle();
    EXPECT_EQ (e.makamBox.getSelectedId(), 5);
    EXPECT_EQ (e.kararBox.getSelectedId(), 3);
    EXPECT_EQ (e.voicesBox.getSelectedId(), 4);
    EXPECT_EQ (e.bendBox.getSelectedId(), 9);
}

TEST (HostEditor, ChoosingTheScalaEntryAgainDoesNothing)
{
    Rig rig;
    auto f = juce::File::createTempFile (".scl");
    // The temporary file's name is used just to find its folder. The entry's text comes from the
    // file name, so that must be a known one.
    f = f.getSiblingFile ("19-edo.scl");
    juce::String scl = "19 equal\n19\n";
    for (int i = 1; i <= 19; ++i)
        scl << juce::String (1200.0 * i / 19.0, 4) << "\n";
    ASSERT_TRUE (f.replaceWithText (scl));
    ASSERT_TRUE (rig.p->loadScl (f));
    settle();

    auto& box = rig.editor->makamBox;
    ASSERT_EQ (box.getNumItems(), 26);
    EXPECT_EQ (box.getItemText (25), "Scala: 19-edo");
    EXPECT_EQ (box.getItemId (25), DremHostEditor::scalaItemId);
    EXPECT_EQ (box.getSelectedId(), DremHostEditor::scalaItemId);

    // A copy of the offsets to compare with afterwards. An index of -1 means that no makam is
    // selected, which is the state while a Scala tuning is in use.
    const auto before = rig.p->keyOffsets;
    choose (box, DremHostEditor::scalaItemId);
    EXPECT_EQ (rig.p->makamIndex, -1);
    EXPECT_EQ (rig.p->keyOffsets, before);
    f.deleteFile();
}

TEST (HostEditor, ButtonsActOnTheProcessor)
{
    Rig rig (true);
    auto& e = *rig.editor;
    auto& p = *rig.p;

    click (e.syncButton);
    EXPECT_EQ (p.status, "Sound copied to every copy");

    // Changes what the synth really does, not what the processor believes, so calibration has
    // something to discover.
    copyOf (p, 0).bendRange = 12.0;
    click (e.calibrateButton);
    EXPECT_EQ (p.bendRange, 12.0);
    EXPECT_EQ (p.status, utf8 ("Measured bend range: ±12"));
    // The processor's range is set during the click, but the box follows with the change message.
    settle();
    EXPECT_EQ (e.bendBox.getSelectedId(), 7);

    click (e.chooseSynthButton);
    EXPECT_TRUE (e.pluginList->isVisible());
    EXPECT_TRUE (e.scanButton.isVisible() && e.loadButton.isVisible() && e.closeButton.isVisible());
    EXPECT_FALSE (e.keys.isVisible() || e.makamBox.isVisible() || e.chooseSynthButton.isVisible());
    // The language buttons belong to both modes, while the controls of the cards give way to the
    // list.
    EXPECT_TRUE (e.enButton.isVisible() && e.trButton.isVisible());

    click (e.closeButton);
    EXPECT_FALSE (e.pluginList->isVisible());
    EXPECT_TRUE (e.keys.isVisible());

    click (e.trButton);
    EXPECT_TRUE (p.turkish);
    EXPECT_TRUE (e.trButton.getToggleState());
    EXPECT_FALSE (e.enButton.getToggleState());
    click (e.enButton);
    EXPECT_FALSE (p.turkish);
    EXPECT_TRUE (e.enButton.getToggleState());
}

TEST (HostEditor, LoadTakesTheSelectedTypeAndIgnoresOtherRows)
{
    Rig rig;
    auto& e = *rig.editor;
    auto& p = *rig.p;
    // Valid types come before failed files in the table, so this makes row 0 loadable and row 1
    // not.
    p.knownPluginList.addType (TestPluginFormat::describe (TestInstrumentKind::mono));
    p.knownPluginList.addToBlacklist ("/nowhere/Broken.vst3");
    settle();

    click (e.chooseSynthButton);
    auto& table = e.pluginList->getTableListBox();
    // Refreshes the row count at once instead of waiting for the table to update itself.
    table.updateContent();
    ASSERT_EQ (table.getNumRows(), 2);

    // Load must do nothing for the first two selections, leaving the list open and no synth
    // chosen, and act on the third.
    click (e.loadButton); // no row selected
    EXPECT_TRUE (e.pluginList->isVisible());
    EXPECT_FALSE (p.synthDescription.has_value());

    table.selectRow (1); // the file that failed
    click (e.loadButton);
    EXPECT_TRUE (e.pluginList->isVisible());
    EXPECT_FALSE (p.synthDescription.has_value());

    table.selectRow (0);
    click (e.loadButton);
    EXPECT_FALSE (e.pluginList->isVisible());
    ASSERT_TRUE (p.synthDescription.has_value());
    EXPECT_EQ (p.synthDescription->name, TestPluginFormat::describe (TestInstrumentKind::mono).name);
    // The description is set straight away, but the copies are created later, one for each of the
    // 8 default voices.
    EXPECT_TRUE (pumpUntil ([&] { return numCopies (p) == 8; }));
}

TEST (HostEditor, RereadsTheProcessorOnChangeMessages)
{
    Rig rig;
    auto& e = *rig.editor;
    auto& p = *rig.p;

    p.setMakam (7);
    p.setTonic (9);
    p.setVoices (12);
    // 2.5 is not an item of the box, so it ends up with no selected id and its text written out
    // with two decimals.
    p.setBendRange (2.5);
    // Change messages are posted and arrive when the message loop runs, so until then the editor
    // shows the old values.
    EXPECT_EQ (e.makamBox.getSelectedId(), 1) << "nothing before the change message arrives";
    settle();
    EXPECT_EQ (e.makamBox.getSelectedId(), 8);
    EXPECT_EQ (e.kararBox.getSelectedId(), 10);
    EXPECT_EQ (e.voicesBox.getSelectedId(), 12);
    EXPECT_EQ (e.bendBox.getSelectedId(), 0);
    EXPECT_EQ (e.bendBox.getText(), utf8 ("±2.50"));

    // A range of zero is shown as ±0.01, the smallest step that two decimals can express.
    p.setBendRange (0.0);
    settle();
    EXPECT_EQ (e.bendBox.getText(), utf8 ("±0.01"));
    p.setBendRange (2.0);
    settle();
    EXPECT_EQ (e.bendBox.getSelectedId(), 2);

    // Setting the field sends nothing by itself, so the message is sent by hand.
    p.turkish = true;
    p.sendChangeMessage();
    settle();
    EXPECT_EQ (e.chooseSynthButton.getButtonText(), utf8 ("Synth seç"));
}

TEST (HostEditor, EnabledStatesFollowSynthAndMasterMode)
{
    // The first two fields are the situation, the other three the expected states of the control
    // groups.
    struct Case { bool synth, master; bool editor, syncAndCalibrate, voicesAndBend; };
    // The synth's editor needs a synth; sync and calibration need a synth and per-voice mode;
    // voices and bend need just per-voice mode, as they set up the copies that master mode does
    // without.
    const Case cases[] = {
        { false, false, false, false, true },
        { true, false, true, true, true },
        { false, true, false, false, false },
        { true, true, true, false, false } };

    for (const auto& c : cases)
    {
        // Made anew for each case and before the rig, so it outlives the rig's processor.
        MtsStandIn standIn;
        Rig rig (c.synth);
        if (c.master)
        {
            rig.p->setMtsMaster (true);
            ASSERT_TRUE (rig.p->mtsMaster);
            if (c.synth)
            {
                ASSERT_TRUE (pumpUntil ([&] { return numCopies (*rig.p) == 1; }));
            }
        }
        settle();
        auto& e = *rig.editor;
        const auto name = juce::String ("synth ") + (c.synth ? "yes" : "no") + ", master " + (c.master ? "yes" : "no");
        EXPECT_EQ (e.editorButton.isEnabled(), c.editor) << name;
        EXPECT_EQ (e.syncButton.isEnabled(), c.syncAndCalibrate) << name;
        EXPECT_EQ (e.calibrateButton.isEnabled(), c.syncAndCalibrate) << name;
        EXPECT_EQ (e.voicesBox.isEnabled(), c.voicesAndBend) << name;
        EXPECT_EQ (e.bendBox.isEnabled(), c.voicesAndBend) << name;
        EXPECT_EQ (e.mtsMasterToggle.getToggleState(), c.master) << name;
        for (auto* always : std::initializer_list<juce::Component*> { &e.chooseSynthButton, &e.mtsMasterToggle, &e.enButton, &e.trButton,
                              &e.makamBox, &e.kararBox, &e.loadSclButton })
            EXPECT_TRUE (always->isEnabled()) << name;
    }
}

TEST (HostEditor, MasterToggleSwitchesModeOrTurnsBackOffWhenRefused)
{
    {
        MtsStandIn standIn (MtsStandIn::Library::missing);
        Rig rig;
        click (rig.editor->mtsMasterToggle);
        settle();
        EXPECT_FALSE (rig.p->mtsMaster);
        EXPECT_EQ (rig.p->status, "MTS-ESP is not installed");
        // After the refusal the toggle must show the processor's mode again, not the state the
        // click gave it.
        EXPECT_FALSE (rig.editor->mtsMasterToggle.getToggleState());
    }
    {
        MtsStandIn standIn;
        Rig rig;
        click (rig.editor->mtsMasterToggle);
        settle();
        EXPECT_TRUE (rig.p->mtsMaster);
        EXPECT_TRUE (rig.editor->mtsMasterToggle.getToggleState());
        click (rig.editor->mtsMasterToggle);
        settle();
        EXPECT_FALSE (rig.p->mtsMaster);
    }
}

TEST (HostEditor, FollowingAMasterLocksTheTuningControls)
{
    MtsStandIn standIn;
    Rig rig;
    MtsPeer master;
    ASSERT_EQ (master.ask ("master"), "ok");
    ASSERT_TRUE (pumpUntil ([&] { return rig.p->followingMaster.load(); }));
    settle();

    auto& e = *rig.editor;
    EXPECT_EQ (e.makamBox.getText(), "Brisqualen panel");
    // The text is set without selecting an item, so id 0 here means that the tuning comes from
    // outside the list.
    EXPECT_EQ (e.makamBox.getSelectedId(), 0);
    EXPECT_FALSE (e.makamBox.isEnabled());
    EXPECT_FALSE (e.kararBox.isEnabled());
    EXPECT_FALSE (e.loadSclButton.isEnabled());
    // Following replaces the tuning alone; the copies still need their voice count and bend range.
    EXPECT_TRUE (e.voicesBox.isEnabled());
    EXPECT_TRUE (e.bendBox.isEnabled());

    click (e.trButton);
    EXPECT_EQ (e.makamBox.getText(), "Brisqualen paneli");

    ASSERT_EQ (master.ask ("unmaster"), "ok");
    ASSERT_TRUE (pumpUntil ([&] { return ! rig.p->followingMaster.load(); }));
    settle();
    EXPECT_TRUE (e.makamBox.isEnabled());
    // The makam chosen before following is selected again, so it was kept all along.
    EXPECT_EQ (e.makamBox.getSelectedId(), 1);
}

TEST (HostEditor, LanguageSwitchChangesEveryTextAtOnce)
{
    Rig rig;
    auto& e = *rig.editor;
    struct Text { juce::Button* button; const char* en; const char* tr; };
    const Text texts[] = {
        { &e.chooseSynthButton, "Choose synth", "Synth seç" }, { &e.editorButton, "Editor", "Editör" },
        { &e.syncButton, "Sync", "Senkronize" }, { &e.loadSclButton, "Load .scl", ".scl yükle" },
        { &e.calibrateButton, "Auto-calibrate", "Otomatik kalibre" }, { &e.scanButton, "Scan VST3", "VST3 tara" },
        { &e.loadButton, "Load", "Yükle" }, { &e.closeButton, "Close", "Kapat" } };

    for (auto& t : texts)
        EXPECT_EQ (t.button->getButtonText(), utf8 (t.en));
    EXPECT_EQ (e.syncButton.getTooltip(), "Copies the master copy's sound to every copy");

    click (e.trButton);
    for (auto& t : texts)
        EXPECT_EQ (t.button->getButtonText(), utf8 (t.tr));
    EXPECT_EQ (e.syncButton.getTooltip(), utf8 ("Ana kopyanın sesini tüm kopyalara aktarır"));
    EXPECT_EQ (e.mtsMasterToggle.getTooltip(), utf8 ("MTS-ESP destekleyen synth'ler için: tek kopya, bend yok"));
    EXPECT_EQ (e.calibrateButton.getTooltip(), utf8 ("Synth'in gerçek pitch bend aralığını bir test notasıyla ölçer"));
    // Note names and bend ranges read the same in both languages.
    EXPECT_EQ (e.kararBox.getItemText (1), utf8 ("C♯"));
    EXPECT_EQ (e.bendBox.getItemText (0), utf8 ("±1"));
}

//==============================================================================
TEST (KeyDisplay, CentsLabelsRoundHalvesAwayFromZero)
{
    // The minus sign is U+2212, written as its UTF-8 bytes. The literal is split because a hex
    // escape swallows all hex digits after it, so \x92 followed by 1 would be read as one number.
    // -0.49 gives a plain 0 without a sign.
    struct { double cents; const char* label; } cases[] = {
        { 0.0, "0" }, { 0.49, "0" }, { -0.49, "0" }, { -0.5, "\xe2\x88\x92" "1" }, { 0.5, "+1" },
        { 3.77, "+4" }, { -15.09, "\xe2\x88\x92" "15" }, { 150.0, "+150" } };
    for (auto c : cases)
        EXPECT_EQ (DremHostEditor::Keys::centsLabel (c.cents), utf8 (c.label)) << c.cents;
}

TEST (KeyDisplay, PixelsShowKararDotAndGoldLabelsOfTheTuning)
{
    auto p = makeProcessor();
    DremHostEditor::Keys keys (*p);
    // The size the keys have in the editor, 85.14 px for a white key; the pixel positions below
    // assume it.
    keys.setBounds (0, 0, 596, 126);
    const float kw = 596.0f / 7.0f;

    // White key slot i: the dot sits 10 px over the name box (16) over the label box (26).
    auto dotCentre = [&] (int slot) { return juce::Point<int> ((int) (slot * kw + kw / 2.0f), 126 - 26 - 16 - 10 + 3); };
    auto labelBox = [&] (int slot) { return juce::Rectangle<int> ((int) (slot * kw + 2.0f), 126 - 26, (int) kw - 4, 26); };

    struct Case { int makam, tonic; };
    for (auto c : { Case { 0, 0 }, Case { 0, 2 }, Case { 2, 7 } })
    {
        p->setMakam (c.makam);
        p->setTonic (c.tonic);
        const auto image = keys.createComponentSnapshot (keys.getLocalBounds(), true, 1.0f);

        for (int pc : octaveKeys::whites)
        {
            const int slot = octaveKeys::whiteSlot[(size_t) pc];
            const auto dot = dotCentre (slot);
            const bool karar = pc == c.tonic;
            // Gold follows the rounded label, not the exact offset: 0.4 cents reads as 0 and stays
            // plain. The offsets are taken from the octave that starts at MIDI note 60.
            const bool gold = karar || std::round (p->keyOffsets[(size_t) (60 + pc)]) != 0.0;
            const auto name = juce::String ("makam ") + juce::String (c.makam) + " tonic " + juce::String (c.tonic) + " key " + juce::String (pc);

            // Comparing two booleans checks both ways: the karar must have its dot, and the other
            // keys must not.
            EXPECT_EQ (distance (image.getPixelAt (dot.x, dot.y), palette::accent) < 8, karar) << name;
            EXPECT_EQ (nearestTo (image, labelBox (slot), palette::accentLo) < 40, gold) << name;
            EXPECT_EQ (nearestTo (image, labelBox (slot), palette::faint) < 12, ! gold) << name;
        }

        for (int pc : octaveKeys::blacks)
        {
            const int j = octaveKeys::blackLeftSlot[(size_t) pc];
            // A black key is 0.62 of a white one and centred on the boundary after slot j. For j =
            // 0 that is x 85, so it is 52.8 px wide and starts at 58.
            const float bw = 0.62f * kw;
            // The label box less its edges (antialiased key corners, the name's descender).
            const juce::Rectangle<int> box ((int) ((j + 1) * kw - bw / 2.0f) + 3, (int) (0.58f * 126 - 22) + 4, (int) bw - 6, 16);
            const bool gold = pc == c.tonic || std::round (p->keyOffsets[(size_t) (60 + pc)]) != 0.0;
            EXPECT_EQ (nearestTo (image, box, palette::accentHi) < 40, gold) << "black key " << pc << " tonic " << c.tonic;
            EXPECT_EQ (nearestTo (image, box, palette::muted) < 12, ! gold) << "black key " << pc << " tonic " << c.tonic;
        }
    }

    // The top of a white key is its gradient's first colour; the space between keys is clear.
    const auto image = keys.createComponentSnapshot (keys.getLocalBounds(), true, 1.0f);
    // Below the black keys, which end at y 73. The last case left the karar on another key, so no
    // dot lies here.
    EXPECT_LT (distance (image.getPixelAt ((int) (kw * 1.5f), 80), palette::keyWhite), 20);
    // x 85 is the boundary between the first two white keys, and alpha 0 means that nothing was
    // painted there.
    EXPECT_EQ (image.getPixelAt ((int) kw, 120).getAlpha(), 0);
}

TEST (KeyDisplay, BlackKeyNamesDrawTheSharpLegibleAndApartFromItsLetter)
{
    auto p = makeProcessor();
    DremHostEditor::Keys keys (*p);
    keys.setBounds (0, 0, 596, 126); // as in the editor
    const auto image = keys.createComponentSnapshot (keys.getLocalBounds(), true, 1.0f);
    const float kw = 596.0f / 7.0f, bw = 0.62f * kw, bh = 0.58f * 126.0f;

    for (int pc : octaveKeys::blacks)
    {
        const int j = octaveKeys::blackLeftSlot[(size_t) pc];
        // The name box, 16 px over the 22 px label box, less the key's rounded edges.
        const juce::Rectangle<int> box ((int) ((j + 1) * kw - bw / 2.0f) + 4, (int) (bh - 22 - 16), (int) bw - 8, 16);
        const auto ink = [&] (int x, int y)
        {
            // The background is taken at the box's left edge in the same row, so a shade that
            // changes down the key is not counted as ink. 0 is the bare key and 1 the text colour.
            const float bg = image.getPixelAt (box.getX(), y).getBrightness();
            return (image.getPixelAt (x, y).getBrightness() - bg) / (palette::muted.getBrightness() - bg);
        };

        // Runs of inked columns: the letter, then the sharp.
        std::vector<juce::Range<int>> runs;
        for (int x = box.getX(); x < box.getRight(); ++x)
        {
            bool inked = false;
            for (int y = box.getY(); y < box.getBottom(); ++y)
                inked = inked || ink (x, y) > 0.2f;
            // A column that does not touch the last run starts a new one. Ends are exclusive:
            // columns 5, 6, 7 and 9, 10 give the runs 5 to 8 and 9 to 11.
            if (inked && (runs.empty() || runs.back().getEnd() != x))
                runs.push_back ({ x, x + 1 });
            else if (inked)
                runs.back().setEnd (x + 1);
        }

        const auto name = DremHostEditor::displayNoteName (pc);
        // One run would mean that the letter and the sharp touch, three that one of them is broken
        // up. The ASSERT also guards the use of back() below.
        ASSERT_EQ (runs.size(), 2u) << name << ": the letter and the sharp, a clear column between them";
        const auto sharp = runs.back();
        // Starts inverted, so the first inked pixel sets both limits; with no ink the height comes
        // out negative and fails the check.
        int top = box.getBottom(), bottom = box.getY();
        for (int y = box.getY(); y < box.getBottom(); ++y)
            for (int x = sharp.getStart(); x < sharp.getEnd(); ++x)
                if (ink (x, y) > 0.2f)
                {
                    top = juce::jmin (top, y);
                    bottom = juce::jmax (bottom, y + 1);
                }
        EXPECT_GE (sharp.getLength(), 5) << name;
        EXPECT_GE (bottom - top, 8) << name;
    }
}
}
