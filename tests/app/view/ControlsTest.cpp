/*
 * Drives the view's controls without a window system event: the tests call the controls' handlers
 * directly or hand the view engine messages, then look at the tuning, the widgets and the messages
 * recorded in sent. The fixture supplies view, probe (access to the widgets), sent and the answer
 * hook that plays the engine's reply. Steps within a test build on one another, so an inserted
 * click or a moved clear() shifts the values expected further down.
 */
#include "ViewFixture.h"

#include "Makams.h"

namespace
{
    // Builds the engine's "devices" message with two fixed inputs. The selected id may be one of
    // theirs, "*" for the entry covering both, empty for no input, or an id that is not in the
    // list.
    juce::var devicesMessage (const juce::String& selected)
    {
        juce::Array<juce::var> inputs;
        inputs.add (makeObject ({ { "id", "a1" }, { "name", "Keys A" } }));
        inputs.add (makeObject ({ { "id", "b2" }, { "name", "Pads B" } }));
        return makeObject ({ { "type", "devices" }, { "inputs", inputs }, { "selected", selected } });
    }

    // Reads the texts in display order, so one comparison covers the number, order and wording of
    // the items.
    juce::StringArray itemsOf (juce::ComboBox& box)
    {
        juce::StringArray items;
        for (int i = 0; i < box.getNumItems(); ++i)
            items.add (box.getItemText (i));
        return items;
    }
}

using Controls = ViewTest;

TEST_F (Controls, ButtonsCarryTheirLookPropertiesAndTexts)
{
    for (auto* b : { &probe->octaveDownButton, &probe->octaveUpButton })
        EXPECT_TRUE ((bool) b->getProperties()["glyph"]);
    for (auto* b : { &probe->resetButton, &probe->loadSclButton, &probe->exportSclButton, &probe->savePresetButton })
        EXPECT_TRUE ((bool) b->getProperties()["quiet"]) << b->getButtonText();
    // Tests for absence with contains(), because a missing property and one set to false both
    // convert to false.
    for (auto* b : { &probe->stepDownButton, &probe->stepUpButton })
        EXPECT_FALSE (b->getProperties().contains ("glyph") || b->getProperties().contains ("quiet"));

    // The bytes are UTF-8 for the minus sign U+2212, not the ASCII hyphen, so comparing with "-"
    // would fail.
    EXPECT_EQ (probe->octaveDownButton.getButtonText(), u8 ("\xe2\x88\x92"));
    EXPECT_EQ (probe->octaveUpButton.getButtonText(), "+");
    EXPECT_EQ (probe->stepDownButton.getButtonText(), u8 ("\xe2\x88\x92 comma"));
    EXPECT_EQ (probe->stepUpButton.getButtonText(), "+ comma");
    EXPECT_EQ (probe->stepDownButton.getTooltip(), u8 ("22.64 \xc2\xa2 flatter"));
    EXPECT_EQ (probe->resetButton.getTooltip(), "Drop manual edits and re-apply the tuning");
    EXPECT_EQ (probe->inputBox.getTextWhenNothingSelected(), u8 ("Searching\xe2\x80\xa6"));
    EXPECT_TRUE (probe->allOctavesToggle.getToggleState());
    EXPECT_FALSE (probe->presetNameEditor.isVisible());

    // An Arabic makam steps in quarter tones; in Turkish the tooltip's step keeps its point.
    view->selectMakam (16);
    view->setLanguage ("tr");
    EXPECT_EQ (probe->stepUpButton.getButtonText(), u8 ("+ \xc2\xbc ton"));
    EXPECT_EQ (probe->stepUpButton.getTooltip(), u8 ("50.00 \xc2\xa2 tiz"));
    // Returning to makam 0 must bring the comma step back: the tooltip goes from 50.00 to 22.64
    // cents with the language still Turkish.
    view->selectMakam (0);
    EXPECT_EQ (probe->stepDownButton.getTooltip(), u8 ("22.64 \xc2\xa2 pes"));
    // The literal is split before the f because a hex escape takes in as many hex digits as
    // follow; unsplit, \xb1f would be read as a single, too large character.
    EXPECT_EQ (probe->resetButton.getButtonText(), u8 ("S\xc4\xb1""f\xc4\xb1rla"));
}

