#pragma once

// The view's side of the engine link: the messages themselves are built and read by
// UiProtocol; EngineStatus keeps what the engine's "port" and "mts" messages report.
//
//     sendToEngine (protocol::makeNoteOff (60));
//     status.applyPort (message);
//
// Message thread only.

#include "UiProtocol.h"

#include <juce_core/juce_core.h>

//==============================================================================
/** The output port and MTS-ESP state, as the engine last reported it. */
struct EngineStatus
{
    juce::String portStatus { "unknown" };
    juce::String portName { "Brisqualen" };
    juce::String mtsStatus { "unavailable" };
    int mtsClients = 0;
    juce::String outputMode { "auto" };   // "auto", "mts" or "mpe"
    juce::String activeOutput { "mts" };  // "mts" or "mpe"

    /** Takes a "port" message: the status always, the other fields only when usable. */
    void applyPort (const juce::var& message);

    /** Takes an "mts" message. */
    void applyMts (const juce::var& message);
};
