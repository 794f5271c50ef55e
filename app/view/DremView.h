#pragma once

// The program's main view.
//
//     DremView view ([&] (const juce::var& m) { engine.handleUi (m); });
//     engine.uiCallback = [&] (const juce::var& m) { view.handleEngineMessage (m); };
//
// DremView shows and edits the tuning and talks to the engine only through UiMessage
// objects: it sends them through the callback it is given and receives them in
// handleEngineMessage. Both directions are synchronous and run on the message thread; a
// send may call handleEngineMessage before it returns, so no operation keeps half-updated
// state across a send.
//
// The logic lives in plain classes beside it: TuningModel (the tuning and its edits),
// UiStateCodec (the saved state), SendScheduler (when tuning and state go out), UiText (the
// English/Turkish texts), UiMessages (the engine's status), ViewLayout (every rectangle) and
// ViewAnimation (every value that moves); every message is built and read by UiProtocol.
// Painting (ViewPaint.h) reads the layout and the animation as they stand.
//
// @see NativeView, TuningModel, UiStateCodec, SendScheduler, UiText, ViewLayout, ViewAnimation

#include "AppMenu.h"
#include "CardRow.h"
#include "DremLookAndFeel.h"
#include "PaintedRects.h"
#include "Presets.h"
#include "SendScheduler.h"
#include "TuningModel.h"
#include "UiMessages.h"
#include "UiStateCodec.h"
#include "UiText.h"
#include "ViewAnimation.h"
#include "ViewLayout.h"
#include "ViewPaint.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <vector>

