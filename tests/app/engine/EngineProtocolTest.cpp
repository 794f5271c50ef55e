// The UiMessage protocol between view and engine: validation of each message, the answers
// and their order, and what reaches the settings file.

#include "EngineFixture.h"
#include "SafeJson.h"

#include <cmath>
#include <limits>

namespace
{
// The same value goes to every key; tests then overwrite single entries or choose a wrong size.
juce::var offsetsArray (int size, double value = 10.0)
{
    juce::Array<juce::var> a;
    for (int i = 0; i < size; ++i)
        a.add (value);
    return a;
}

using Strings = std::vector<std::string>;
} // namespace

class Protocol : public EngineTest
{
public:
    Protocol()
    {
        // The log sink can only be attached once the engine exists, so lines logged during start()
        // are not recorded. Taking the bytes afterwards drops the opening setup.
        start();
        engine->logSink = [this] (const juce::String& s) { logged.push_back (s.toStdString()); };
        takeSent();
    }

    std::vector<std::string> logged;
};

//==============================================================================
struct RejectedTuning
{
    const char* name;
    // A plain function pointer, so the lambdas in the case list cannot capture anything.
    juce::var (*message)();   // built per test: no JUCE object outlives the test
};

void PrintTo (const RejectedTuning& c, std::ostream* os) { *os << c.name; }

class RejectedSetTuning : public Protocol, public ::testing::WithParamInterface<RejectedTuning> {};

TEST_P (RejectedSetTuning, changesNothingAndLogsNothing)
{
    // A copy, not a reference, or the comparison below would hold the table against itself.
    const auto before = engine->tuning();
    engine->handleUi (GetParam().message());
    EXPECT_EQ (engine->tuning(), before);
    EXPECT_EQ (engine->tuningNameInForce(), "Rast");
    EXPECT_TRUE (logged.empty());
    EXPECT_TRUE (received.empty());

    // The tuning in force for note-ons stays Rast too: key 64 is 15.094 cents flat.
    engine->noteOn (64, 100);
    // -0.15094 semitone times 4096 steps is -618, and 8192 - 618 = 7574 is 59 * 128 + 22, sent low
    // part first as "16 3B".
    EXPECT_EQ (takeSent(), (Strings { "E1 16 3B", "91 40 64" }));
}

namespace
{
// One bad entry among 128 good ones has to reject the whole message, not just its own key.
// getArray() points into the var, so the entry is replaced in place.
juce::var withOneBad (double bad)
{
    auto a = offsetsArray (128);
    a.getArray()->set (77, bad);
    return a;
}
} // namespace

// Values that are not finite are rejected here, while finite ones beyond the range are accepted
// and clamped, as the next test shows.
INSTANTIATE_TEST_SUITE_P (Offsets, RejectedSetTuning, ::testing::Values (
    RejectedTuning { "127 offsets", [] { return ui ("setTuning", { { "offsets", offsetsArray (127) } }); } },
    RejectedTuning { "129 offsets", [] { return ui ("setTuning", { { "offsets", offsetsArray (129) } }); } },
    RejectedTuning { "no offsets", [] { return ui ("setTuning", { { "name", "x" } }); } },
    RejectedTuning { "offsets not an array", [] { return ui ("setTuning", { { "offsets", "1,2,3" } }); } },
    RejectedTuning { "one NaN", [] { return ui ("setTuning", { { "offsets", withOneBad (std::numeric_limits<double>::quiet_NaN()) } }); } },
    RejectedTuning { "one infinity", [] { return ui ("setTuning", { { "offsets", withOneBad (-std::numeric_limits<double>::infinity()) } }); } }));

