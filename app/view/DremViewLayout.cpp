// DremView: geometry, keys and a plain drawing of the tuning.

#include "DremView.h"

#include "TuningNames.h"

void DremView::resized()
{
    auto area = getLocalBounds();
    footerArea = area.removeFromBottom (juce::jmin (area.getHeight(), 50));
    auto content = area.reduced (20, 0);

    headerArea = content.removeFromTop (52);
    tabsArea = content.removeFromTop (96);
    cardRow = tabsArea.withTrimmedTop (36);
    content.removeFromTop (10);
    kararRow = content.removeFromTop (34);
    content.removeFromTop (8);
    content.removeFromBottom (12);

    const int panelWidth = juce::jmin (getWidth() >= 750 ? juce::jmin (300, getWidth() / 3 - 30) : 220, content.getWidth());
    notePanel = content.removeFromRight (panelWidth);
    content.removeFromRight (20);
    keyboardHeader = content.removeFromTop (32);
    content.removeFromTop (8);
    keyboardArea = content.reduced (6);

    auto tabRow = tabsArea.withHeight (28);
    savePresetButton.setBounds (tabRow.removeFromRight (110));
    exportSclButton.setBounds (tabRow.removeFromRight (110));
    loadSclButton.setBounds (tabRow.removeFromRight (100));
    presetNameEditor.setBounds (loadSclButton.getX(), tabsArea.getY(), tabsArea.getRight() - loadSclButton.getX(), 28);

    octaveDownButton.setBounds (keyboardHeader.getX(), keyboardHeader.getY() + 2, 28, 28);
    octaveUpButton.setBounds (keyboardHeader.getX() + 124, keyboardHeader.getY() + 2, 28, 28);

    auto inner = notePanel.reduced (18, 16);
    inner.removeFromTop (118);
    auto steps = inner.removeFromTop (32);
    stepDownButton.setBounds (steps.removeFromLeft ((steps.getWidth() - 8) / 2));
    stepUpButton.setBounds (steps.withTrimmedLeft (8));
    inner.removeFromTop (8);
    centsEditor.setBounds (inner.removeFromTop (32).withTrimmedRight (42));
    inner.removeFromTop (8);
    auto resetRow = inner.removeFromTop (28);
    resetButton.setBounds (resetRow.removeFromRight (juce::jmin (80, resetRow.getWidth())));
    allOctavesToggle.setBounds (resetRow.withTrimmedRight (8));

    auto footer = footerArea.reduced (20, 10);
    footer.removeFromLeft (80);
    inputBox.setBounds (footer.removeFromLeft (juce::jlimit (160, 230, 2 * getWidth() / 9)).withSizeKeepingCentre (juce::jlimit (160, 230, 2 * getWidth() / 9), 28));
}

bool DremView::keyPressed (const juce::KeyPress& key)
{
    const int sel = tuning.selectedNote;

    if (key == juce::KeyPress (juce::KeyPress::leftKey))          selectNote (sel - 1);
    else if (key == juce::KeyPress (juce::KeyPress::rightKey))    selectNote (sel + 1);
    else if (key == juce::KeyPress (juce::KeyPress::upKey))       setSelectedCents (tuning.keyOffsets[(size_t) sel] + stepSize());
    else if (key == juce::KeyPress (juce::KeyPress::downKey))     setSelectedCents (tuning.keyOffsets[(size_t) sel] - stepSize());
    else if (key == juce::KeyPress (juce::KeyPress::pageUpKey))   shiftOctave (1);
    else if (key == juce::KeyPress (juce::KeyPress::pageDownKey)) shiftOctave (-1);
    else return false;

    return true;
}

void DremView::paint (juce::Graphics& g)
{
    g.fillAll (palette::bg);

    g.setColour (palette::text);
    g.setFont (makeFont (20.0f, SemiBold));
    g.drawText (currentTuningName(), headerArea, juce::Justification::centredLeft);

    g.setColour (palette::muted);
    g.setFont (makeFont (14.0f, Medium));
    g.drawText (uiText ("karar") + ": " + noteName (tuning.karar), kararRow, juce::Justification::centredLeft);
    g.drawText (uiText ("octave", juce::String (tuning.octave)), keyboardHeader.withTrimmedLeft (36),
                juce::Justification::centredLeft);

    const int sel = tuning.selectedNote;
    auto readout = notePanel.reduced (18, 16).removeFromTop (118);
    g.setColour (palette::text);
    g.setFont (makeFont (28.0f, SemiBold));
    g.drawText (noteNameWithOctave (sel), readout.removeFromTop (48), juce::Justification::centredLeft);
    g.setFont (makeFont (18.0f, Mono));
    g.drawText (juce::String (shownCents[sel], 2) + " " + uiText ("cents"), readout.removeFromTop (30),
                juce::Justification::centredLeft);

    if (animClock - statusTime < 2.8 && statusText.isNotEmpty())
    {
        g.setColour (statusIsError ? palette::error : palette::ok);
        g.drawText (statusText, footerArea.withTrimmedLeft (getWidth() / 2), juce::Justification::centred);
    }
}
