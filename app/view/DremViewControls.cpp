// DremView: its child controls and the screen keys.

#include "DremView.h"

#include "CentsText.h"
#include "InputList.h"
#include "TuningNames.h"

void DremView::createControls()
{
    for (auto* b : { &octaveDownButton, &octaveUpButton })
    {
        b->getProperties().set ("glyph", true);
        addAndMakeVisible (*b);
    }
    octaveDownButton.setButtonText (minusSign());

    allOctavesToggle.setToggleState (true, juce::dontSendNotification);

    for (auto* c : std::initializer_list<juce::Component*> { &stepDownButton, &stepUpButton, &resetButton,
                                                             &allOctavesToggle, &loadSclButton,
                                                             &exportSclButton, &savePresetButton })
        addAndMakeVisible (*c);

    for (auto* b : { &loadSclButton, &exportSclButton, &savePresetButton, &resetButton })
        b->getProperties().set ("quiet", true);

    centsEditor.setFont (makeFont (14.0f, Mono));
    centsEditor.setJustification (juce::Justification::centred);
    // The length limit leaves room for the widest offset shown, "-4800,00", which takes eight
    // characters.
    centsEditor.setInputRestrictions (centsEditorMaxLength, centsEditorCharacters);
    centsEditor.setSelectAllWhenFocused (true);
    addAndMakeVisible (centsEditor);

    presetNameEditor.setFont (makeFont (12.5f, Medium));
    presetNameEditor.setJustification (juce::Justification::centredLeft);
    presetNameEditor.setIndents (12, 0);
    addChildComponent (presetNameEditor);

    addAndMakeVisible (inputBox);

    installControlHandlers();
}

void DremView::retranslate()
{
    octaveDownButton.setTooltip (uiText ("octDown"));
    octaveUpButton.setTooltip (uiText ("octUp"));
    resetButton.setButtonText (uiText ("reset"));
    resetButton.setTooltip (uiText ("resetTip"));
    allOctavesToggle.setButtonText (uiText ("allOct"));
    allOctavesToggle.setTooltip (uiText ("allOctTip"));
    centsEditor.setTooltip (uiText ("centsTip"));
    inputBox.setTooltip (uiText ("midiTip"));
    inputBox.setTextWhenNothingSelected (uiText ("searching"));
    loadSclButton.setButtonText (uiText ("loadScl"));
    loadSclButton.setTooltip (uiText ("loadSclTip"));
    exportSclButton.setButtonText (uiText ("exportScl"));
    exportSclButton.setTooltip (uiText ("exportTip"));
    savePresetButton.setButtonText (uiText ("savePreset"));
    savePresetButton.setTooltip (uiText ("saveTip"));
    presetNameEditor.setTextToShowWhenEmpty (uiText ("presetName"), palette::faint);

    // The items hold translated texts, so the list is rebuilt; the selection is carried over by
    // id, as its text may differ now.
    rebuildInputList (inputIdToKeep (inputIds, inputBox.getSelectedItemIndex(), lastDevicesMessage));
    refreshEditControls();
    // Called by hand: the size is unchanged, so JUCE would not lay the view out again for the new
    // texts.
    resized();
    repaint();
}

// Rewrites the step buttons and the cents editor from the tuning. A step of 50 is labelled as a
// quarter, with "50.00" in the tooltips; any other step is labelled as a comma.
void DremView::refreshEditControls()
{
    const double step = stepSize();
    const auto unit = uiText (step == 50.0 ? "quarter" : "comma");

    stepDownButton.setButtonText (minusSign() + " " + unit);
    stepUpButton.setButtonText ("+ " + unit);
    stepDownButton.setTooltip (uiText ("flatter", stepShown (step)));
    stepUpButton.setTooltip (uiText ("sharper", stepShown (step)));

    // While the user types, the text is theirs.
    if (! centsEditor.hasKeyboardFocus (true))
    {
        // Remembered so that leaving the editor can tell an untouched text from a typed one.
        centsShownText = centsShown (tuning.keyOffsets[(size_t) tuning.selectedNote], language == "tr");
        centsEditor.setText (centsShownText, false);
    }

    repaint (layout.notePanel);
}

void DremView::rebuildInputList (const juce::String& wantedId)
{
    const auto list = buildInputList (lastDevicesMessage, wantedId,
                                      { uiText ("noInput"), uiText ("allInputs"), uiText ("noDevices") });
    // The ids and names share one order, so the box's item index also finds the id in inputIds.
    inputIds = list.ids;
    inputBox.clear (juce::dontSendNotification);

    // Item ids start at 1, because ComboBox reserves 0 for no selection.
    for (int i = 0; i < list.names.size(); ++i)
        inputBox.addItem (list.names[i], i + 1);

    if (list.selected >= 0)
        inputBox.setSelectedItemIndex (list.selected, juce::dontSendNotification);
}

// Counts holders instead of setting a flag: the mouse and a MIDI input both on key 60 make 2, and
// the key stays down until both let go. key must lie in 0..127, as it indexes heldCount directly.
void DremView::pressScreenKey (int key, int velocity, bool fromEngine)
{
    ++heldCount[(size_t) key];
    dirty = true;
    scheduleTimer();
    anim.keyPressed (key, animNow());

    // The floor of 1 matters, since MIDI reads a note-on with velocity 0 as a note-off. The count
    // is already raised here because the engine may answer inside this call.
    if (! fromEngine)
        sendToEngine (protocol::makeNoteOn (key, juce::jlimit (1, 127, velocity)));

    repaint();
}

void DremView::releaseScreenKey (int key, bool fromEngine)
{
    // Keeps the count from going below zero; a stray release sends no note-off either.
    if (heldCount[(size_t) key] <= 0)
        return;

    --heldCount[(size_t) key];
    dirty = true;
    scheduleTimer();

    if (! fromEngine)
        sendToEngine (protocol::makeNoteOff (key));

    repaint();
}
