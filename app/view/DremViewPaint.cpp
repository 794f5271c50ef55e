// DremView: a plain drawing of the tuning over the cached background.

#include "DremView.h"

#include "TuningNames.h"

void DremView::paint (juce::Graphics& g)
{
    if (backgroundCache.isValid())
        g.drawImageAt (backgroundCache, 0, 0);
    else
        g.fillAll (palette::bg);

    g.setColour (palette::text);
    g.setFont (makeFont (20.0f, SemiBold));
    g.drawText (currentTuningName(), layout.headerArea, juce::Justification::centredLeft);

    g.setColour (palette::muted);
    g.setFont (makeFont (14.0f, Medium));
    g.drawText (uiText ("karar") + ": " + noteName (tuning.karar), layout.kararRow, juce::Justification::centredLeft);
    g.drawText (uiText ("octave", juce::String (tuning.octave)), layout.keyboardHeader.withTrimmedLeft (36),
                juce::Justification::centredLeft);

    const int sel = tuning.selectedNote;
    auto readout = layout.noteReadout;
    g.setColour (palette::text);
    g.setFont (makeFont (28.0f, SemiBold));
    g.drawText (noteNameWithOctave (sel), readout.removeFromTop (48), juce::Justification::centredLeft);
    g.setFont (makeFont (18.0f, Mono));
    g.drawText (juce::String (shownCents[sel], 2) + " " + uiText ("cents"), readout.removeFromTop (30),
                juce::Justification::centredLeft);

    if (animClock - statusTime < 2.8 && statusText.isNotEmpty())
    {
        g.setColour (statusIsError ? palette::error : palette::ok);
        g.drawText (statusText, layout.footerArea.withTrimmedLeft (getWidth() / 2), juce::Justification::centred);
    }
}
