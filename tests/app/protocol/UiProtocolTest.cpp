// The view-engine messages on their own: each one built then read back, its type and the
// order of its keys, and the defaults and limits a reader applies to missing or wrong fields.

#include "UiProtocol.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

using protocol::ToEngine;
using protocol::ToView;
using Strings = std::vector<std::string>;

namespace
{
// Returns the property names in the order they were added, which is how a juce DynamicObject keeps
// them, so comparing with an expected list also checks the order. A value that is not an object
// gives an empty list.
Strings keysOf (const juce::var& message)
{
    Strings keys;
    if (auto* o = message.getDynamicObject())
        for (const auto& p : o->getProperties())
            keys.push_back (p.name.toString().toStdString());
    return keys;
}

// Offsets that differ for each key, so a shifted or swapped entry shows: key 0 gets -40, key 60
// gets 5 and key 127 gets 55.25. They are multiples of 0.25, which a double holds exactly, and lie
// well inside the reader's limit of 6400, so a round trip can be compared with plain equality.
KeyOffsets ramp()
{
    KeyOffsets k {};
    for (size_t i = 0; i < k.size(); ++i)
        k[i] = (double) i * 0.75 - 40.0;
    return k;
}

// Each call fills a new array, so a test may change one entry through getArray() without touching
// the list of another case.
juce::var offsetsOf (int size, double value)
{
    juce::Array<juce::var> a;
    for (int i = 0; i < size; ++i)
        a.add (value);
    return a;
}

/** A setTuning message whose fields are exactly the ones given. */
juce::var setTuning (std::initializer_list<std::pair<const char*, juce::var>> fields)
{
    // The var refers to a shared object, so the properties set through getDynamicObject() below
    // land in the message that is returned.
    auto m = makeObject ({ { "type", "setTuning" } });
    for (const auto& [k, v] : fields)
        m.getDynamicObject()->setProperty (k, v);
    return m;
}
} // namespace

//==============================================================================
struct Built
{
    // Serves both as the expected "type" text and as the label of a failed check.
    const char* name;
    std::function<juce::var()> build;
    // In each row one of the two enums is known and the other is unknown: a message for the engine
    // must not be taken for one to the view, nor the reverse.
    ToEngine toEngine;
    ToView toView;
    Strings keys;
};

TEST (UiProtocol, everyMessageHasItsTypeAndItsKeysInOrder)
{
    const Built cases[] = {
        { "ready", [] { return protocol::makeReady(); }, ToEngine::ready, ToView::unknown, { "type" } },
        { "setTuning", [] { return protocol::makeSetTuning (ramp(), "Hicaz", 2); }, ToEngine::setTuning, ToView::unknown,
          { "type", "offsets", "name", "karar" } },
        { "selectInput", [] { return protocol::makeSelectInput ("in-1"); }, ToEngine::selectInput, ToView::unknown, { "type", "id" } },
        { "setOutputMode", [] { return protocol::makeSetOutputMode ("mpe"); }, ToEngine::setOutputMode, ToView::unknown, { "type", "mode" } },
        { "noteOn", [] { return protocol::makeNoteOn (61, 90); }, ToEngine::noteOn, ToView::unknown, { "type", "key", "vel" } },
        { "noteOff", [] { return protocol::makeNoteOff (61); }, ToEngine::noteOff, ToView::unknown, { "type", "key" } },
        { "saveState", [] { return protocol::makeSaveState (makeObject ({ { "v", 1 } })); }, ToEngine::saveState, ToView::unknown,
          { "type", "state" } },
        { "devices", [] { return protocol::makeDevices ({ { "in-1", "Keys" } }, "*"); }, ToEngine::unknown, ToView::devices,
          { "type", "inputs", "selected" } },
        { "port", [] { return protocol::makePort (true, "Brisqualen 1", "auto", true); }, ToEngine::unknown, ToView::port,
          { "type", "status", "name", "message", "mode", "active" } },
        { "mts", [] { return protocol::makeMts ("master", 2); }, ToEngine::unknown, ToView::mts, { "type", "status", "clients" } },
        { "note", [] { return protocol::makeNote (61, 90, true); }, ToEngine::unknown, ToView::note, { "type", "key", "vel", "on" } },
        { "state", [] { return protocol::makeState ({}); }, ToEngine::unknown, ToView::state, { "type", "state" } },
        { "settings", [] { return protocol::makeSettings (protocol::SettingsProblem::movedAside, "a.damaged"); },
          ToEngine::unknown, ToView::settings, { "type", "problem", "file" } },
    };
    for (const auto& c : cases)
    {
        // The message is built once per row and its keys are compared as an ordered list, so a
        // renamed, added, missing or moved key fails here even if the readers would still accept
        // the message.
        const auto m = c.build();
        EXPECT_EQ (m["type"].toString(), c.name);
        EXPECT_EQ (keysOf (m), c.keys) << c.name;
        EXPECT_EQ (protocol::typeToEngine (m), c.toEngine) << c.name;
        EXPECT_EQ (protocol::typeToView (m), c.toView) << c.name;
    }
}

