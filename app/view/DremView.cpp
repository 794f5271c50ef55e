/*
 * Connects the tuning model, the controls and the animation with the engine, which it talks to
 * through messages. Engine messages enter at handleEngineMessage and update status, keys or the
 * whole view state. Edits go the other way: they change the model, refresh the controls and call
 * markDirty, and timerCallback later sends what the scheduler reports as due. The dirty flag asks
 * for animation steps and keeps the timer running. Sending may delete the view, so code that goes
 * on after a send checks a SafePointer first.
 */
#include "DremView.h"

#include "TuningNames.h"
#include "ViewAnimation.h"

#include <cmath>

DremView::DremView (Sender sendToEngineIn)
    : sendToEngine (std::move (sendToEngineIn)),
      scheduler ([] { return juce::Time::getMillisecondCounter(); }),
      vblank (this, [this] { animTick(); })
{
    jassert (sendToEngine != nullptr);

    createControls();

    setLookAndFeel (&lookAndFeel);
    setWantsKeyboardFocus (true);
    setOpaque (true);

    retranslate();
    applyTuning();

    anim.showCents (tuning.keyOffsets);

    // Posted, not called, so "ready" goes out after the constructor has returned; a view deleted
    // before then sends nothing.
    juce::MessageManager::callAsync ([safe = juce::Component::SafePointer<DremView> (this)]
    {
        if (safe != nullptr)
            safe->sendReady();
    });

    // Setting the size makes JUCE call resized, so it comes after the controls have been created.
    setSize (820, 520);
}

DremView::~DremView()
{
    // Keys still held by a mouse or touch pointer get their note-off here, as no release will
    // reach this view any more.
    for (const auto& [pointer, key] : mouseKeys)
        sendToEngine (protocol::makeNoteOff (key));

    // JUCE requires a look-and-feel to be detached before it is destroyed, and this one is a
    // member.
    setLookAndFeel (nullptr);
}

//==============================================================================
juce::String DremView::uiText (const char* key) const
{
    // The leading :: picks the free function; a plain uiText would find this class's own
    // overloads.
    return ::uiText (language, key);
}

juce::String DremView::uiText (const char* key, const juce::String& arg) const
{
    return ::uiText (language, key, arg);
}

//==============================================================================
void DremView::handleEngineMessage (const juce::var& message)
{
    using protocol::ToView;

    switch (protocol::typeToView (message))
    {
        case ToView::devices:
            lastDevicesMessage = message;
            rebuildInputList (protocol::readDevices (message).selected);
            repaint (layout.footerArea);
            break;

        case ToView::port:
            engineStatus.applyPort (message);
            dirty = true;
            scheduleTimer();
            repaint (layout.footerArea);
            break;

        case ToView::mts:
            engineStatus.applyMts (message);
            repaint (layout.footerArea);
            break;

        case ToView::note:
            if (const auto note = protocol::readNote (message))
            {
                if (note->on)
                    pressScreenKey (note->key, note->velocity, true);
                else
                    releaseScreenKey (note->key, true);
            }
            break;

        case ToView::state:
            applyUiState (protocol::readState (message));
            scheduler.stateReceived();
            dirty = true;
            scheduleTimer();
            repaint();
            break;

        case ToView::settings:
        {
            const auto report = protocol::readSettings (message);
            if (report.problem == protocol::SettingsProblem::movedAside)
                setStatus (uiText ("settingsKept", report.file), true);
            else if (report.problem == protocol::SettingsProblem::cannotSave)
                setStatus (uiText ("settingsUnsaved"), true);
            break;
        }

        case ToView::unknown:
            break;
    }
}

void DremView::sendReady()
{
    juce::Component::SafePointer<DremView> self (this);
    sendToEngine (protocol::makeReady());

    if (self == nullptr)
        return;

    scheduler.readySent();
    scheduleTimer();
}

void DremView::sendTuningNow()
{
    sendToEngine (protocol::makeSetTuning (tuning.keyOffsets, currentTuningName(), tuning.effectiveKarar()));
}

void DremView::timerCallback()
{
    const auto due = scheduler.poll();

    if (due.becameReady)
        dirty = true;

    // Either send may end in this view's deletion, so self is tested before each later use of a
    // member. A due tuning goes out before the saved state.
    juce::Component::SafePointer<DremView> self (this);

    if (due.sendTuning)
        sendTuningNow();

    if (self != nullptr && due.saveState)
        sendToEngine (protocol::makeSaveState (buildUiState()));

    if (self == nullptr)
        return;

    if (dirty)
    {
        const double t = animNow();

        // Takes over when no animation step has run for longer than timerFallbackAfter, so the
        // animation still advances if the display's callbacks stay away.
        if (t - anim.lastTickTime > animation::timerFallbackAfter)
            tickAnimation (t);
    }

    if (! scheduler.hasPending() && ! dirty)
        stopTimer();
}

// Pass true when something in the set-tuning message changes: the key offsets, the tuning's name
// or the karar. Pass false for view state such as the octave or the selected note. Nothing is sent
// from here; the scheduler decides when it is due.
void DremView::markDirty (bool sendTuning)
{
    dirty = true;
    scheduler.changed (sendTuning);
    scheduleTimer();
}