//==============================================================================
TEST_F (Protocol, setTuningClampsOffsetsAndKararAndLogs)
{
    // A void karar means the field is left out of the message. Offsets clamp to -6400..6400 cents
    // and karar to 0..11, so 14 is stored as 11 and -3 as 0. The log shows the values after
    // clamping, with three decimals: 12.3456 is logged as 12.346 but stored unrounded.
    struct Case { double offset; juce::var karar; double storedOffset; int storedKarar; const char* log; };
    const Case cases[] = {
        { 7000.0, 14, 6400.0, 11, "ui: setTuning 'Hicaz' karar=11 key64=6400.000" },
        { -7000.0, -3, -6400.0, 0, "ui: setTuning 'Hicaz' karar=0 key64=-6400.000" },
        { 12.3456, 5, 12.3456, 5, "ui: setTuning 'Hicaz' karar=5 key64=12.346" },
        { 1.0, juce::var(), 1.0, 0, "ui: setTuning 'Hicaz' karar=0 key64=1.000" },
    };
    for (const auto& c : cases)
    {
        // Cleared for each case, so the comparison below also proves that exactly one line is
        // logged.
        logged.clear();
        auto m = ui ("setTuning", { { "offsets", offsetsArray (128, c.offset) }, { "name", "Hicaz" } });
        if (! c.karar.isVoid())
            m.getDynamicObject()->setProperty ("karar", c.karar);
        engine->handleUi (m);
        EXPECT_EQ (engine->tuning()[64], c.storedOffset);
        // Key 64 is the one the log names; key 0 shows that the clamping is not limited to it.
        EXPECT_EQ (engine->tuning()[0], c.storedOffset);
        EXPECT_EQ (engine->tuningKarar(), c.storedKarar);
        EXPECT_EQ (engine->tuningNameInForce(), "Hicaz");
        EXPECT_EQ (logged, Strings { c.log });
    }
    EXPECT_TRUE (received.empty());   // no answer
}

TEST_F (Protocol, setTuningTakesTextAsZeroAndAppliesToTheNextNoteOnly)
{
    auto list = offsetsArray (128, 0.0);
    // Text inside the array counts as 0, unlike NaN, which rejects the message.
    list.getArray()->set (60, "abc");
    list.getArray()->set (62, 50.0);
    // Struck while Rast is in force: "1B 41" is 8347, or 155 steps up, about 3.8 cents.
    engine->noteOn (62, 100);
    engine->handleUi (ui ("setTuning", { { "offsets", list } }));
    EXPECT_EQ (engine->tuningNameInForce(), "");
    engine->noteOn (60, 100);
    // With 50 cents the target 62.5 rounds to key 63 (3F), bent down by half a semitone. The
    // earlier voice must be released with the key it was sent with, 62 (3E), on its own channel,
    // not with the key the new table would give.
    engine->noteOn (62, 100);
    // The sounding 62 kept its Rast bend; the re-struck one takes the new table.
    EXPECT_EQ (takeSent(), (Strings { "E1 1B 41", "91 3E 64", "E2 00 40", "92 3C 64",
                                      "81 3E 00", "E3 00 30", "93 3F 64" }));
}

TEST_F (Protocol, selfTestLockLogsAndIgnoresSetTuning)
{
    engine->selfTestLock = true;
    const auto before = engine->tuning();
    // The message itself is valid and is logged with its values; the lock only keeps it from being
    // applied.
    engine->handleUi (ui ("setTuning", { { "offsets", offsetsArray (128, 3.0) }, { "name", "Saba" }, { "karar", 2 } }));
    EXPECT_EQ (engine->tuning(), before);
    EXPECT_EQ (engine->tuningNameInForce(), "Rast");
    EXPECT_EQ (logged, Strings { "ui: setTuning 'Saba' karar=2 key64=3.000 (ignored: self-test lock)" });
}

//==============================================================================
TEST_F (Protocol, readyIsAnsweredInFullEveryTime)
{
    // A view may load again and ask anew, so the answer cannot depend on whether "ready" came
    // before. The order of the four messages is part of the protocol.
    engine->handleUi (ui ("ready"));
    engine->handleUi (ui ("ready"));
    EXPECT_TRUE (engine->uiReady);
    EXPECT_EQ (takeTypes(), (Strings { "devices", "port", "mts", "state", "devices", "port", "mts", "state" }));
    EXPECT_EQ (logged, (Strings { "ui: ready", "ui: ready" }));
}