TEST (UiProtocol, unknownTypesReadAsUnknownOnBothSides)
{
    // Type names are matched with their case, so "READY" and "Port" are unknown. The rest have no
    // type, a number as type, or are no object at all. The bare text "ready" is among them because
    // a type name counts only as the "type" field of an object.
    const juce::var messages[] = {
        makeObject ({ { "type", "bogus" } }), makeObject ({ { "type", "READY" } }), makeObject ({ { "type", "Port" } }),
        makeObject ({ { "kind", "state" } }), makeObject ({ { "type", 3 } }), makeObject ({}),
        juce::var(), juce::var ("ready"), juce::var (7), offsetsOf (3, 1.0),
    };
    for (const auto& m : messages)
    {
        EXPECT_EQ (protocol::typeToEngine (m), ToEngine::unknown) << juce::JSON::toString (m, true);
        EXPECT_EQ (protocol::typeToView (m), ToView::unknown) << juce::JSON::toString (m, true);
    }
}

//==============================================================================
TEST (UiProtocol, viewMessagesReadBackAsBuilt)
{
    // The ramp and karar 2 lie within the reader's limits, so nothing is clamped and the values
    // must come back exactly as given.
    const auto tuning = protocol::readSetTuning (protocol::makeSetTuning (ramp(), "Hicaz", 2));
    ASSERT_TRUE (tuning.has_value());
    EXPECT_EQ (tuning->offsets, ramp());
    EXPECT_EQ (tuning->name, "Hicaz");
    EXPECT_EQ (tuning->karar, 2);

    EXPECT_EQ (protocol::readSelectInput (protocol::makeSelectInput ("in-2")), "in-2");
    EXPECT_EQ (protocol::readSelectInput (protocol::makeSelectInput ({})), "");
    EXPECT_EQ (protocol::readSetOutputMode (protocol::makeSetOutputMode ("auto")), "auto");

    const auto press = protocol::readNoteOn (protocol::makeNoteOn (61, 90));
    EXPECT_EQ (press.key, 61);
    EXPECT_EQ (press.velocity, 90);
    // Key 0 must survive as a real key. A reader that took 0 for a missing field would return the
    // default, 60.
    EXPECT_EQ (protocol::readNoteOff (protocol::makeNoteOff (0)), 0);

    const auto state = protocol::readSaveState (protocol::makeSaveState (makeObject ({ { "v", 1 }, { "lang", "tr" } })));
    EXPECT_EQ (state["lang"].toString(), "tr");
}