TEST_F (Controls, ButtonClicksEditTheTuning)
{
    // The selected note doubles as the index into keyOffsets, so sel + 12 is the same pitch class
    // one octave higher.
    const int sel = view->getTuning().selectedNote;
    const double before = view->getTuning().keyOffsets[(size_t) sel];

    probe->stepUpButton.onClick();
    EXPECT_NEAR (view->getTuning().keyOffsets[(size_t) sel], before + commaCents, 1e-9);
    EXPECT_NEAR (view->getTuning().keyOffsets[(size_t) sel + 12], before + commaCents, 1e-9);   // All octaves on
    probe->stepDownButton.onClick();
    probe->stepDownButton.onClick();
    // One step up and two down leave the key one comma below its start, which shows that steps add
    // to the current value.
    EXPECT_NEAR (view->getTuning().keyOffsets[(size_t) sel], before - commaCents, 1e-9);

    probe->resetButton.onClick();
    EXPECT_NEAR (view->getTuning().keyOffsets[(size_t) sel], before, 1e-9);
    EXPECT_EQ (view->getStatusText(), "Values reset");

    probe->octaveUpButton.onClick();
    EXPECT_EQ (view->getTuning().octave, 5);
    // Changing the octave moves the selection along with it, by 12 keys.
    EXPECT_EQ (view->getTuning().selectedNote, sel + 12);
    probe->octaveDownButton.onClick();
    probe->octaveDownButton.onClick();
    EXPECT_EQ (view->getTuning().octave, 3);

    // The octave buttons are enabled exactly while a further step is possible.
    for (int i = 0; i < 12; ++i)
        probe->octaveUpButton.onClick();
    // Calling onClick directly bypasses the button's disabled state, so the surplus clicks reach
    // the handler and the limit has to hold there too. From octave 3, five of the twelve clicks
    // reach 8 and the other seven change nothing.
    EXPECT_EQ (view->getTuning().octave, 8);
    EXPECT_FALSE (probe->octaveUpButton.isEnabled());
    EXPECT_TRUE (probe->octaveDownButton.isEnabled());
    for (int i = 0; i < 12; ++i)
        probe->octaveDownButton.onClick();
    EXPECT_EQ (view->getTuning().octave, -1);
    EXPECT_FALSE (probe->octaveDownButton.isEnabled());
    EXPECT_TRUE (probe->octaveUpButton.isEnabled());
    for (int i = 0; i < 4; ++i)
        probe->octaveUpButton.onClick();

    // The state is set silently and the handler then called by hand, so it runs once and reads the
    // new state. The four clicks before this brought the octave from -1 back to 3.
    probe->allOctavesToggle.setToggleState (false, juce::dontSendNotification);
    probe->allOctavesToggle.onClick();
    EXPECT_FALSE (view->isAllOctaves());
    probe->stepUpButton.onClick();
    EXPECT_NEAR (view->getTuning().keyOffsets[(size_t) view->getTuning().selectedNote + 12], before, 1e-9);
    EXPECT_TRUE (sent.empty()) << "nothing goes out before the engine is ready";
}

TEST_F (Controls, InputListComesFromTheDevicesMessage)
{
    EXPECT_EQ (probe->inputBox.getNumItems(), 0);

    view->handleEngineMessage (devicesMessage ("*"));
    EXPECT_EQ (itemsOf (probe->inputBox), juce::StringArray ("No input", "All inputs", "Keys A", "Pads B"));
    EXPECT_EQ (probe->inputBox.getSelectedItemIndex(), 1);
    // inputIds runs parallel to the box's items: the index of an item is the index of its id, with
    // "" for No input and "*" for All inputs.
    EXPECT_EQ (probe->inputIds, juce::StringArray ("", "*", "a1", "b2"));
    // Filling the box and selecting an item from a message must not count as the user's choice, or
    // the engine would be sent its own selection back.
    EXPECT_TRUE (sent.empty());

    // Picking an input tells the engine, which answers with "devices" from inside the send.
    answer = [this] (const juce::var& m)
    {
        if (m["type"] == "selectInput")
            view->handleEngineMessage (devicesMessage (m["id"].toString()));
    };
    // The synchronous notification runs the change handler before this call returns, and the
    // answer refills the box while that handler is still sending. Exactly one selectInput proves
    // that the refill does not set off another.
    probe->inputBox.setSelectedItemIndex (3, juce::sendNotificationSync);
    ASSERT_EQ (sentOf ("selectInput").size(), 1u);
    EXPECT_EQ (sentOf ("selectInput")[0]["id"].toString(), "b2");
    EXPECT_EQ (probe->inputBox.getSelectedItemIndex(), 3);

    probe->inputBox.setSelectedItemIndex (0, juce::sendNotificationSync);
    EXPECT_EQ (sentOf ("selectInput").back()["id"].toString(), "");

    // An input the engine names but no longer lists shows No input and sends nothing.
    sent.clear();
    view->handleEngineMessage (devicesMessage ("gone"));
    EXPECT_EQ (probe->inputBox.getSelectedItemIndex(), 0);
    EXPECT_TRUE (sent.empty());

    // With an empty list, one placeholder item replaces even the two fixed entries.
    view->handleEngineMessage (makeObject ({ { "type", "devices" }, { "inputs", juce::Array<juce::var>() } }));
    EXPECT_EQ (itemsOf (probe->inputBox), juce::StringArray ("No devices found"));

    // A language switch keeps the selection and translates the fixed items.
    view->handleEngineMessage (devicesMessage ("a1"));
    view->setLanguage ("tr");
    EXPECT_EQ (itemsOf (probe->inputBox)[1], u8 ("T\xc3\xbcm giri\xc5\x9fler"));
    // Index 2 is "a1", after the two fixed entries.
    EXPECT_EQ (probe->inputBox.getSelectedItemIndex(), 2);
}

