// Messages from MIDI input devices: notes are retuned, other channel messages leave on
// channel 1, system messages pass unchanged, and note events reach the view on the tick.

#include "EngineFixture.h"

using Strings = std::vector<std::string>;

namespace
{
// The list takes ints so that status bytes can be written as plain hex without casts. MidiMessage
// copies the bytes, so the local vector may go away on return.
juce::MidiMessage raw (std::initializer_list<int> bytes)
{
    std::vector<uint8_t> b;
    for (int x : bytes)
        b.push_back ((uint8_t) x);
    return juce::MidiMessage (b.data(), (int) b.size());
}
} // namespace

struct RouteCase
{
    const char* name;
    const char* mode;
    juce::MidiMessage in;
    // Hex bytes of the messages in sending order; an empty list means that nothing may leave the
    // port.
    Strings expected;
};

// GoogleTest finds this by argument-dependent lookup and prints it for a failing case, so it must
// stay in the namespace of RouteCase.
void PrintTo (const RouteCase& c, std::ostream* os) { *os << c.name << " (" << c.mode << ")"; }

class Routing : public EngineTest, public ::testing::WithParamInterface<RouteCase> {};

TEST_P (Routing, leavesThePortAs)
{
    // The mode is stored before start(), and takeSent() then discards what starting and tuning
    // sent, so the comparison sees only the answer to the one message.
    settings->setValue ("outputMode", GetParam().mode);
    start();
    tune ({ { 60, 50.0 } });
    takeSent();
    ASSERT_TRUE (ports.play ("in-1", GetParam().in));
    EXPECT_EQ (takeSent(), GetParam().expected);
}

// The retuned note-on, traced: key 60 raised by 50 cents leaves as note 61 lowered by 50 cents.
// The bend bytes 00 30 give 0x30 * 128 = 6144, which is 2048 below the centre 8192, a quarter of
// the way down and so half a semitone in a range of two.
INSTANTIATE_TEST_SUITE_P (Channels, Routing, ::testing::Values (
    RouteCase { "controller on channel 5", "mpe", raw ({ 0xB4, 0x07, 0x64 }), { "B0 07 64" } },
    RouteCase { "controller on channel 16", "mts", raw ({ 0xBF, 0x40, 0x7F }), { "B0 40 7F" } },
    RouteCase { "pitch wheel on channel 10", "mpe", raw ({ 0xE9, 0x00, 0x50 }), { "E0 00 50" } },
    RouteCase { "pitch wheel on channel 3", "mts", raw ({ 0xE2, 0x7F, 0x7F }), { "E0 7F 7F" } },
    RouteCase { "program change", "mpe", raw ({ 0xC3, 0x05 }), { "C0 05" } },
    RouteCase { "channel pressure", "mts", raw ({ 0xD7, 0x40 }), { "D0 40" } },
    RouteCase { "SysEx", "mpe", raw ({ 0xF0, 0x7E, 0x7F, 0x06, 0x01, 0xF7 }), { "F0 7E 7F 06 01 F7" } },
    RouteCase { "clock", "mts", raw ({ 0xF8 }), { "F8" } },
    RouteCase { "song position", "mpe", raw ({ 0xF2, 0x10, 0x20 }), { "F2 10 20" } },
    RouteCase { "poly aftertouch for no held key is dropped", "mpe", raw ({ 0xA5, 0x3C, 0x40 }), {} },
    RouteCase { "poly aftertouch in MTS mode moves to channel 1", "mts", raw ({ 0xA5, 0x3C, 0x40 }), { "A0 3C 40" } },
    RouteCase { "note-on on channel 7 is retuned", "mpe", raw ({ 0x96, 0x3C, 0x50 }), { "E1 00 30", "91 3D 50" } },
    RouteCase { "note-on on channel 7 in MTS mode", "mts", raw ({ 0x96, 0x3C, 0x50 }), { "90 3C 50" } },
    RouteCase { "note-off of no held key", "mpe", raw ({ 0x80, 0x3C, 0x40 }), {} },
    RouteCase { "note-off with release velocity in MTS mode", "mts", raw ({ 0x85, 0x3C, 0x40 }), { "80 3C 00" } }));

// Key 62 takes channel 2 and key 60 takes channel 3, where it sounds as 61. Pressure is matched by
// the played key, whatever channel it arrives on, and leaves with the sounding note.
TEST_F (EngineTest, polyAftertouchGoesToTheVoiceHoldingTheKey)
{
    start();
    tune ({ { 60, 50.0 } });
    ports.play ("in-1", raw ({ 0x90, 0x3E, 0x64 }));
    ports.play ("in-1", raw ({ 0x90, 0x3C, 0x64 }));
    takeSent();
    ports.play ("in-1", raw ({ 0xAB, 0x3C, 0x21 }));
    ports.play ("in-1", raw ({ 0xA0, 0x3E, 0x22 }));
    ports.play ("in-1", raw ({ 0xA0, 0x3D, 0x23 }));   // 61 itself is not held
    EXPECT_EQ (takeSent(), (Strings { "A2 3D 21", "A1 3E 22" }));
}

TEST_F (EngineTest, notesFromInputsReachTheViewOnTheTickOldestFirst)
{
    start();
    tune ({});
    // This tick and the clear() after it remove earlier messages, so the count of 4 below covers
    // notes alone.
    engine->timerCallback();
    received.clear();
    takeSent();

    ports.play ("in-1", raw ({ 0x93, 0x3C, 0x64 }));
    ports.play ("in-1", raw ({ 0x90, 0x3C, 0x00 }));   // velocity 0 is a note-off
    ports.play ("in-1", raw ({ 0x90, 0x40, 0x7F }));
    ports.play ("in-1", raw ({ 0x8F, 0x40, 0x33 }));
    EXPECT_EQ (takeSent(), (Strings { "E1 00 40", "91 3C 64", "81 3C 00", "E2 00 40", "92 40 7F", "82 40 00" }));
    EXPECT_TRUE (received.empty());   // not before the tick

    engine->timerCallback();
    ASSERT_EQ (received.size(), 4u);
    // Rows are key, velocity and on; the release velocity 0x33 arrives as 0.
    const int expected[4][3] = { { 60, 100, 1 }, { 60, 0, 0 }, { 64, 127, 1 }, { 64, 0, 0 } };
    for (size_t i = 0; i < 4; ++i)
    {
        EXPECT_EQ (received[i]["type"].toString(), "note");
        EXPECT_EQ ((int) received[i]["key"], expected[i][0]);
        EXPECT_EQ ((int) received[i]["vel"], expected[i][1]);
        EXPECT_EQ ((bool) received[i]["on"], expected[i][2] == 1);
        // The cast above would also accept the integer 1, so the type is checked separately.
        EXPECT_TRUE (received[i]["on"].isBool());
    }
}

TEST_F (EngineTest, notesAreQueuedForTheViewWithoutAPort)
{
    // The outputs are emptied before start(), so the engine never finds a port to open.
    ports.setOutputs ({});
    start();
    engine->timerCallback();
    received.clear();
    ports.play ("in-1", raw ({ 0x90, 0x3C, 0x64 }));
    engine->timerCallback();
    ASSERT_EQ (received.size(), 1u);
    EXPECT_EQ ((int) received[0]["key"], 60);
    EXPECT_TRUE (ports.sent().empty());
}
