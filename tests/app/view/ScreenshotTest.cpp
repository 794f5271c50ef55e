// The view in a real window under Xvfb: the input list open, and a preset saved through the
// name editor with real keyboard focus. Each case leaves a screenshot of the whole screen in
// BRISQUALEN_SCREENSHOT_DIR (default: the build folder's screenshots/).

#include "ViewWindowFixture.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace
{
    juce::var devicesMessage()
    {
        juce::Array<juce::var> inputs;
        inputs.add (makeObject ({ { "id", "usb-1" }, { "name", "Keystation 61" } }));
        inputs.add (makeObject ({ { "id", "usb-2" }, { "name", "Pads" } }));
        return makeObject ({ { "type", "devices" }, { "inputs", inputs }, { "selected", "usb-1" } });
    }
}

TEST_F (WindowTest, InputListOpen)
{
    ASSERT_TRUE (view->isShowing());
    view->handleEngineMessage (devicesMessage());
    EXPECT_EQ (probe->inputBox.getText(), "Keystation 61");

    probe->inputBox.showPopup();
    pumpFor (500);
    EXPECT_TRUE (probe->inputBox.isPopupActive());

    const auto shot = screenshot ("view-input-list-open");
    EXPECT_GT (shot.getSize(), 1000) << shot.getFullPathName();

    juce::PopupMenu::dismissAllActiveMenus();
    pumpFor (100);
}

TEST_F (WindowTest, PresetSavedThroughTheNameEditor)
{
    view->handleEngineMessage (devicesMessage());
    view->selectMakam (1);   // Ussak on D
    view->setSelectedCents (-7.25);

    probe->savePresetButton.onClick();
    pumpFor (100);
    ASSERT_TRUE (probe->presetNameEditor.hasKeyboardFocus (true));
    EXPECT_EQ (probe->presetNameEditor.getHighlightedText(), probe->presetNameEditor.getText());

    probe->presetNameEditor.insertTextAtCaret (u8 ("U\xc5\x9f\xc5\x9f""ak benim"));
    probe->presetNameEditor.keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    pumpFor (400);

    EXPECT_FALSE (probe->presetNameEditor.isVisible());
    EXPECT_TRUE (probe->savePresetButton.isVisible());
    EXPECT_TRUE (view->hasKeyboardFocus (false)) << "the view takes the focus back";
    EXPECT_EQ (view->getStatusText(), u8 ("Preset \xe2\x80\x9cU\xc5\x9f\xc5\x9f""ak benim\xe2\x80\x9d saved"));
    EXPECT_TRUE (probe->presetsFolder.getChildFile (u8 ("U\xc5\x9f\xc5\x9f""ak benim.json")).existsAsFile());

    const auto shot = screenshot ("view-preset-saved");
    EXPECT_GT (shot.getSize(), 1000) << shot.getFullPathName();
}

TEST_F (WindowTest, CentsEditorWithRealFocus)
{
    auto& editor = probe->centsEditor;
    const int sel = view->getTuning().selectedNote;
    const double exact = view->getTuning().keyOffsets[(size_t) sel];

    // Typed and Return: applied, and the focus goes back to the view.
    editor.grabKeyboardFocus();
    pumpFor (50);
    editor.setText ("-3,25", false);
    editor.keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    pumpFor (50);
    EXPECT_DOUBLE_EQ (view->getTuning().keyOffsets[(size_t) sel], -3.25);
    EXPECT_FALSE (editor.hasKeyboardFocus (true));
    EXPECT_EQ (editor.getText(), "-3.25");

    // Typed and Escape: nothing applied.
    probe->resetButton.onClick();
    editor.grabKeyboardFocus();
    pumpFor (50);
    editor.setText ("99", false);
    editor.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
    pumpFor (50);
    EXPECT_EQ (view->getTuning().keyOffsets[(size_t) sel], exact);
    EXPECT_FALSE (editor.hasKeyboardFocus (true));

    // Focus in and out without typing: the key keeps its full value.
    editor.grabKeyboardFocus();
    pumpFor (50);
    view->grabKeyboardFocus();
    pumpFor (50);
    EXPECT_EQ (view->getTuning().keyOffsets[(size_t) sel], exact);
}

TEST_F (WindowTest, ExportAsksBeforeReplacingAFileTheDialogDidNotName)
{
    const auto dir = home.getChildFile ("export");
    const auto existing = dir.getChildFile ("rast.scl");
    writeBytes (existing, "old");

    const auto alertShown = []
    {
        return dynamic_cast<juce::AlertWindow*> (juce::Component::getCurrentlyModalComponent());
    };

    // Typed "rast": the dialog saw no file of that name, but "rast.scl" exists.
    for (const int answer : { 0, 1 })
    {
        probe->exportChosen (dir.getChildFile ("rast"));
        pumpFor (200);
        auto* alert = alertShown();
        ASSERT_NE (alert, nullptr) << "no question asked";
        EXPECT_EQ (readBytes (existing), "old") << "replaced before the answer";
        EXPECT_EQ (alert->getName(), "Export Scala file");

        if (answer == 1)
            screenshot ("view-export-replace-question");

        alert->exitModalState (answer);   // 1 Replace, 0 Cancel
        pumpFor (200);
        EXPECT_EQ (alertShown(), nullptr);
        if (answer == 0)
        {
            EXPECT_EQ (readBytes (existing), "old") << "cancel keeps the file";
        }
    }
    EXPECT_EQ (readBytes (existing).rfind ("! rast.scl\n", 0), 0u);
    EXPECT_EQ (view->getStatusText(), "Exported rast.scl");

    // A name that needs no ending added, or a new file, is written at once.
    probe->exportChosen (dir.getChildFile ("fresh"));
    pumpFor (100);
    EXPECT_EQ (alertShown(), nullptr);
    EXPECT_TRUE (dir.getChildFile ("fresh.scl").existsAsFile());
}