void DremView::setStatus (const juce::String& text, bool isError)
{
    statusText = text;
    // The current time, not the last step's: after a quiet spell that step is long past
    // and the toast would be over before it showed.
    statusTime = animNow();
    statusIsError = isError;
    dirty = true;
    scheduleTimer();
    repaint();
}

//==============================================================================
void DremView::applyTuning()
{
    tuning.applyTuning();
    refreshEditControls();
    markDirty (true);
    repaint();
}

void DremView::setSelectedCents (double cents)
{
    // The controls are refreshed even when the model refuses the value, since they may still show
    // what was entered.
    if (! tuning.setSelectedCents (cents, isAllOctaves()))
    {
        refreshEditControls();
        return;
    }

    refreshEditControls();
    markDirty (true);
    repaint();
}

void DremView::selectMakam (int index)
{
    if (index < 0 || index >= ::makamCount())
        return;

    // The model changes before the tab, because selectTab scrolls to the selected card. The call
    // at the end is still needed: selectTab returns early when the right tab is already showing.
    tuning.selectMakam (index);
    selectTab (isArabicMakam (index) ? 1 : 0);
    refreshEditControls();
    markDirty (true);
    repaint();
    keepSelectedCardVisible();
}

void DremView::setKarar (int k)
{
    if (tuning.setKarar (k))
    {
        refreshEditControls();
        markDirty (true);
    }
    else
    {
        markDirty (false);
    }

    repaint();
}

void DremView::updateOctaveButtons()
{
    octaveDownButton.setEnabled (tuning.octave >= 0);
    octaveUpButton.setEnabled (tuning.octave < TuningModel::maxOctave);
}

// Call after the model has moved: oldOctave is where the slide starts, and the buttons are set
// from the new octave.
void DremView::octaveChanged (int oldOctave)
{
    anim.slideOctaveFrom (oldOctave);
    updateOctaveButtons();
}

void DremView::shiftOctave (int delta)
{
    const int old = tuning.octave;

    if (! tuning.shiftOctave (delta))
        return;

    octaveChanged (old);
    refreshEditControls();
    markDirty (false);
    repaint();
}

void DremView::selectNote (int n)
{
    const int old = tuning.octave;
    tuning.selectNote (n);

    // Choosing a note can move the model to another octave, which is noticed by comparing with the
    // value from before.
    if (tuning.octave != old)
        octaveChanged (old);

    refreshEditControls();
    markDirty (false);
    repaint();
}

// Any code other than "tr" becomes "en". The tuning is sent again because its name depends on the
// language.
void DremView::setLanguage (const juce::String& code)
{
    language = code == "tr" ? "tr" : "en";
    retranslate();
    rebuildMyPresets();
    markDirty (true);
}

// Out-of-range tabs are clamped: 5 becomes 2 and -3 becomes 0. Tab 2 rebuilds its presets even
// when it is already showing, so this comes before the early return.
void DremView::selectTab (int t)
{
    t = juce::jlimit (0, 2, t);

    if (t >= 2)
        rebuildMyPresets();

    if (t == anim.currentTab)
        return;

    anim.showTab (t);
    hoverCard = -1;
    keepSelectedCardVisible();
    // Jumps to the scroll target, so the new tab opens in place instead of scrolling there from
    // the old tab's position.
    anim.cardScroll = anim.cardScrollTarget;
    repaint();
}

juce::String DremView::currentTuningName() const
{
    return tuning.currentTuningName (language);
}

juce::String DremView::makamDisplayName (int i) const
{
    return ::makamDisplayName (i, language);
}

juce::String DremView::familyLabel (int i) const
{
    return ::familyLabel (i, language);
}

juce::String DremView::noteName (int pc) const
{
    return ::noteName (pc, language);
}

//==============================================================================
juce::var DremView::buildUiState() const
{
    return ::buildUiState (tuning, isAllOctaves(), language);
}

void DremView::applyUiState (const juce::var& state)
{
    const auto restored = restoreUiState (state, tuning);

    if (! restored.accepted)
        return;

    // Language and the all-octaves switch are optional in a state; one that is absent keeps its
    // current value.
    if (restored.language)
        language = *restored.language;

    rebuildMyPresets();
    anim.showOctave (tuning.octave);

    // Set without notification, so restoring does not run the toggle's click handling as if the
    // user had pressed it.
    if (restored.allOctaves)
        allOctavesToggle.setToggleState (*restored.allOctaves, juce::dontSendNotification);

    updateOctaveButtons();
    retranslate();

    anim.showCents (tuning.keyOffsets);

    // A makam opens its own tab, 1 for Arabic and 0 for the others; a tuning from any other source
    // opens tab 2.
    const auto kind = tuning.source.kind;
    selectTab (kind == TuningSource::Kind::makam ? (isArabicMakam (tuning.source.makamIndex) ? 1 : 0) : 2);
    keepSelectedCardVisible();
    refreshEditControls();
}