TEST_F (Protocol, stateIsEmptyUntilSavedThenTheSavedObject)
{
    engine->handleUi (ui ("ready"));
    ASSERT_EQ (received.size(), 4u);
    // With nothing saved the message still comes, carrying a void state, so the view can tell that
    // the answer is complete.
    EXPECT_TRUE (received[3]["state"].isVoid());
    received.clear();

    auto* state = new juce::DynamicObject();
    state->setProperty ("v", 1);
    state->setProperty ("lang", "tr");
    // 0.1 + 0.2 is not exactly 0.3 and needs about 17 digits as text; the tight tolerance below
    // fails if saving shortens the number.
    state->setProperty ("cents", 0.1 + 0.2);
    // Wrapping the raw pointer in a var hands it to JUCE's reference counting, which frees the
    // object.
    engine->handleUi (ui ("saveState", { { "state", juce::var (state) } }));
    EXPECT_TRUE (received.empty());
    const auto text = settings->getValue ("uiState");
    // The state is stored as a single line of JSON.
    EXPECT_FALSE (text.containsChar ('\n'));

    engine->handleUi (ui ("ready"));
    ASSERT_EQ (received.size(), 4u);
    const auto& back = received[3]["state"];
    EXPECT_EQ (back["lang"].toString(), "tr");
    EXPECT_EQ ((int) back["v"], 1);
    EXPECT_NEAR ((double) back["cents"], 0.3, 1e-14);
}

TEST_F (Protocol, savedStatesKeepNonAsciiAsUtf8)
{
    // 200,000 × "ş": 400,000 bytes as UTF-8, 1.2 MB as juce::JSON's \u escapes.
    const auto name = juce::String::repeatedString (juce::String::fromUTF8 ("\xc5\x9f"), 200000);
    engine->handleUi (ui ("saveState", { { "state", makeObject ({ { "v", 1 }, { "name", name } }) } }));
    const auto text = settings->getValue ("uiState");
    // Each of the 200,000 letters takes two bytes, and the remaining 20 are the frame {"v": 1,
    // "name": ""} with its three spaces. An escaped letter would take six bytes.
    EXPECT_EQ (text.getNumBytesAsUTF8(), (size_t) 400000 + 20);
    EXPECT_EQ (parseJsonBounded (text)["name"].toString(), name);
}

TEST_F (Protocol, settingsProblemsWaitForTheViewAndAreSentOnce)
{
    // Reported before the view is ready, so it is held back, then sent after the four regular
    // answers and forgotten. The second "ready" shows that it is not repeated.
    engine->reportSettings (protocol::SettingsProblem::movedAside, "Brisqualen.settings.damaged");
    EXPECT_TRUE (received.empty());
    engine->handleUi (ui ("ready"));
    EXPECT_EQ (takeTypes(), (Strings { "devices", "port", "mts", "state", "settings" }));
    engine->handleUi (ui ("ready"));
    EXPECT_EQ (takeTypes(), (Strings { "devices", "port", "mts", "state" }));

    engine->reportSettings (protocol::SettingsProblem::cannotSave, {});   // the view is ready: at once
    ASSERT_EQ (received.size(), 1u);
    EXPECT_EQ (protocol::readSettings (received[0]).problem, protocol::SettingsProblem::cannotSave);
}

TEST_F (Protocol, hostileSavedStatesAreAnsweredWithAnEmptyState)
{
    // Read with the bounded parser: too deep, malformed or out of range gives an empty state.
    const juce::String states[] = {
        juce::String::repeatedString ("[", 100000),
        "[-\"," + juce::String::repeatedString ("[", 65000),
        "{\"v\":1,\"tonic\":" + juce::String::repeatedString ("9", 5000) + "}",
        "{\"v\":1,\"src\":" + juce::String::repeatedString ("{\"a\":", 70) + "1" + juce::String::repeatedString ("}", 70) + "}",
        "not json",
    };
    for (const auto& text : states)
    {
        // Written straight into the settings, past saveState, as a damaged or edited file would
        // supply it.
        settings->setValue ("uiState", text);
        received.clear();
        engine->handleUi (ui ("ready"));
        // A bad state must not cost the view its other answers: all four messages still arrive.
        ASSERT_EQ (received.size(), 4u);
        EXPECT_TRUE (received[3]["state"].isVoid()) << text.substring (0, 40);
    }
}