TEST_F (Controls, OutputModeGoesToTheEngineWithAToast)
{
    struct Case { const char* mode; const char* language; const char* toast; };
    const Case cases[] = {
        { "mts", "en", "Output: MTS-ESP" },
        { "mpe", "en", "Output: MPE" },
        { "auto", "en", "Output: Auto" },
        { "auto", "tr", "\xc3\x87\xc4\xb1k\xc4\xb1\xc5\x9f: Otomatik" },
    };
    for (const auto& c : cases)
    {
        view->setLanguage (c.language);
        // Cleared after the language switch, so that the check below sees just what
        // chooseOutputMode sends.
        sent.clear();
        view->chooseOutputMode (c.mode);
        ASSERT_EQ (sentTypes(), juce::StringArray ("setOutputMode")) << c.mode;
        EXPECT_EQ (sent[0]["mode"].toString(), c.mode);
        EXPECT_EQ (view->getEngineStatus().outputMode, c.mode);
        EXPECT_EQ (view->getStatusText(), u8 (c.toast));
    }
}

TEST_F (Controls, ScreenKeysSendNoteOnAndNoteOffOnce)
{
    view->pressScreenKey (60, 100, false);
    // The last argument tells the MIDI keyboard (true) from the screen (false). Both raise the
    // held count, but a keyboard press sends no noteOn from here.
    view->pressScreenKey (60, 90, true);    // the MIDI keyboard holds it too
    ASSERT_EQ (sentTypes(), juce::StringArray ("noteOn"));
    EXPECT_EQ ((int) sent[0]["key"], 60);
    EXPECT_EQ ((int) sent[0]["vel"], 100);
    EXPECT_EQ (view->getHeldCount (60), 2);

    view->releaseScreenKey (60, false);
    // The noteOff follows the screen's release although the count is still 1; waiting for zero
    // would leave the screen's note sounding.
    EXPECT_EQ (sentTypes(), juce::StringArray ("noteOn", "noteOff"));
    EXPECT_EQ ((int) sent[1]["key"], 60);
    EXPECT_EQ (view->getHeldCount (60), 1);   // still lit by the keyboard
    view->releaseScreenKey (60, true);
    view->releaseScreenKey (60, false);       // an extra release changes nothing
    EXPECT_EQ (sentTypes().size(), 2);
    EXPECT_EQ (view->getHeldCount (60), 0);

    // Velocities are limited to 1..127. The lower bound matters because MIDI reads a note-on with
    // velocity 0 as a note-off. Index 0 of the noteOn list is still key 60 from above.
    view->pressScreenKey (61, 0, false);
    view->pressScreenKey (62, 200, false);
    EXPECT_EQ ((int) sentOf ("noteOn")[1]["vel"], 1);
    EXPECT_EQ ((int) sentOf ("noteOn")[2]["vel"], 127);
}