TEST (UiProtocol, engineMessagesReadBackAsBuilt)
{
    const auto devices = protocol::readDevices (protocol::makeDevices ({ { "in-1", "Keys" }, { "in-2", "Pads" } }, "in-2"));
    ASSERT_EQ (devices.inputs.size(), 2u);
    EXPECT_EQ (devices.inputs[1].id, "in-2");
    EXPECT_EQ (devices.inputs[1].name, "Pads");
    EXPECT_EQ (devices.selected, "in-2");

    // The last argument of makePort decides "active": false reads back as "mts" and true as "mpe".
    // It is separate from the mode, as the closed port below shows with mode "auto" and active
    // "mpe".
    const auto open = protocol::readPort (protocol::makePort (true, "loopMIDI Brisqualen", "mts", false));
    EXPECT_EQ (open.status, "ok");
    // The name, mode and active fields are optionals. Comparing one with a plain string fails when
    // it is empty, so these lines also check that the field was kept.
    EXPECT_EQ (open.name, juce::String ("loopMIDI Brisqualen"));
    EXPECT_EQ (open.mode, juce::String ("mts"));
    EXPECT_EQ (open.active, juce::String ("mts"));

    // Without a port: the default name and the hint, whatever name was passed.
    const auto closedMessage = protocol::makePort (false, "stale", "auto", true);
    // The text has bytes beyond ASCII, so it goes through fromUTF8; juce::String's plain char
    // constructor expects ASCII only.
    EXPECT_EQ (closedMessage["message"].toString(),
               juce::String::fromUTF8 ("loopMIDI'de \"Brisqualen\" adl\xc4\xb1 bir port a\xc3\xa7\xc4\xb1n"));
    const auto closed = protocol::readPort (closedMessage);
    EXPECT_EQ (closed.status, "error");
    EXPECT_EQ (closed.name, juce::String ("Brisqualen"));
    EXPECT_EQ (closed.active, juce::String ("mpe"));
    // An open port carries an empty hint. A missing key would also read as empty text here; that
    // the key is present is checked by the key lists in the first test.
    EXPECT_EQ (protocol::makePort (true, "P", "auto", true)["message"].toString(), "");

    const auto mts = protocol::readMts (protocol::makeMts ("other-master", 0));
    EXPECT_EQ (mts.status, "other-master");
    EXPECT_EQ (mts.clients, 0);

    for (const bool on : { true, false })
    {
        const auto note = protocol::readNote (protocol::makeNote (127, on ? 90 : 0, on));
        ASSERT_TRUE (note.has_value());
        EXPECT_EQ (note->key, 127);
        EXPECT_EQ (note->on, on);
        EXPECT_EQ (note->velocity, on ? 90 : 0);
    }

    // With nothing saved the state comes back void, not as an empty object, so a reader can tell
    // the two apart.
    EXPECT_TRUE (protocol::readState (protocol::makeState ({})).isVoid());
    EXPECT_EQ ((int) protocol::readState (protocol::makeState (makeObject ({ { "v", 1 } })))["v"], 1);
}

//==============================================================================
TEST (UiProtocol, setTuningIsDroppedUnlessItHas128FiniteOffsets)
{
    // Puts one bad value in the middle of 127 good ones, to show that a single entry is enough to
    // drop the whole message.
    auto withOne = [] (const juce::var& bad)
    {
        auto a = offsetsOf (128, 1.0);
        a.getArray()->set (77, bad);
        return a;
    };
    // The lengths 127 and 129 sit on either side of the one accepted. Infinity is refused rather
    // than clamped to the limit of 6400, and text in place of the list is not split into numbers.
    const juce::var rejected[] = {
        setTuning ({ { "offsets", offsetsOf (127, 1.0) } }),
        setTuning ({ { "offsets", offsetsOf (129, 1.0) } }),
        setTuning ({ { "name", "x" } }),
        setTuning ({ { "offsets", "1,2,3" } }),
        setTuning ({ { "offsets", withOne (std::numeric_limits<double>::quiet_NaN()) } }),
        setTuning ({ { "offsets", withOne (std::numeric_limits<double>::infinity()) } }),
        juce::var(),
    };
    // The label is cut to 60 characters because a message holds well over a hundred numbers.
    for (const auto& m : rejected)
        EXPECT_FALSE (protocol::readSetTuning (m).has_value()) << juce::JSON::toString (m, true).substring (0, 60);
}