TEST_F (Protocol, answersCarryTheCurrentState)
{
    ports.setInputs ({ { "Keys", "in-1" }, { "Brisqualen loop", "in-own" }, { "Pads", "in-2" } });
    engine->handleUi (ui ("ready"));
    ASSERT_EQ (received.size(), 4u);

    const auto& devices = received[0];
    // Three inputs exist but two are listed: the loop entry between them is left out, so index 1
    // is "Pads".
    ASSERT_EQ (devices["inputs"].size(), 2);
    EXPECT_EQ (devices["inputs"][0]["id"].toString(), "in-1");
    EXPECT_EQ (devices["inputs"][0]["name"].toString(), "Keys");
    EXPECT_EQ (devices["inputs"][1]["id"].toString(), "in-2");
    // No input has been chosen in this test, and that is reported as "*".
    EXPECT_EQ (devices["selected"].toString(), "*");

    const auto& port = received[1];
    EXPECT_EQ (port["status"].toString(), "ok");
    EXPECT_EQ (port["name"].toString(), "loopMIDI Brisqualen");
    EXPECT_EQ (port["message"].toString(), "");
    EXPECT_EQ (port["mode"].toString(), "auto");
    EXPECT_EQ (port["active"].toString(), "mpe");

    EXPECT_EQ (received[2]["status"].toString(), "unavailable");
    EXPECT_EQ ((int) received[2]["clients"], 0);
}

TEST_F (Protocol, portWithoutAnOpenPortIsAnErrorWithTheHint)
{
    // The output is looked up at start, so the engine has to be built again after the port list
    // changes.
    engine.reset();
    ports.setOutputs ({ { "Some Synth", "out-9" } });
    // The count already includes the port opened by the constructor's start(), so it is compared
    // with itself and not with zero.
    const auto openedBefore = ports.openedOutputs();
    start();
    const auto port = engine->portMessage();
    EXPECT_EQ (port["status"].toString(), "error");
    EXPECT_EQ (port["name"].toString(), "Brisqualen");
    // fromUTF8 is needed for the Turkish letters, since JUCE's plain constructor from a C string
    // expects ASCII.
    EXPECT_EQ (port["message"].toString(), juce::String::fromUTF8 ("loopMIDI'de \"Brisqualen\" adl\xc4\xb1 bir port a\xc3\xa7\xc4\xb1n"));
    EXPECT_EQ (ports.openedOutputs(), openedBefore);   // never a port that is not ours
}

//==============================================================================
TEST_F (Protocol, setOutputModeStoresTheChoiceAndAnswersPort)
{
    // The cases share one engine and run in order, so each starts from the mode the previous one
    // left. What is stored is the normalised choice, not the text received: "MTS" and the number 7
    // are both written as "auto". A message without a mode counts as "mts".
    struct Case { juce::var mode; const char* stored; const char* active; };
    const Case cases[] = {
        { juce::var(), "mts", "mts" },   // no "mode" field
        { "mpe", "mpe", "mpe" },
        { "MTS", "auto", "mpe" },        // capitals are another text
        { "mts", "mts", "mts" },
        { "mts", "mts", "mts" },         // unchanged: still answered
        { 7, "auto", "mpe" },
    };
    for (const auto& c : cases)
    {
        auto m = ui ("setOutputMode");
        if (! c.mode.isVoid())
            m.getDynamicObject()->setProperty ("mode", c.mode);
        engine->handleUi (m);
        // Exactly one answer per message, even when the mode stays as it was, so the view can rely
        // on getting a reply.
        ASSERT_EQ (takeTypes(), Strings { "port" });
        EXPECT_EQ (engine->outputModeChoice(), c.stored);
        EXPECT_EQ (settings->getValue ("outputMode"), c.stored);
        EXPECT_EQ (engine->portMessage()["mode"].toString(), c.stored);
        EXPECT_EQ (engine->portMessage()["active"].toString(), c.active);
    }
}

TEST_F (Protocol, storedUnknownModeIsTheDefaultAuto)
{
    // What the view shows for a mode it does not know is "auto"; the engine must play so.
    for (const char* stored : { "surround", "MPE", "Mts", "" })
    {
        SCOPED_TRACE (stored);
        // The stored mode is read at start, so the old engine goes first and a new one reads the
        // changed setting.
        engine.reset();
        settings->setValue ("outputMode", stored);
        start();
        engine->timerCallback();
        EXPECT_EQ (engine->outputModeChoice(), "auto");
        EXPECT_EQ (engine->portMessage()["mode"].toString(), "auto");
        EXPECT_EQ (engine->portMessage()["active"].toString(), "mpe");
    }
}

