// DremView: its layout, the card row's geometry and the keys it handles.

#include "DremView.h"

#include "ViewInput.h"

void DremView::resized()
{
    // The layout depends on the label texts of the current language as well as on the size, so it
    // is out of date after a change of either.
    layout = computeViewLayout (getWidth(), getHeight(), layoutTexts (language), glyphTextWidth);

    loadSclButton.setBounds (layout.loadSclBounds);
    exportSclButton.setBounds (layout.exportSclBounds);
    savePresetButton.setBounds (layout.savePresetBounds);
    presetNameEditor.setBounds (layout.presetNameBounds);
    octaveDownButton.setBounds (layout.octaveDownBounds);
    octaveUpButton.setBounds (layout.octaveUpBounds);
    stepDownButton.setBounds (layout.stepDownBounds);
    stepUpButton.setBounds (layout.stepUpBounds);
    centsEditor.setBounds (layout.centsEditorBounds);
    resetButton.setBounds (layout.resetBounds);
    allOctavesToggle.setBounds (layout.allOctavesBounds);
    inputBox.setBounds (layout.inputBoxBounds);

    // The background depends on the size alone, so a new layout at the same size keeps the
    // rendered picture.
    if (backgroundCache.getWidth() != getWidth() || backgroundCache.getHeight() != getHeight())
        backgroundCache = renderViewBackground (getWidth(), getHeight());

    // The markers jump to the new places instead of sliding there.
    anim.layoutChanged (maxCardScroll());
    markForAnimation();
}

//==============================================================================
std::vector<CardItem> DremView::cardItems() const
{
    // The leading :: picks the free function; without it the name would find this member.
    return ::cardItems (anim.currentTab, tuning.source, presets.size());
}

CardRowGeometry DremView::cardRow() const
{
    // Made afresh on each call, so the card count follows the current tab and preset list. The
    // scroll is the current position, not the target.
    return { layout.cardRow, anim.cardScroll, (int) cardItems().size() };
}

void DremView::keepSelectedCardVisible()
{
    // Works from the scroll target, so a row still in motion is judged by where it will stop.
    const int selected = selectedCardIndex (cardItems(), tuning.source, presets);
    anim.cardScrollTarget = scrollToShowCard (anim.cardScrollTarget, selected, layout.cardRow.getWidth(), maxCardScroll());
    markForAnimation();
}

void DremView::markForAnimation()
{
    dirty = true;
    scheduleTimer();
}

//==============================================================================
bool DremView::keyPressed (const juce::KeyPress& key)
{
    const int sel = tuning.selectedNote;

    // Up and down do the same as the step buttons. Returning true tells JUCE the key is used up;
    // false lets it travel on to the parent components.
    switch (viewKeyFor (key))
    {
        case ViewKey::left:     selectNote (sel - 1); return true;
        case ViewKey::right:    selectNote (sel + 1); return true;
        case ViewKey::up:       setSelectedCents (tuning.keyOffsets[(size_t) sel] + stepSize()); return true;
        case ViewKey::down:     setSelectedCents (tuning.keyOffsets[(size_t) sel] - stepSize()); return true;
        case ViewKey::pageUp:   shiftOctave (1); return true;
        case ViewKey::pageDown: shiftOctave (-1); return true;
        case ViewKey::none:     break;
    }

    return false;
}