TEST (UiProtocol, setTuningTakesDefaultsAndLimits)
{
    // Offsets are clamped to -6400..6400 and karar to 0..11, so 7000 reads as 6400, karar 14 as 11
    // and karar -3 as 0. Text that is no number, such as "five", gives karar 0.
    struct Case { double offset; juce::var name; juce::var karar; double readOffset; const char* readName; int readKarar; };
    const Case cases[] = {
        { 7000.0, "Saba", 14, 6400.0, "Saba", 11 },
        { -7000.0, "Saba", -3, -6400.0, "Saba", 0 },
        { 12.5, juce::var(), juce::var(), 12.5, "", 0 },   // name and karar missing
        { 0.0, 7, "5", 0.0, "7", 5 },                      // converted as juce::var does
        { 0.0, "x", "five", 0.0, "x", 0 },
    };
    for (const auto& c : cases)
    {
        auto m = setTuning ({ { "offsets", offsetsOf (128, c.offset) } });
        // A void value in the table means the field is left out, so the property is not set at
        // all.
        if (! c.name.isVoid())
            m.getDynamicObject()->setProperty ("name", c.name);
        if (! c.karar.isVoid())
            m.getDynamicObject()->setProperty ("karar", c.karar);

        const auto t = protocol::readSetTuning (m);
        ASSERT_TRUE (t.has_value());
        // The first and last keys are checked, so a clamp that missed either end of the list would
        // show.
        EXPECT_EQ (t->offsets[0], c.readOffset);
        EXPECT_EQ (t->offsets[127], c.readOffset);
        EXPECT_EQ (t->name, c.readName);
        EXPECT_EQ (t->karar, c.readKarar);
    }

    // A text offset converts to 0 and does not drop the message.
    auto list = offsetsOf (128, 3.0);
    // Unlike NaN above, the text has become a finite 0 by the time it counts, so the list passes.
    // The neighbour at 61 keeps its 3.
    list.getArray()->set (60, "abc");
    const auto t = protocol::readSetTuning (setTuning ({ { "offsets", list } }));
    ASSERT_TRUE (t.has_value());
    EXPECT_EQ (t->offsets[60], 0.0);
    EXPECT_EQ (t->offsets[61], 3.0);
}

TEST (UiProtocol, missingFieldsTakeTheirDefaults)
{
    const auto empty = [] (const char* type) { return makeObject ({ { "type", type } }); };

    EXPECT_EQ (protocol::readSelectInput (empty ("selectInput")), "");
    EXPECT_EQ (protocol::readSetOutputMode (empty ("setOutputMode")), "mts");
    // The mode is turned into text and not checked against the known modes, so the number 7
    // arrives as "7". Code that uses the result must handle modes it does not know.
    EXPECT_EQ (protocol::readSetOutputMode (makeObject ({ { "type", "setOutputMode" }, { "mode", 7 } })), "7");
    EXPECT_EQ (protocol::readNoteOn (empty ("noteOn")).key, 60);
    EXPECT_EQ (protocol::readNoteOn (empty ("noteOn")).velocity, 100);
    EXPECT_EQ (protocol::readNoteOn (makeObject ({ { "type", "noteOn" }, { "key", 200 }, { "vel", -5 } })).velocity, -5);   // the engine limits
    EXPECT_EQ (protocol::readNoteOff (empty ("noteOff")), 60);
    EXPECT_TRUE (protocol::readSaveState (empty ("saveState")).isVoid());
    EXPECT_TRUE (protocol::readState (empty ("state")).isVoid());

    const auto mts = protocol::readMts (makeObject ({ { "type", "mts" }, { "status", "master" } }));
    EXPECT_EQ (mts.status, "master");
    EXPECT_EQ (mts.clients, 0);

    EXPECT_TRUE (protocol::readDevices (empty ("devices")).inputs.empty());
    EXPECT_TRUE (protocol::readDevices (makeObject ({ { "type", "devices" }, { "inputs", "Keys" } })).inputs.empty());
    // Odd entries are not skipped. The number 3 becomes a device with empty id and name, and an
    // object without an id keeps its name, so the list read has as many entries as the list sent.
    juce::Array<juce::var> odd { juce::var (3), makeObject ({ { "name", "Pads" } }) };
    const auto devices = protocol::readDevices (makeObject ({ { "type", "devices" }, { "inputs", odd } }));
    ASSERT_EQ (devices.inputs.size(), 2u);
    EXPECT_EQ (devices.inputs[0].id, "");
    EXPECT_EQ (devices.inputs[0].name, "");
    EXPECT_EQ (devices.inputs[1].id, "");
    EXPECT_EQ (devices.inputs[1].name, "Pads");
    EXPECT_EQ (devices.selected, "");
}

