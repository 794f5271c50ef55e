// The exact bytes the engine sends to its port: mode setups, MPE and MTS notes, steals,
// mode changes and shutdown.

#include "EngineFixture.h"

#include <functional>

using Steps = std::function<void (Engine&, EngineTest&)>;

//==============================================================================
struct OpenCase
{
    const char* storedMode;   // nullptr = never stored
    std::vector<std::string> expected;
};

void PrintTo (const OpenCase& c, std::ostream* os) { *os << (c.storedMode ? c.storedMode : "(none)"); }

class PortOpened : public EngineTest, public ::testing::WithParamInterface<OpenCase> {};

TEST_P (PortOpened, receivesTheSetupOfTheStoredMode)
{
    // A null mode leaves the key out of the settings altogether, which is a different case from
    // storing a text the engine does not know.
    if (GetParam().storedMode != nullptr)
        settings->setValue ("outputMode", GetParam().storedMode);
    start();
    // Taking the bytes also empties the record, so the check after the tick sees only what that
    // tick added.
    EXPECT_EQ (takeSent(), GetParam().expected);

    engine->timerCallback();   // the first tick settles "auto" and changes nothing here
    EXPECT_EQ (takeSent(), std::vector<std::string>());
}

INSTANTIATE_TEST_SUITE_P (Modes, PortOpened, ::testing::Values (
    OpenCase { nullptr, mpeSetup() },
    OpenCase { "auto", mpeSetup() },
    OpenCase { "mpe", mpeSetup() },
    OpenCase { "mts", mtsSetup() },
    OpenCase { "MPE", mpeSetup() },     // a text of no known mode is the default, "auto"
    OpenCase { "xyz", mpeSetup() }));

//==============================================================================
struct NoteCase
{
    const char* name;
    double cents;                        // offset of key 60
    std::vector<std::string> expected;   // note-on of key 60 at velocity 100, then its note-off
};

void PrintTo (const NoteCase& c, std::ostream* os) { *os << c.name; }

class MpeNote : public EngineTest, public ::testing::WithParamInterface<NoteCase> {};

// The target is the key plus cents / 100, and the note goes to the nearest whole key with the rest
// as pitch bend. The expected bytes imply 4096 bend steps per semitone around the centre 8192,
// sent low seven bits first. With 50 cents the target is 60.5, which rounds to 61 (3D); the rest
// of -0.5 semitone is -2048 steps, and 6144 is sent as "00 30".
TEST_P (MpeNote, bendsTheNearestKeyToTheTarget)
{
    start();
    takeSent();
    // Must follow start(), which puts Rast in force; the note-on reads the table that is current
    // when the key is struck.
    tune ({ { 60, GetParam().cents } });
    engine->noteOn (60, 100);
    engine->noteOff (60);
    EXPECT_EQ (takeSent(), GetParam().expected) << GetParam().name;
}

// The two smallest offsets sit exactly on a rounding edge: 25 / 2048 cents is half a bend step.
// Both round away from the centre, to 8193 ("01 40") and 8191 ("7F 3F"). At -50 cents the target
// 59.5 rounds to key 60, so both quarter cases end with the same downward bend but on different
// keys.
INSTANTIATE_TEST_SUITE_P (Offsets, MpeNote, ::testing::Values (
    NoteCase { "equal", 0.0, { "E1 00 40", "91 3C 64", "81 3C 00" } },
    NoteCase { "quarter up rounds away", 50.0, { "E1 00 30", "91 3D 64", "81 3D 00" } },
    NoteCase { "quarter down", -50.0, { "E1 00 30", "91 3C 64", "81 3C 00" } },
    NoteCase { "eighth up", 25.0, { "E1 00 48", "91 3C 64", "81 3C 00" } },
    NoteCase { "semitone down", -100.0, { "E1 00 40", "91 3B 64", "81 3B 00" } },
    NoteCase { "half bend step up", 25.0 / 2048.0, { "E1 01 40", "91 3C 64", "81 3C 00" } },
    NoteCase { "half bend step down", -25.0 / 2048.0, { "E1 7F 3F", "91 3C 64", "81 3C 00" } },
    NoteCase { "octave up", 1200.0, { "E1 00 40", "91 48 64", "81 48 00" } }));

//==============================================================================
struct SequenceCase
{
    const char* name;
    const char* storedMode;
    // Takes the fixture besides the engine, because some cases retune or destroy the engine
    // through it halfway.
    Steps steps;
    std::vector<std::string> expected;   // bytes after the opening setup
};

