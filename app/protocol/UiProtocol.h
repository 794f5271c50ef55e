#pragma once

// The messages between the view and the engine, written once: their types, keys, defaults
// and limits. Each message has a builder, used by its sender, and a reader, used by its
// receiver; neither side names a key itself.
//
//     sendToEngine (protocol::makeSetTuning (offsets, name, karar));          // the view
//
//     if (protocol::typeToEngine (message) == protocol::ToEngine::setTuning)  // the engine
//         if (const auto t = protocol::readSetTuning (message))
//             setTuning (t->offsets, t->name, t->karar);
//
// A UiMessage is a juce::var holding a juce::DynamicObject whose text "type" names it; the
// builders put "type" first and the fields in a fixed order. Readers read by name: a field
// that is missing or of another type is converted as juce::var does, or takes its default.
// A message of any other type reads as unknown and is ignored by both sides.
//
// Plain functions on juce_core, safe from any thread; nothing is shared.

#include "Makams.h"

#include <juce_core/juce_core.h>

#include <initializer_list>
#include <optional>
#include <utility>
#include <vector>

/** An object holding the properties in the order given. */
juce::var makeObject (std::initializer_list<std::pair<const char*, juce::var>> properties);

namespace protocol
{
//==============================================================================
/** The messages the view sends. */
enum class ToEngine { unknown, ready, setTuning, selectInput, setOutputMode, noteOn, noteOff, saveState };

/** The messages the engine sends. */
enum class ToView { unknown, devices, port, mts, note, state, settings };

/** The type of a message for the engine; unknown for any other text, no "type" or no object. */
ToEngine typeToEngine (const juce::var& message);

/** The type of a message for the view; unknown as for typeToEngine. */
ToView typeToView (const juce::var& message);

//==============================================================================
// View to engine.

juce::var makeReady();

/** "setTuning": the 128 offsets (key 0 first), the tuning's name and its tonic. */
juce::var makeSetTuning (const KeyOffsets& offsets, const juce::String& name, int karar);

/** "selectInput": "*" all inputs, the empty text none, else one device identifier. */
juce::var makeSelectInput (const juce::String& id);

/** "setOutputMode": "auto", "mts" or "mpe". */
juce::var makeSetOutputMode (const juce::String& mode);

juce::var makeNoteOn (int key, int velocity);
juce::var makeNoteOff (int key);

/** "saveState": the view's saved state, kept by the engine as text. */
juce::var makeSaveState (const juce::var& state);

/** A tuning the engine may install. */
struct SetTuning
{
    KeyOffsets offsets {};   // each within +-offsetLimit
    juce::String name;       // empty by default
    int karar = 0;           // 0..11
};

/** The tuning of a "setTuning" message: nothing unless "offsets" is an array of exactly 128
    values that all convert to finite numbers. Offsets are clamped to +-offsetLimit and the
    karar (default 0) to 0..11.
*/
std::optional<SetTuning> readSetTuning (const juce::var& message);

/** The "id" of a "selectInput" message; the empty text by default. */
juce::String readSelectInput (const juce::var& message);

/** The "mode" of a "setOutputMode" message as sent; "mts" by default. */
juce::String readSetOutputMode (const juce::var& message);

/** A key played from the view, as sent: the engine limits both values. */
struct KeyPress
{
    int key = 60;
    int velocity = 100;
};

/** "key" (default 60) and "vel" (default 100) of a "noteOn" message. */
KeyPress readNoteOn (const juce::var& message);

/** "key" of a "noteOff" message; 60 by default. */
int readNoteOff (const juce::var& message);

/** "state" of a "saveState" message; void by default. */
juce::var readSaveState (const juce::var& message);

//==============================================================================
// Engine to view.

/** One MIDI input device of a "devices" message. */
struct InputDevice
{
    juce::String id, name;
};

/** "devices": the input devices offered (own ports left out) and the engine's selection. */
juce::var makeDevices (const std::vector<InputDevice>& inputs, const juce::String& selected);

/** What a "devices" message lists: no devices when "inputs" is not an array. */
struct Devices
{
    std::vector<InputDevice> inputs;
    juce::String selected;
};

Devices readDevices (const juce::var& message);

/** "port": status "ok" with the port's name while one is open, else "error", the name
    "Brisqualen" and the hint to open such a port; the stored mode and the output in force.
*/
juce::var makePort (bool open, const juce::String& openPortName, const juce::String& mode, bool mpeActive);

/** A "port" message as the view takes it: the status always, the rest only when usable. */
struct PortReport
{
    juce::String status;                  // "ok", "error"; empty when missing
    std::optional<juce::String> name;     // only a non-empty name
    std::optional<juce::String> mode;     // only "auto", "mts" or "mpe"
    std::optional<juce::String> active;   // only "mts" or "mpe"
};

PortReport readPort (const juce::var& message);

/** "mts": "master", "other-master" or "unavailable", and the client count. */
juce::var makeMts (const juce::String& status, int clients);

struct MtsReport
{
    juce::String status;
    int clients = 0;
};

MtsReport readMts (const juce::var& message);

/** "note": a note from a MIDI input device; velocity 0 for a note-off. */
juce::var makeNote (int key, int velocity, bool on);

/** A note played on a MIDI input device. */
struct NoteMessage
{
    int key = 0;        // 0..127
    bool on = false;    // true: a key-down with a velocity above 0
    int velocity = 0;
};

/** The note of a "note" message; nothing when its key is missing, not an integer or
    outside 0..127. */
std::optional<NoteMessage> readNote (const juce::var& message);

/** "state": the saved view state, void when none was saved. */
juce::var makeState (const juce::var& state);

juce::var readState (const juce::var& message);

/** What went wrong with the settings file, for the view to tell the user. */
enum class SettingsProblem
{
    unknown,      ///< any other "problem": nothing to tell
    movedAside,   ///< "kept": the file could not be read and lies beside under "file"
    cannotSave    ///< "unsaved": changes cannot be saved
};

/** "settings": a problem with the settings file; file is the name a damaged file was kept
    under (empty for cannotSave).
*/
juce::var makeSettings (SettingsProblem problem, const juce::String& file);

struct SettingsReport
{
    SettingsProblem problem = SettingsProblem::unknown;
    juce::String file;   // empty by default
};

SettingsReport readSettings (const juce::var& message);
} // namespace protocol