TEST_F (Protocol, noteMessagesPlayKeysWithDefaultsAndAreNotEchoed)
{
    // In MTS mode notes go out unbent on channel 1, which leaves only the message's own defaults
    // and limits to check.
    engine->setOutputMode ("mts");
    // Gets the first tick's "mts" and "port" messages out of the way, so the final check for no
    // messages is meaningful.
    engine->timerCallback();
    takeSent();
    received.clear();
    // Without fields the note is key 60 at velocity 100 ("3C 64"). Below, 128 + 64 wraps to key 64
    // (40 hex), velocity -5 becomes 1 and 999 becomes 127.
    engine->handleUi (ui ("noteOn"));
    engine->handleUi (ui ("noteOff"));
    engine->handleUi (ui ("noteOn", { { "key", 128 + 64 }, { "vel", -5 } }));
    engine->handleUi (ui ("noteOn", { { "key", 61 }, { "vel", 999 } }));
    engine->handleUi (ui ("noteOff", { { "key", 64 } }));
    // Notes for the view are delivered by the tick, so an echo would only show up after this call.
    engine->timerCallback();
    EXPECT_EQ (takeSent(), (Strings { "90 3C 64", "80 3C 00", "90 40 01", "90 3D 7F", "80 40 00" }));
    EXPECT_TRUE (received.empty());
}

TEST_F (Protocol, selectInputStoresTheChoiceAndAnswersDevices)
{
    engine->handleUi (ui ("selectInput", { { "id", "in-9" } }));
    ASSERT_EQ (takeTypes(), Strings { "devices" });
    EXPECT_EQ (settings->getValue ("input"), "in-9");
    EXPECT_EQ (engine->devicesMessage()["selected"].toString(), "in-9");

    engine->handleUi (ui ("selectInput"));
    ASSERT_EQ (takeTypes(), Strings { "devices" });
    // The fallback "unset" tells a stored text from an absent key: a message without an id still
    // writes the setting.
    EXPECT_EQ (settings->getValue ("input", "unset"), "");
}

TEST_F (Protocol, unknownOrMissingTypesAreIgnored)
{
    // Types are matched exactly, so "READY" is unknown. The last three are not objects at all, and
    // the bare text "ready" must not pass for a message of that type.
    for (const auto& m : { ui ("bogus"), ui ("READY"), juce::var(), juce::var ("ready"), juce::var (offsetsArray (3)) })
        engine->handleUi (m);
    // Has a valid field but no type; a mode on its own must not switch anything.
    auto* noType = new juce::DynamicObject();
    noType->setProperty ("mode", "mpe");
    engine->handleUi (juce::var (noType));
    EXPECT_TRUE (received.empty());
    EXPECT_TRUE (takeSent().empty());
    EXPECT_FALSE (engine->uiReady);
}

TEST_F (Protocol, nothingIsSentToAViewThatIsNotBound)
{
    engine->uiCallback = nullptr;
    // Messages are still acted on without a callback, only the answers are dropped: uiReady is
    // true at the end.
    engine->handleUi (ui ("ready"));
    engine->handleUi (ui ("setOutputMode", { { "mode", "mts" } }));
    engine->pushStatus();
    ports.play ("in-1", juce::MidiMessage::noteOn (1, 60, (juce::uint8) 90));
    // Takes the queued note event while nobody is bound, so it is discarded and not saved for a
    // later view. This first tick's status messages are lost in the same way.
    engine->timerCallback();
    engine->uiCallback = [this] (const juce::var& m) { received.push_back (m); };
    engine->timerCallback();   // the dropped note event is not kept
    EXPECT_TRUE (received.empty());
    EXPECT_TRUE (engine->uiReady);
}

TEST_F (Protocol, pushStatusSendsDevicesPortMts)
{
    // Goes out although the view has not sent "ready", unlike settings problems, which wait for
    // it. The saved state is not part of it.
    engine->pushStatus();
    EXPECT_EQ (takeTypes(), (Strings { "devices", "port", "mts" }));
}

TEST_F (Protocol, firstTickSendsMtsThenPortAndLaterTicksNothing)
{
    // The first tick has no earlier status to compare with, so it reports even though nothing has
    // changed; later ticks stay silent until something does.
    engine->timerCallback();
    EXPECT_EQ (takeTypes(), (Strings { "mts", "port" }));
    engine->timerCallback();
    EXPECT_TRUE (takeTypes().empty());
}
