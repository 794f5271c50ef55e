// DremView: what its buttons, editors and the input box do, and the output-mode choice.

#include "DremView.h"

#include "CentsText.h"

void DremView::installControlHandlers()
{
    octaveDownButton.onClick = [this] { shiftOctave (-1); };
    octaveUpButton.onClick   = [this] { shiftOctave (1); };

    stepDownButton.onClick = [this] { setSelectedCents (tuning.keyOffsets[(size_t) tuning.selectedNote] - stepSize()); };
    stepUpButton.onClick   = [this] { setSelectedCents (tuning.keyOffsets[(size_t) tuning.selectedNote] + stepSize()); };

    resetButton.onClick = [this]
    {
        applyTuning();
        setStatus (uiText ("resetDone"), false);
    };

    // The toggle has already flipped itself; only the state is saved.
    allOctavesToggle.onClick = [this] { markDirty (false); };

    loadSclButton.onClick    = [this] { chooseScl(); };
    exportSclButton.onClick  = [this] { chooseExport(); };
    savePresetButton.onClick = [this] { showPresetNameEditor(); };

    centsEditor.onReturnKey = [this]
    {
        applyCentsText();
        grabKeyboardFocus();
    };
    centsEditor.onEscapeKey = [this]
    {
        // Escape discards the typing: the shown value goes back before the focus leaves,
        // so the focus loss that follows has nothing to apply.
        centsEditor.setText (centsShownText, false);
        refreshEditControls();
        grabKeyboardFocus();
    };
    centsEditor.onFocusLost = [this]
    {
        if (centsFocusLossApplies (centsEditor.getText(), centsShownText))
            setSelectedCents (centsTyped (centsEditor.getText()));
        else
            refreshEditControls();

        // The whole text was selected when the focus came; JUCE would keep showing that
        // selection, dimmed, in an editor nobody types into.
        centsEditor.setHighlightedRegion ({});
    };

    presetNameEditor.onReturnKey = [this]
    {
        const auto name = presetNameEditor.getText();
        hidePresetNameEditor();
        grabKeyboardFocus();
        savePreset (name);
    };
    presetNameEditor.onEscapeKey = [this]
    {
        hidePresetNameEditor();
        grabKeyboardFocus();
    };
    presetNameEditor.onFocusLost = [this] { hidePresetNameEditor(); };

    inputBox.onChange = [this]
    {
        // The engine answers "devices" inside the send, which rebuilds this very box:
        // everything needed is read before.
        const int i = inputBox.getSelectedItemIndex();

        if (i >= 0 && i < inputIds.size())
        {
            const auto id = inputIds[i];
            juce::Component::SafePointer<DremView> self (this);
            sendToEngine (protocol::makeSelectInput (id));

            if (self == nullptr)
                return;
        }

        repaint (layout.footerArea);
    };
}

void DremView::applyCentsText()
{
    setSelectedCents (centsTyped (centsEditor.getText()));
}

void DremView::showPresetNameEditor()
{
    const auto& source = tuning.source;
    // A loaded preset offers its own name, so saving it again needs no retyping; any other source
    // offers the name of the current tuning.
    presetNameEditor.setText (source.kind == TuningSource::Kind::preset ? source.presetName : currentTuningName(), false);

    for (auto* b : { &loadSclButton, &exportSclButton, &savePresetButton })
        b->setVisible (false);

    // The editor has to be visible first, since a hidden component cannot take the focus.
    presetNameEditor.setVisible (true);
    presetNameEditor.grabKeyboardFocus();
    presetNameEditor.selectAll();
}

void DremView::hidePresetNameEditor()
{
    presetNameEditor.setVisible (false);

    for (auto* b : { &loadSclButton, &exportSclButton, &savePresetButton })
        b->setVisible (true);
}

void DremView::chooseOutputMode (const juce::String& mode)
{
    // Set before the send, so whatever the engine reports back during it stands and is not
    // overwritten afterwards.
    engineStatus.outputMode = mode;

    juce::Component::SafePointer<DremView> self (this);
    sendToEngine (protocol::makeSetOutputMode (mode));

    if (self == nullptr)
        return;

    // Only "auto" has a translated name; any mode other than "auto" and "mts" is announced as MPE.
    const auto name = mode == "auto" ? uiText ("auto") : mode == "mts" ? juce::String ("MTS-ESP") : juce::String ("MPE");
    setStatus (uiText ("modeSet", name), false);
    dirty = true;
    scheduleTimer();
    repaint (layout.footerArea);
}
