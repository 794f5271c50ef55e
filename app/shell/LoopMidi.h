#pragma once

// The outside program loopMIDI provides the virtual port the engine writes to (Windows).
// On Linux it does not exist: any virtual MIDI port whose name contains "Brisqualen" serves.
//
//     ensureLoopMidiRunning();     // normal runs, before the engine lists its ports

#include <juce_core/juce_core.h>

/** loopMIDI's executable at its standard installation path under each program-files folder,
    32-bit folder first (none on Linux).
*/
juce::Array<juce::File> loopMidiCandidates();

/** Starts loopMIDI when it is installed and not running; silent when it cannot be started
    (the engine then reports the missing port). Message thread.
*/
void ensureLoopMidiRunning();
