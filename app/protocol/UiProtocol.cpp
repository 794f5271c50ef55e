/*
 * Builds and reads the messages that pass between the engine and its view as juce::var objects.
 * Each message names itself under the "type" key; a receiver asks typeToEngine or typeToView which
 * it is, then calls the matching read function. Builders and readers share the constants below, so
 * the two directions agree on spelling. Readers do not check the type again, and most replace
 * missing fields with defaults, while readSetTuning and readNote refuse a message they cannot
 * trust.
 */
#include "UiProtocol.h"

#include "MtsEsp.h"

#include <algorithm>
#include <cmath>

juce::var makeObject (std::initializer_list<std::pair<const char*, juce::var>> properties)
{
    // The object is reference counted and the returned var takes hold of it, so nobody deletes it
    // by hand.
    auto* object = new juce::DynamicObject();

    for (const auto& [key, value] : properties)
        object->setProperty (key, value);

    return juce::var (object);
}

namespace protocol
{
namespace
{
// Every type and key of the protocol, once.
namespace types
{
// These words travel inside the messages, so changing one breaks any peer that still uses the old
// spelling.
constexpr const char* ready = "ready";
constexpr const char* setTuning = "setTuning";
constexpr const char* selectInput = "selectInput";
constexpr const char* setOutputMode = "setOutputMode";
constexpr const char* noteOn = "noteOn";
constexpr const char* noteOff = "noteOff";
constexpr const char* saveState = "saveState";

constexpr const char* devices = "devices";
constexpr const char* port = "port";
constexpr const char* mts = "mts";
constexpr const char* note = "note";
constexpr const char* state = "state";
constexpr const char* settings = "settings";
} // namespace types

namespace keys
{
constexpr const char* type = "type";
constexpr const char* offsets = "offsets";
constexpr const char* name = "name";
constexpr const char* karar = "karar";
constexpr const char* id = "id";
constexpr const char* mode = "mode";
constexpr const char* key = "key";
constexpr const char* vel = "vel";
constexpr const char* on = "on";
constexpr const char* state = "state";
constexpr const char* inputs = "inputs";
constexpr const char* selected = "selected";
constexpr const char* status = "status";
constexpr const char* message = "message";
constexpr const char* active = "active";
constexpr const char* clients = "clients";
constexpr const char* problem = "problem";
constexpr const char* file = "file";
} // namespace keys

// The two words that stand for a SettingsProblem in a settings message; makeSettings writes them
// and readSettings matches them.
constexpr const char* problemKept = "kept";
constexpr const char* problemUnsaved = "unsaved";

// Highest karar readSetTuning lets through; the range is 0 to 11.
constexpr int lastKarar = 11;
constexpr const char* defaultPortName = "Brisqualen";
// Holds raw UTF-8 bytes, so it must go through String::fromUTF8, as makePort does; juce::String's
// plain char constructor expects ASCII.
constexpr const char* noPortHint = "loopMIDI'de \"Brisqualen\" adl\xc4\xb1 bir port a\xc3\xa7\xc4\xb1n";

// Looks the message's type up in a table whose length the compiler deduces. A missing type, a word
// not in the table or a message that is no object all give Type::unknown, so Type must have that
// value.
template <typename Type, size_t n>
Type typeOf (const juce::var& message, const std::pair<const char*, Type> (&names)[n])
{
    const auto text = message.getProperty (keys::type, {}).toString();

    for (const auto& [name, t] : names)
        if (text == name)
            return t;

    return Type::unknown;
}

// The fallback covers a missing property and a message that is no object. A property that is
// present is returned as it is, whatever its kind, so callers still convert it and check its
// range.
juce::var field (const juce::var& message, const char* name, const juce::var& fallback = {})
{
    return message.getProperty (name, fallback);
}

// The match is exact, case included: "MPE" is not "mpe".
bool isOneOf (const juce::String& text, std::initializer_list<const char*> choices)
{
    return std::any_of (choices.begin(), choices.end(), [&] (const char* c) { return text == c; });
}
} // namespace

//==============================================================================
ToEngine typeToEngine (const juce::var& message)
{
    // A new ToEngine message needs a row here, or it arrives as unknown.
    static constexpr std::pair<const char*, ToEngine> names[] {
        { types::ready, ToEngine::ready },
        { types::setTuning, ToEngine::setTuning },
        { types::selectInput, ToEngine::selectInput },
        { types::setOutputMode, ToEngine::setOutputMode },
        { types::noteOn, ToEngine::noteOn },
        { types::noteOff, ToEngine::noteOff },
        { types::saveState, ToEngine::saveState },
    };
    return typeOf (message, names);
}

ToView typeToView (const juce::var& message)
{
    // Kept apart from the engine's table, so a message meant for the other direction, such as
    // "ready", reads as unknown here.
    static constexpr std::pair<const char*, ToView> names[] {
        { types::devices, ToView::devices },
        { types::port, ToView::port },
        { types::mts, ToView::mts },
        { types::note, ToView::note },
        { types::state, ToView::state },
        { types::settings, ToView::settings },
    };
    return typeOf (message, names);
}

//==============================================================================
juce::var makeReady()
{
    return makeObject ({ { keys::type, types::ready } });
}

juce::var makeSetTuning (const KeyOffsets& offsets, const juce::String& name, int karar)
{
    juce::Array<juce::var> list;
    list.ensureStorageAllocated ((int) offsets.size());

    for (double x : offsets)
        list.add (x);

    // The list is moved into the var, so it must not be used after this.
    return makeObject ({ { keys::type, types::setTuning },
                         { keys::offsets, juce::var (std::move (list)) },
                         { keys::name, name },
                         { keys::karar, karar } });
}

juce::var makeSelectInput (const juce::String& id)
{
    return makeObject ({ { keys::type, types::selectInput }, { keys::id, id } });
}

juce::var makeSetOutputMode (const juce::String& mode)
{
    return makeObject ({ { keys::type, types::setOutputMode }, { keys::mode, mode } });
}

juce::var makeNoteOn (int key, int velocity)
{
    return makeObject ({ { keys::type, types::noteOn }, { keys::key, key }, { keys::vel, velocity } });
}

juce::var makeNoteOff (int key)
{
    return makeObject ({ { keys::type, types::noteOff }, { keys::key, key } });
}

juce::var makeSaveState (const juce::var& state)
{
    return makeObject ({ { keys::type, types::saveState }, { keys::state, state } });
}

// All or nothing: a list of the wrong length or a value that is not finite refuses the whole
// tuning, so a half-read one never reaches the caller. Name and karar are lenient and fall back to
// defaults.
std::optional<SetTuning> readSetTuning (const juce::var& message)
{
    // Filled in place and returned by name on every path, so the 128 values are not copied.
    std::optional<SetTuning> t (std::in_place);
    const auto* list = field (message, keys::offsets).getArray();

    // Also catches a missing offsets field, for which getArray returns null.
    if (list == nullptr || list->size() != (int) t->offsets.size())
    {
        t.reset();
        return t;
    }

    for (int i = 0; i < list->size(); ++i)
    {
        const double v = (double) list->getReference (i);

        // NaN compares false with every bound, so it is refused here instead of being left to the
        // clamp below.
        if (! std::isfinite (v))
        {
            t.reset();
            return t;
        }

        t->offsets[(size_t) i] = v;
    }

    clampOffsets (t->offsets);
    t->name = field (message, keys::name, juce::String()).toString();
    // A karar of 14 becomes 11, -3 becomes 0, and a missing one is 0.
    t->karar = std::clamp ((int) field (message, keys::karar, 0), 0, lastKarar);
    return t;
}

juce::String readSelectInput (const juce::var& message)
{
    return field (message, keys::id, juce::String()).toString();
}

// Without a mode the answer is "mts". The word itself is not checked here, so the caller may get
// one it does not know.
juce::String readSetOutputMode (const juce::var& message)
{
    return field (message, keys::mode, "mts").toString();
}

// A missing key reads as 60 and a missing velocity as 100. Neither is held to 0..127 here;
// Engine::noteOn does its own masking and clamping.
KeyPress readNoteOn (const juce::var& message)
{
    return { (int) field (message, keys::key, 60), (int) field (message, keys::vel, 100) };
}

// Uses the same default key as readNoteOn, so a pair of messages that both lack the key still
// starts and ends one note.
int readNoteOff (const juce::var& message)
{
    return (int) field (message, keys::key, 60);
}

// Gives a void var when the message carries no state; the content is passed on unchecked.
juce::var readSaveState (const juce::var& message)
{
    return field (message, keys::state);
}

//==============================================================================
juce::var makeDevices (const std::vector<InputDevice>& inputs, const juce::String& selected)
{
    juce::Array<juce::var> list;
    list.ensureStorageAllocated ((int) inputs.size());

    for (const auto& d : inputs)
        list.add (makeObject ({ { keys::id, d.id }, { keys::name, d.name } }));

    return makeObject ({ { keys::type, types::devices },
                         { keys::inputs, juce::var (std::move (list)) },
                         { keys::selected, selected } });
}

// A missing list gives no inputs, and an entry without id or name is kept with that text empty, so
// the number of inputs matches the list.
Devices readDevices (const juce::var& message)
{
    Devices d;

    if (const auto* list = field (message, keys::inputs).getArray())
        for (const auto& input : *list)
            d.inputs.push_back ({ field (input, keys::id).toString(), field (input, keys::name).toString() });

    d.selected = field (message, keys::selected).toString();
    return d;
}

// A closed port reports the expected port name and a hint on how to create it, in place of the
// open port's name. Mode is the setting and active is what it led to: "auto" with mpeActive true
// sends mode "auto" and active "mpe".
juce::var makePort (bool open, const juce::String& openPortName, const juce::String& mode, bool mpeActive)
{
    return makeObject ({ { keys::type, types::port },
                         { keys::status, open ? "ok" : "error" },
                         { keys::name, open ? openPortName : juce::String (defaultPortName) },
                         { keys::message, open ? juce::String() : juce::String::fromUTF8 (noPortHint) },
                         { keys::mode, mode },
                         { keys::active, mpeActive ? "mpe" : "mts" } });
}

// Name, mode and active are taken over only when usable; otherwise the report keeps the values
// PortReport starts with. Status is copied as it came.
PortReport readPort (const juce::var& message)
{
    PortReport r;
    r.status = field (message, keys::status).toString();

    const auto name = field (message, keys::name).toString();
    if (name.isNotEmpty())
        r.name = name;

    const auto mode = field (message, keys::mode).toString();
    if (isOneOf (mode, { "auto", "mts", "mpe" }))
        r.mode = mode;

    // "auto" is allowed as a mode but not here, since only one of the two outputs can be in use.
    const auto active = field (message, keys::active).toString();
    if (isOneOf (active, { "mts", "mpe" }))
        r.active = active;

    return r;
}

juce::var makeMts (const juce::String& status, int clients)
{
    return makeObject ({ { keys::type, types::mts }, { keys::status, status }, { keys::clients, clients } });
}

// A missing client count converts to 0.
MtsReport readMts (const juce::var& message)
{
    return { field (message, keys::status).toString(), (int) field (message, keys::clients) };
}

juce::var makeNote (int key, int velocity, bool on)
{
    return makeObject ({ { keys::type, types::note }, { keys::key, key }, { keys::vel, velocity }, { keys::on, on } });
}

// Stricter than readNoteOn: a bad key refuses the message instead of falling back to 60, so no
// wrong key is shown.
std::optional<NoteMessage> readNote (const juce::var& message)
{
    const auto k = field (message, keys::key);

    // Converting text to a number would quietly give 0, which is a real key, so only integers
    // pass; 60.0 as a double is refused too.
    if (! (k.isInt() || k.isInt64()))
        return std::nullopt;

    // Checked at 64 bits before narrowing: 4294967356 would otherwise turn into key 60.
    const auto number = (juce::int64) k;

    if (number < 0 || number > 127)
        return std::nullopt;

    NoteMessage note;
    note.key = (int) number;
    note.velocity = (int) field (message, keys::vel);
    // A note marked on with velocity 0 counts as off, as in MIDI.
    note.on = (bool) field (message, keys::on) && note.velocity > 0;
    return note;
}

juce::var makeState (const juce::var& state)
{
    return makeObject ({ { keys::type, types::state }, { keys::state, state } });
}

juce::var readState (const juce::var& message)
{
    // A missing state comes back as a void var, so the caller can tell it from a stored one.
    return field (message, keys::state);
}

juce::var makeSettings (SettingsProblem problem, const juce::String& file)
{
    const char* text = problem == SettingsProblem::movedAside ? problemKept
                     : problem == SettingsProblem::cannotSave ? problemUnsaved : "";
    return makeObject ({ { keys::type, types::settings }, { keys::problem, text }, { keys::file, file } });
}

SettingsReport readSettings (const juce::var& message)
{
    SettingsReport report;
    const auto problem = field (message, keys::problem).toString();
    // A word that matches neither constant leaves report.problem at its default, so an unknown
    // problem raises no false report.
    if (problem == problemKept)
        report.problem = SettingsProblem::movedAside;
    else if (problem == problemUnsaved)
        report.problem = SettingsProblem::cannotSave;
    report.file = field (message, keys::file).toString();
    return report;
}
} // namespace protocol