TEST (UiProtocol, portKeepsOnlyUsableFields)
{
    // The three flags say whether the optional field holds a value after reading; status is plain
    // text, empty when missing.
    struct Case { juce::var message; const char* status; bool name, mode, active; };
    // In the second row an empty name is dropped, "MPE" fails on its case, and "auto" is refused
    // as active although the third row accepts it as a mode: active names the output in use, "mts"
    // or "mpe".
    const Case cases[] = {
        { makeObject ({ { "type", "port" } }), "", false, false, false },
        { makeObject ({ { "type", "port" }, { "status", "ok" }, { "name", "" }, { "mode", "MPE" }, { "active", "auto" } }), "ok", false, false, false },
        { makeObject ({ { "type", "port" }, { "status", "error" }, { "name", "B" }, { "mode", "auto" }, { "active", "mpe" } }), "error", true, true, true },
    };
    for (const auto& c : cases)
    {
        const auto r = protocol::readPort (c.message);
        EXPECT_EQ (r.status, c.status);
        EXPECT_EQ (r.name.has_value(), c.name);
        EXPECT_EQ (r.mode.has_value(), c.mode);
        EXPECT_EQ (r.active.has_value(), c.active);
    }
}

TEST (UiProtocol, noteNeedsAnIntegerKeyWithinTheKeyboard)
{
    // When read is false the message must be dropped and readOn is not looked at.
    struct Case { juce::var key; juce::var vel; juce::var on; bool read; bool readOn; };
    // The key's type matters as well as its range: the text "61" and the double 61.0 are refused,
    // while an int or int64 is taken. In the row with key 0, velocity 0 wins over "on" being true,
    // as in MIDI.
    const Case cases[] = {
        { 128, 90, true, false, false },
        { -1, 90, true, false, false },
        { "61", 90, true, false, false },
        { 61.0, 90, true, false, false },
        { juce::var(), 90, true, false, false },
        { (juce::int64) 61, 90, true, true, true },
        { 0, 0, true, true, false },          // velocity 0 releases
        { 61, 90, juce::var(), true, false }, // no "on": a release
    };
    for (const auto& c : cases)
    {
        auto m = makeObject ({ { "type", "note" } });
        // Only the first pair spells out its type; the list takes its element type from it. Void
        // values are left out, which makes the rows with a missing key or "on".
        for (const auto& [k, v] : { std::pair<const char*, juce::var> { "key", c.key }, { "vel", c.vel }, { "on", c.on } })
            if (! v.isVoid())
                m.getDynamicObject()->setProperty (k, v);

        const auto note = protocol::readNote (m);
        ASSERT_EQ (note.has_value(), c.read) << juce::JSON::toString (m, true);
        if (note)
        {
            EXPECT_EQ (note->on, c.readOn) << juce::JSON::toString (m, true);
        }
    }
}

TEST (UiProtocol, settingsProblemsReadBackAndAnythingElseIsUnknown)
{
    using protocol::SettingsProblem;
    // The problem travels as text and is mapped back to the enum. A word the reader does not know,
    // like "Kept", and a missing field both give unknown, so unknown is also a result callers have
    // to handle.
    const auto kept = protocol::readSettings (protocol::makeSettings (SettingsProblem::movedAside, "x.damaged"));
    EXPECT_EQ (kept.problem, SettingsProblem::movedAside);
    EXPECT_EQ (kept.file, "x.damaged");
    EXPECT_EQ (protocol::readSettings (protocol::makeSettings (SettingsProblem::cannotSave, {})).problem, SettingsProblem::cannotSave);
    EXPECT_EQ (protocol::readSettings (makeObject ({ { "type", "settings" }, { "problem", "Kept" } })).problem, SettingsProblem::unknown);
    EXPECT_EQ (protocol::readSettings (makeObject ({ { "type", "settings" } })).problem, SettingsProblem::unknown);
}