TEST_F (Controls, CentsEditorTakesACommaAndAPoint)
{
    auto& editor = probe->centsEditor;
    const int sel = view->getTuning().selectedNote;   // E4: Rast's E is 15.09 cents flat
    EXPECT_EQ (editor.getText(), "-15.09");

    // Either decimal sign is accepted, values are limited to 4800 cents both ways, and an empty
    // text confirmed with Return means 0.
    struct Case { const char* typed; double value; };
    for (const auto& c : { Case { "-3,25", -3.25 }, Case { "7.5", 7.5 }, Case { "+12,5", 12.5 },
                           Case { "5000", 4800.0 }, Case { "-9999", -4800.0 }, Case { "", 0.0 } })
    {
        // The false suppresses the text change notification, so the value is applied by the Return
        // handler alone.
        editor.setText (c.typed, false);
        editor.onReturnKey();
        EXPECT_DOUBLE_EQ (view->getTuning().keyOffsets[(size_t) sel], c.value) << c.typed;
    }

    view->setSelectedCents (12.5);
    view->setLanguage ("tr");
    EXPECT_EQ (editor.getText(), "12,50");
    view->setLanguage ("en");
    EXPECT_EQ (editor.getText(), "12.50");
}

TEST_F (Controls, CentsEditorEscapeAndFocusLoss)
{
    auto& editor = probe->centsEditor;
    const int sel = view->getTuning().selectedNote;
    // Seventeen commas of 1200/53 cents make 384.9057, which is 15.0943 below the 400 cents of an
    // equal-tempered E.
    const double exact = view->getTuning().keyOffsets[(size_t) sel];   // -15.0943...

    // Leaving the untouched editor keeps the key's full value, not the two shown decimals.
    editor.onFocusLost();
    // Compared exactly on purpose: reading the shown "-15.09" back would move the key by about
    // 0.004 cents, and repeated focus changes must not alter the tuning.
    EXPECT_EQ (view->getTuning().keyOffsets[(size_t) sel], exact);

    // Escape discards what was typed.
    editor.setText ("33", false);
    editor.onEscapeKey();
    EXPECT_EQ (editor.getText(), "-15.09");
    // Leaving the editor after Escape must find the restored text and count it as untouched, not
    // apply the 33.
    editor.onFocusLost();
    EXPECT_EQ (view->getTuning().keyOffsets[(size_t) sel], exact);

    // Focus loss applies a typed number, and restores the value for a text without digits.
    editor.setText ("4,75", false);
    editor.onFocusLost();
    EXPECT_DOUBLE_EQ (view->getTuning().keyOffsets[(size_t) sel], 4.75);
    EXPECT_EQ (editor.getText(), "4.75");
    // A lone sign holds no number, so the earlier 4.75 stays; it is not taken as 0.
    editor.setText ("-", false);
    editor.onFocusLost();
    EXPECT_DOUBLE_EQ (view->getTuning().keyOffsets[(size_t) sel], 4.75);
    EXPECT_EQ (editor.getText(), "4.75");
}

TEST_F (Controls, PresetNameEditorTakesThePlaceOfTheFileButtons)
{
    probe->savePresetButton.onClick();
    EXPECT_TRUE (probe->presetNameEditor.isVisible());
    EXPECT_EQ (probe->presetNameEditor.getText(), u8 ("Rast C (53-TET \xc2\xb7 AEU)"));
    for (auto* b : { &probe->loadSclButton, &probe->exportSclButton, &probe->savePresetButton })
        EXPECT_FALSE (b->isVisible());

    probe->presetNameEditor.onEscapeKey();
    EXPECT_FALSE (probe->presetNameEditor.isVisible());
    for (auto* b : { &probe->loadSclButton, &probe->exportSclButton, &probe->savePresetButton })
        EXPECT_TRUE (b->isVisible());
    EXPECT_FALSE (probe->presetsFolder.exists()) << "Escape saves nothing";

    probe->savePresetButton.onClick();
    // Losing the focus cancels here, unlike in the cents editor, where it applies what was typed.
    // A preset file is written on Return.
    probe->presetNameEditor.onFocusLost();
    EXPECT_FALSE (probe->presetNameEditor.isVisible());
    EXPECT_FALSE (probe->presetsFolder.exists());

    probe->savePresetButton.onClick();
    probe->presetNameEditor.setText ("My Rast", false);
    probe->presetNameEditor.onReturnKey();
    EXPECT_FALSE (probe->presetNameEditor.isVisible());
    // The typed name becomes the file name, and saving creates the folder, which did not exist
    // until now.
    EXPECT_TRUE (probe->presetsFolder.getChildFile ("My Rast.json").existsAsFile());

    // From a preset source the editor proposes the preset's own name.
    probe->savePresetButton.onClick();
    EXPECT_EQ (probe->presetNameEditor.getText(), "My Rast");
}