void PrintTo (const SequenceCase& c, std::ostream* os) { *os << c.name; }

class Sequence : public EngineTest, public ::testing::WithParamInterface<SequenceCase> {};

TEST_P (Sequence, sendsExactly)
{
    settings->setValue ("outputMode", GetParam().storedMode);
    start();
    // An empty list sets every key to offset 0 in place of Rast, so MPE notes carry the centre
    // bend "00 40" unless a case retunes.
    tune ({});
    takeSent();
    // The steps may destroy the engine, so nothing after this line may touch it; the sent bytes
    // are read from the fixture.
    GetParam().steps (*engine, *this);
    EXPECT_EQ (takeSent(), GetParam().expected) << GetParam().name;
}

namespace
{
// Fifteen notes fill the channels with status digits 1 to F, keys 40 to 54 (28 to 36 hex). The
// sixteenth, key 55 (37 hex), finds none free: the oldest voice, key 40 on channel digit 1, gets
// its note-off before the new bend and note-on, so that the bend does not reach a note still held.
std::vector<std::string> sixteenHeldThenSteal()
{
    std::vector<std::string> s;
    for (int i = 0; i < 15; ++i)
    {
        // The channel must stay a single hex digit, as it is glued to the status digit: i = 9
        // gives "EA" and "9A". Capitals are needed because the expected bytes are compared as
        // text.
        const auto c = juce::String::toHexString (1 + i).toUpperCase().toStdString();
        const auto k = juce::String::toHexString (40 + i).toUpperCase().toStdString();
        s.push_back ("E" + c + " 00 40");
        s.push_back ("9" + c + " " + k + " 64");
    }
    return s + std::vector<std::string> { "81 28 00", "E1 00 40", "91 37 64" };
}
} // namespace

// Channels are handed out in turn: after 62 is released from channel digit 2, key 65 still takes
// the unused digit 4. Keys wrap while velocities clamp: 128 becomes key 0, 188 becomes 60,
// velocity 0 or -4 becomes 1 and 300 becomes 127. A note-off for a key with no voice sends
// nothing. Range is checked after tuning and rounding: key 127 raised by 100 cents targets 128,
// and key 0 at -51 cents rounds to -1, so neither sounds.
INSTANTIATE_TEST_SUITE_P (Notes, Sequence, ::testing::Values (
    SequenceCase { "a released channel waits behind never-used ones", "mpe",
        [] (Engine& e, EngineTest&) { e.noteOn (60, 100); e.noteOn (62, 100); e.noteOn (64, 100); e.noteOff (62); e.noteOn (65, 100); },
        { "E1 00 40", "91 3C 64", "E2 00 40", "92 3E 64", "E3 00 40", "93 40 64", "82 3E 00", "E4 00 40", "94 41 64" } },
    SequenceCase { "the sixteenth note steals the oldest channel", "mpe",
        [] (Engine& e, EngineTest&) { for (int k = 40; k < 56; ++k) e.noteOn (k, 100); },
        sixteenHeldThenSteal() },
    SequenceCase { "a re-struck key ends its voice first", "mpe",
        [] (Engine& e, EngineTest&) { e.noteOn (60, 100); e.noteOn (60, 90); e.noteOff (60); e.noteOff (60); },
        { "E1 00 40", "91 3C 64", "81 3C 00", "E2 00 40", "92 3C 5A", "82 3C 00" } },
    SequenceCase { "a target above 127 only releases the earlier voice", "mpe",
        [] (Engine& e, EngineTest& f) { e.noteOn (127, 100); f.tune ({ { 127, 100.0 } }); e.noteOn (127, 100); e.noteOff (127); },
        { "E1 00 40", "91 7F 64", "81 7F 00" } },
    SequenceCase { "a target below 0 sounds nothing", "mpe",
        [] (Engine& e, EngineTest& f) { f.tune ({ { 0, -51.0 } }); e.noteOn (0, 100); },
        {} },
    SequenceCase { "keys are reduced to seven bits and velocities clamped", "mpe",
        [] (Engine& e, EngineTest&) { e.noteOn (128, 0); e.noteOn (61, 300); e.noteOff (128 + 61); },
        { "E1 00 40", "91 00 01", "E2 00 40", "92 3D 7F", "82 3D 00" } },
    SequenceCase { "MTS notes pass unchanged on channel 1", "mts",
        [] (Engine& e, EngineTest& f) { f.tune ({ { 60, 50.0 } }); e.noteOn (60, 100); e.noteOn (188, -4); e.noteOff (60); },
        { "90 3C 64", "90 3C 01", "80 3C 00" } }));

