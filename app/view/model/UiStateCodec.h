#pragma once

// The view's saved state, UiState: built from the tuning model and restored into it.
//
//     auto state = buildUiState (model, allOctaves, language);    // sent with "saveState"
//     auto restored = restoreUiState (state, model);              // on the "state" answer
//     if (restored.accepted && restored.language) ...
//
// The engine keeps the state as one line of JSON and never looks inside. Restoring checks
// every field on its own: a field with the wrong type or range is skipped and the current
// value stays. Message thread only.

#include "TuningModel.h"

#include <juce_core/juce_core.h>

#include <optional>
#include <vector>

/** The state format this view writes and the only one it reads. */
constexpr int uiStateVersion = 1;

/** The UiState object for the model, the All-octaves switch and the language. */
juce::var buildUiState (const TuningModel& model, bool allOctaves, const juce::String& language);

/** What a restored state changes outside the model. */
struct UiStateRestore
{
    bool accepted = false;                 // false: the state was ignored as a whole
    std::optional<juce::String> language;  // "en" or "tr"
    std::optional<bool> allOctaves;
};

/** Applies a state (an object, or its JSON text) to the model: source, tonic, octave,
    selection, then the offsets computed from them or, when the state holds 128 usable
    numbers, those numbers, each clamped as clampOffset does (±6400, the
    most any tuning the view computes reaches).
    A state whose "v" is not 1, or that is no object, changes nothing and is not accepted.
    A number is range-checked before it becomes an int; a text of another type counts as
    missing.
*/
UiStateRestore restoreUiState (const juce::var& state, TuningModel& model);

//==============================================================================
/** Fills out with the elements of an array of finite numbers (int, int64 or double).
    Returns false, leaving out alone, when v is no such array. */
bool numbersFromVar (const juce::var& v, std::vector<double>& out);
