#pragma once

// The editor of Brisqualen Host: chooses and scans synths, sets makam, karar, Scala scale,
// voices, bend range, MTS-ESP master mode and language, and shows one octave of the tuning.
//
//     auto* editor = processor.createEditor();   // a DremHostEditor, 680 x 480
//
// It owns no tuning or synth state: refresh re-reads the processor at construction and on
// every change message, and the controls act only through processor operations. The plug-in
// list with its scan and the .scl dialog stay in the editor; EN and TR write the processor's
// language flag directly.
//
// Message thread only.
//
// @see DremHostProcessor, DremLookAndFeel

#include "DremLookAndFeel.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <memory>

class DremHostProcessor;

//==============================================================================
/** Where every card and child of the editor sits, computed from its size alone. */
struct HostEditorLayout
{
    juce::Rectangle<int> synthCard, tuningCard, voicesCard, listCard;
    juce::Rectangle<int> enButton, trButton;
    juce::Rectangle<int> chooseSynthButton, editorButton, syncButton;
    juce::Rectangle<int> makamBox, kararBox, loadSclButton, keys;
    juce::Rectangle<int> voicesBox, bendBox, calibrateButton, mtsMasterToggle;
    juce::Rectangle<int> pluginList, scanButton, loadButton, closeButton;

    static HostEditorLayout compute (int width, int height);
};

//==============================================================================
class DremHostEditor : public juce::AudioProcessorEditor,
                       public juce::ChangeListener
{
public:
    explicit DremHostEditor (DremHostProcessor&);
    ~DremHostEditor() override;

    //==============================================================================
    void paint (juce::Graphics&) override;
    void resized() override;
    /** A change message of the processor: refresh. */
    void changeListenerCallback (juce::ChangeBroadcaster*) override;

    /** Re-reads the processor into every control, without notifications, and repaints. */
    void refresh();
    /** true: the plug-in list with Scan VST3, Load and Close; false: the three cards. */
    void showPluginList (bool);
    /** Opens the asynchronous .scl dialog; a chosen file goes to the processor's loadScl. */
    void chooseScl();

    //==============================================================================
    /** The Turkish spelling of a catalogue name when turkish is set and one exists. */
    static juce::String makamLabel (const char* name, bool turkish);
    /** The note name of a pitch class 0..11, sharps written "♯". */
    static juce::String displayNoteName (int pitchClass);
    /** The Turkish literal while the processor is Turkish, else the English one (UTF-8). */
    juce::String pickText (const char* english, const char* turkish) const;

    static constexpr int scalaItemId = 1000;
    static constexpr std::array<double, 9> bendChoices { 1, 2, 3, 4, 5, 7, 12, 24, 48 };

    //==============================================================================
    /** One octave of keys (60..71) with each key's cents, its name and a dot on the karar.
        Display only; reads the processor when painted.
    */
    class Keys : public juce::Component
    {
    public:
        explicit Keys (DremHostProcessor&);
        void paint (juce::Graphics&) override;

        /** A cents offset as the key shows it: rounded, "0", "+14" or "−22" (U+2212). */
        static juce::String centsLabel (double cents);

    private:
        void drawKeyLabel (juce::Graphics&, juce::Rectangle<float> key, int pitchClass, bool black);

        DremHostProcessor& processor;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Keys)
    };

    //==============================================================================
    // The children and the card areas, public so tests can act as a user would.
    DremHostProcessor& processor;
    DremLookAndFeel lookAndFeel;
    juce::Rectangle<int> synthCard, tuningCard, voicesCard;
    juce::TextButton chooseSynthButton, editorButton, syncButton, loadSclButton, calibrateButton,
                     scanButton, loadButton, closeButton, enButton, trButton;
    juce::ComboBox makamBox, kararBox, voicesBox, bendBox;
    juce::ToggleButton mtsMasterToggle;
    Keys keys;
    std::unique_ptr<juce::PluginListComponent> pluginList;
    std::unique_ptr<juce::FileChooser> fileChooser;

private:
    void addItems();
    void installHandlers();
    void drawHeader (juce::Graphics&);
    void drawControlCards (juce::Graphics&);

    juce::TooltipWindow tooltips { this, 600 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DremHostEditor)
};

/** The card surface of the editor: rounded 16, filled in card, outlined in lineFaint. */
void drawCard (juce::Graphics&, juce::Rectangle<int> card);
/** A card's caption in upper case, faint, at the top left of area (card.reduced (18, 14)). */
void drawCardCaption (juce::Graphics&, juce::Rectangle<int> area, const juce::String& text);