// A switch sends bytes only when the mode in force changes, not when the chosen text does: from
// "mpe" to "auto" with no client listening stays MPE and is silent. Leaving MPE ends each voice on
// its own channel, ordered by key and not by age, so 60 on digit 2 goes before 64 on digit 1.
// Leaving MTS relies on All Notes Off alone.
INSTANTIATE_TEST_SUITE_P (ModeChanges, Sequence, ::testing::Values (
    SequenceCase { "MPE to MTS with held notes: note-offs keys rising, All Notes Off, MTS setup", "mpe",
        [] (Engine& e, EngineTest&) { e.noteOn (64, 100); e.noteOn (60, 100); e.setOutputMode ("mts"); },
        std::vector<std::string> { "E1 00 40", "91 40 64", "E2 00 40", "92 3C 64", "82 3C 00", "81 40 00" }
            + allNotesOff() + mtsSetup() },
    SequenceCase { "MPE to MTS without notes", "mpe",
        [] (Engine& e, EngineTest&) { e.setOutputMode ("mts"); },
        allNotesOff() + mtsSetup() },
    SequenceCase { "MTS to MPE with held notes: All Notes Off and zone setup only", "mts",
        [] (Engine& e, EngineTest&) { e.noteOn (60, 100); e.setOutputMode ("mpe"); },
        std::vector<std::string> { "90 3C 64" } + allNotesOff() + mpeSetup() },
    SequenceCase { "MTS to MPE without notes", "mts",
        [] (Engine& e, EngineTest&) { e.setOutputMode ("mpe"); },
        allNotesOff() + mpeSetup() },
    SequenceCase { "MTS to auto without a master is MPE", "mts",
        [] (Engine& e, EngineTest&) { e.setOutputMode ("auto"); },
        allNotesOff() + mpeSetup() },
    SequenceCase { "mpe chosen while in force sends nothing", "mpe",
        [] (Engine& e, EngineTest&) { e.noteOn (60, 100); e.setOutputMode ("mpe"); e.setOutputMode ("auto"); },
        { "E1 00 40", "91 3C 64" } },
    SequenceCase { "mts chosen while in force sends nothing, any other text means auto", "mts",
        [] (Engine& e, EngineTest&) { e.setOutputMode ("mts"); e.setOutputMode ("bogus-mts?"); e.setOutputMode ("mts"); },
        allNotesOff() + mpeSetup() + allNotesOff() + mtsSetup() }));

// In MTS mode too the engine has to remember which keys are down, since shutdown releases them one
// by one: 50 (32 hex) goes before 70 (46 hex) although it was struck later, and 60, already
// released, is left out. A mode change must clear that memory, or shutdown would release key 60 a
// second time.
INSTANTIATE_TEST_SUITE_P (Shutdown, Sequence, ::testing::Values (
    SequenceCase { "MPE voices get note-offs keys rising", "mpe",
        [] (Engine& e, EngineTest&) { e.noteOn (70, 100); e.noteOn (50, 100); e.noteOn (60, 100); e.noteOff (60); e.shutdown(); },
        { "E1 00 40", "91 46 64", "E2 00 40", "92 32 64", "E3 00 40", "93 3C 64", "83 3C 00", "82 32 00", "81 46 00" } },
    SequenceCase { "keys still held on channel 1 in MTS mode get note-offs keys rising", "mts",
        [] (Engine& e, EngineTest&) { e.noteOn (70, 100); e.noteOn (50, 100); e.noteOn (60, 100); e.noteOff (60); e.shutdown(); },
        { "90 46 64", "90 32 64", "90 3C 64", "80 3C 00", "80 32 00", "80 46 00" } },
    SequenceCase { "plain keys ended by a mode change are not released again", "mts",
        [] (Engine& e, EngineTest&) { e.noteOn (60, 100); e.setOutputMode ("mpe"); e.shutdown(); },
        std::vector<std::string> { "90 3C 64" } + allNotesOff() + mpeSetup() },
    SequenceCase { "a second shutdown and the destructor send nothing", "mpe",
        [] (Engine& e, EngineTest& f) { e.noteOn (60, 100); e.shutdown(); e.shutdown(); f.engine.reset(); },
        { "E1 00 40", "91 3C 64", "81 3C 00" } },
    SequenceCase { "after shutdown notes send nothing", "mts",
        [] (Engine& e, EngineTest&) { e.shutdown(); e.noteOn (60, 100); e.noteOff (60); },
        {} }));
