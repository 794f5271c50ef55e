#pragma once

// UiMessage: a juce::var holding a juce::DynamicObject whose "type" names the message.
// The view builds every message it sends with makeObject, "type" first; EngineStatus keeps
// what the engine's "port" and "mts" messages report.
//
//     sendToEngine (makeObject ({ { "type", "noteOff" }, { "key", 60 } }));
//
// Message thread only.

#include <juce_core/juce_core.h>

#include <initializer_list>
#include <optional>
#include <utility>

/** A message object with the properties in the order given. */
juce::var makeObject (std::initializer_list<std::pair<const char*, juce::var>> properties);

/** The message's "type" as text; empty when it has none. */
juce::String messageType (const juce::var& message);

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

/** A note played on a MIDI input device, from the engine's "note" message. */
struct NoteMessage
{
    int key = 0;        // 0..127
    bool on = false;    // true: a key-down with a velocity above 0
    int velocity = 0;
};

/** The note of a "note" message; nothing when its key is missing, not an integer or
    outside 0..127. */
std::optional<NoteMessage> readNoteMessage (const juce::var& message);