//==============================================================================
/**
    The whole content of the main window.

    The constructor computes Rast on C and sends nothing; a posted call then sends "ready".
    The engine's "state" answer restores the saved view state and makes the view ready;
    without one, the view makes itself ready 800 ms after "ready". From then on every edit
    sends "setTuning" 30 ms and "saveState" 300 ms after the last change.

    Everything here runs on the message thread.
*/
class DremView : public juce::Component,
                 public juce::FileDragAndDropTarget,
                 public juce::TooltipClient,
                 public juce::Timer
{
public:
    using Sender = std::function<void (const juce::var&)>;

    /** sendToEngine must not be empty; it is called synchronously with every message. */
    explicit DremView (Sender sendToEngine);
    ~DremView() override;

    //==============================================================================
    /** One engine-to-view message: "devices", "port", "mts", "note" or "state"; any other
        type is ignored. May run nested inside one of the view's own sends. */
    void handleEngineMessage (const juce::var& message);

    //==============================================================================
    /** The text of a key in the current language (the key itself when unknown). */
    juce::String uiText (const char* key) const;
    /** The same, with every "%1" replaced by arg. */
    juce::String uiText (const char* key, const juce::String& arg) const;

    //==============================================================================
    // Tuning sources and editing. Each schedules its sends through markDirty.

    /** Recomputes the offsets from the source and tonic; hand edits are lost. */
    void applyTuning();
    /** Sets the selected key's offset (clamped to ±4800; the All-octaves switch decides
        whether its whole pitch class moves). A value that is not finite changes nothing. */
    void setSelectedCents (double cents);
    double stepSize() const                    { return tuning.stepSize(); }
    bool isArabicFamily() const                { return tuning.isArabicFamily(); }
    /** A makam on its default tonic, shown on its family's tab; an unknown index is ignored. */
    void selectMakam (int index);
    void setKarar (int k);
    void shiftOctave (int delta);
    void selectNote (int n);
    /** "tr" or, for any other code, "en". */
    void setLanguage (const juce::String& code);
    /** 0 Turkish makams, 1 Arabic makams, 2 My presets (clamped). */
    void selectTab (int t);

    juce::String currentTuningName() const;
    juce::String makamDisplayName (int i) const;
    juce::String familyLabel (int i) const;
    std::array<double, 12> currentTwelveCents() const { return tuning.currentTwelveCents(); }
    juce::String noteName (int pc) const;

    //==============================================================================
    // Saved view state.

    /** The UiState object of the current view. */
    juce::var buildUiState() const;
    /** Applies a saved state (an object or its JSON text); an invalid one changes nothing. */
    void applyUiState (const juce::var& state);

    //==============================================================================
    /** Marks the view for redrawing and, once the engine is ready, schedules "saveState"
        300 ms from now and, when sendTuning, "setTuning" 30 ms from now. */
    void markDirty (bool sendTuning);
    /** Shows a status toast for 2.8 s. */
    void setStatus (const juce::String& text, bool isError);

    //==============================================================================
    const TuningModel& getTuning() const noexcept        { return tuning; }
    const juce::String& getLanguage() const noexcept     { return language; }
    const EngineStatus& getEngineStatus() const noexcept { return engineStatus; }
    bool isEngineReady() const noexcept                  { return scheduler.isReady(); }
    bool isAllOctaves() const                            { return allOctavesToggle.getToggleState(); }
    const juce::String& getStatusText() const noexcept   { return statusText; }
    int getCurrentTab() const noexcept                   { return anim.currentTab; }
    int getHeldCount (int key) const                     { return heldCount[(size_t) juce::jlimit (0, 127, key)]; }

    //==============================================================================
    /** Everything under the child controls. */
    void paint (juce::Graphics&) override;
    /** The status toast and, while a .scl file is dragged over the view, the drop overlay:
        both above the child controls (a tooltip stays above the toast). */
    void paintOverChildren (juce::Graphics&) override;
    /** What paint draws: the layout, the tuning and the animation's values of this moment. */
    ViewPaintState paintState();
    /** Lays the view out for its size (ViewLayout) and places the children. */
    void resized() override;
    /** Left/Right select a note, Up/Down step its cents, Page Up/Down shift the octave;
        with Shift, Ctrl or Alt held no key is handled. */
    bool keyPressed (const juce::KeyPress&) override;

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseMove (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    /** Scrolls the card row under the pointer; anywhere else the parent gets the wheel. */
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;

    //==============================================================================
    // Geometry of the last layout, shared by painting, hit tests, tooltips and animation.

    const ViewLayout& getLayout() const noexcept          { return layout; }
    juce::Rectangle<float> keyRect (int pitchClass) const { return ::keyRect (layout, pitchClass); }
    int keyAtPoint (juce::Point<float> p) const           { return ::keyAtPoint (layout, p, tuning.octave); }
    std::vector<CardItem> cardItems() const;
    juce::Rectangle<float> cardRect (int i) const         { return cardRow().cardRect (i); }
    juce::Rectangle<float> deleteCrossRect (int i) const  { return cardRow().deleteCrossRect (i); }
    int cardAtPoint (juce::Point<float> p) const          { return cardRow().cardAtPoint (p, painted); }
    float maxCardScroll() const                           { return cardRow().maxScroll(); }

    /** Opens the app menu below the menu button; returns at once. */
    void showAppMenu();

    bool isInterestedInFileDrag (const juce::StringArray& files) override;
    void fileDragEnter (const juce::StringArray& files, int x, int y) override;
    void fileDragExit (const juce::StringArray& files) override;
    void filesDropped (const juce::StringArray& files, int x, int y) override;

    //==============================================================================
    // User presets (files in presetsFolder) and Scala files.

    /** Saves the current tuning under name and makes it the source; false, with an error
        toast, when nothing was saved (empty name, unwritable folder, values the list would
        not load back). */
    bool savePreset (const juce::String& name);
    /** Makes a listed preset the source and applies it. */
    void applyPreset (const PresetEntry& entry);
    /** Moves the file of presets[index] to the bin (or deletes it); the Empty entry stays. */
    void deletePreset (int index);
    const std::vector<PresetEntry>& getPresets() const noexcept   { return presets; }

    /** Loads a .scl file as the source; a file too large or invalid leaves all as it was. */
    void loadScl (const juce::File& file);
    /** The native open dialog for a .scl file. */
    void chooseScl();
    /** The native save dialog for the 12-note export. */
    void chooseExport();
    /** Writes the current tuning as a 12-note .scl file rooted on the tonic; true on success. */
    bool exportScl (const juce::File& file);

    /** "auto", "mts" or "mpe", picked in the footer: tells the engine and shows a toast. */
    void chooseOutputMode (const juce::String& mode);

    juce::String getTooltip() override;
    /** The tip getTooltip gives for the mouse at p (view coordinates). */
    juce::String tooltipAt (juce::Point<float> p);
    /** The app menu as showAppMenu opens it. */
    juce::PopupMenu buildAppMenu();

    //==============================================================================
    /** A screen key goes down (fromEngine: a note of a MIDI input, nothing is sent back). */
    void pressScreenKey (int key, int velocity, bool fromEngine);
    /** A screen key goes up; a key that is not down is ignored. */
    void releaseScreenKey (int key, bool fromEngine);

    /** One animation step at clock time t in seconds; the display refresh and, when that
        stalls, the timer call it. Repaints the view while something moves. */
    void tickAnimation (double t);

private:
    friend class DremViewProbe;   // tests reach the state through it

    //==============================================================================
    // Controls and screen keys.

    void createControls();
    void retranslate();
    void refreshEditControls();
    void rebuildInputList (const juce::String& wantedId);
    void rebuildMyPresets();
    void keepSelectedCardVisible();
    void installControlHandlers();
    void showPresetNameEditor();
    void hidePresetNameEditor();
    void applyCentsText();
    void exportChosen (const juce::File& chosen);
    void writeExport (const juce::File& file);

    CardRowGeometry cardRow() const;
    /** Sets dirty and starts the timer; nothing is sent. */
    void markForAnimation();

    //==============================================================================
    Sender sendToEngine;
    DremLookAndFeel lookAndFeel;

    TuningModel tuning;        // source, karar, selectedNote, octave and keyOffsets
    SendScheduler scheduler;   // engineReady and the due times of the two sends
    juce::String language { "en" };

    EngineStatus engineStatus;
    juce::var lastDevicesMessage;
    juce::StringArray inputIds;
    std::array<int, 128> heldCount {};
    // The screen key each pointer holds (mouse, pen or finger, by its kind and mouse source
    // index), so that two pointers on the keys both get their note-off.
    std::map<int, int> mouseKeys;

    // The animation clock's source in seconds; tests drive a synthetic one.
    std::function<double()> animNow { [] { return juce::Time::getMillisecondCounterHiRes() * 0.001; } };
    juce::VBlankAttachment vblank;
    ViewAnimation anim;
    bool dirty = true;         // something may still move or must be redrawn

    double statusTime = -10.0;
    juce::String statusText;
    bool statusIsError = false;

    int hoverCard = -1, hoverKarar = -1, hoverKey = -1;
    bool dragOver = false;
    ViewLayout layout;             // every rectangle of the last resized
    PaintedRects painted;          // the rectangles the last paint placed
    juce::Image backgroundCache;   // the background at the view's size
    PaintCache paintCache;         // blurred and layered images painting keeps between frames
    // The menu's links open here; tests record them instead.
    std::function<void (const juce::URL&)> openLink { openInDefaultBrowser };

    std::vector<PresetEntry> presets;
    juce::File presetsFolder { defaultPresetsFolder() };
    juce::String centsShownText;   // what refreshEditControls last wrote into centsEditor

    juce::TextButton octaveDownButton { "-" }, octaveUpButton { "+" };
    juce::TextButton stepDownButton, stepUpButton, resetButton;
    juce::TextButton loadSclButton, exportSclButton, savePresetButton;
    juce::ToggleButton allOctavesToggle;
    juce::TextEditor centsEditor, presetNameEditor;
    juce::ComboBox inputBox;

    std::unique_ptr<juce::FileChooser> fileChooser;
    juce::TooltipWindow tooltipWindow { this, 600 };

    //==============================================================================
    void timerCallback() override;
    void sendReady();
    void sendTuningNow();
    void animTick();
    void octaveChanged (int oldOctave);
    /** The visible child controls (the tooltip aside) into g, as the view paints them. */
    void paintControls (juce::Graphics& g);
    void updateOctaveButtons();
    // A running timer is left alone: restarting it on every event would starve it while
    // events come faster than 15 ms (wheel, drags).
    void scheduleTimer()                       { if (! isTimerRunning()) startTimer (15); }

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DremView)
};
