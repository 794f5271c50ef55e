// Which devices the engine opens, and how it follows changes of the device lists.

#include "EngineFixture.h"

using Strings = std::vector<std::string>;

namespace
{
// Turns JUCE's array into a vector that GoogleTest can compare and print. The order is kept, since
// several tests below depend on it.
Strings strings (const juce::StringArray& a)
{
    Strings s;
    for (auto& x : a)
        s.push_back (x.toStdString());
    return s;
}
} // namespace

class Devices : public EngineTest
{
public:
    Devices()
    {
        // Two of these inputs count as the engine's own ports, recognised by name. The "in-own"
        // identifiers are only labels that let a test check that neither is opened. The list is in
        // place before a test calls start().
        ports.setInputs ({ { "Keys", "in-1" }, { "Brisqualen", "in-own-1" }, { "Pads", "in-2" },
                           { "varnoth drem loop", "in-own-2" } });
    }

    // Needs a started engine, as the sink is a member of it. Lines logged during start() are
    // therefore not collected.
    void logTo (std::vector<std::string>& lines)
    {
        engine->logSink = [&lines] (const juce::String& s) { lines.push_back (s.toStdString()); };
    }
};

// The engine starts with no port of its own, so the MTS setup has to wait until one turns up.
TEST_F (Devices, aPortCreatedLaterIsOpenedWithTheSetupOfTheModeInForce)
{
    ports.setOutputs ({ { "Some Synth", "out-synth" } });
    settings->setValue ("outputMode", "mts");
    start();
    EXPECT_EQ (engine->portMessage()["status"].toString(), "error");

    engine->pollDevices();
    EXPECT_TRUE (received.empty());   // no change, no messages

    std::vector<std::string> lines;
    logTo (lines);
    // The new name matches in capitals and with other text before it.
    ports.setOutputs ({ { "Some Synth", "out-synth" }, { "loopMIDI BRISQUALEN", "out-1" } });
    engine->pollDevices();
    EXPECT_EQ (takeSent(), mtsSetup());
    // The view gets the new lists before the port's state.
    EXPECT_EQ (takeTypes(), (Strings { "devices", "port" }));
    EXPECT_EQ (engine->portMessage()["status"].toString(), "ok");
    EXPECT_EQ (lines, Strings { "output port: loopMIDI BRISQUALEN" });
    // The synth was there from the start, yet was not opened even while nothing better existed.
    EXPECT_EQ (strings (ports.openedOutputs()), Strings { "out-1" });
}

// No poll is called here: the engine's own timer has to notice the port, and timers fire only
// while the message loop runs. The 1600 ms leave slack beyond the expected second.
TEST_F (Devices, theWatchFindsANewPortWithinAboutASecond)
{
    ports.setOutputs ({});
    start();
    ports.setOutputs ({ { "Brisqualen", "out-1" } });
    juce::MessageManager::getInstance()->runDispatchLoopUntil (1600);
    EXPECT_EQ (engine->portMessage()["status"].toString(), "ok");
    EXPECT_EQ (takeSent(), mpeSetup());
}

// The first matching port refuses to open, so the engine goes on to the next match. After that the
// open port wins over list order: when A becomes available and comes first, the poll keeps B and
// sends no second setup.
TEST_F (Devices, theFirstOwnPortThatOpensIsUsedAndKept)
{
    ports.setOutputs ({ { "Synth", "out-0" }, { "Brisqualen A", "out-a" }, { "Brisqualen B", "out-b" } });
    ports.failToOpen ("out-a");
    start();
    EXPECT_EQ (engine->portMessage()["name"].toString(), "Brisqualen B");
    EXPECT_EQ (strings (ports.openedOutputs()), Strings { "out-b" });

    // A port that now opens, earlier in the list, does not replace the open one.
    ports.allowToOpen ("out-a");
    ports.setOutputs ({ { "Brisqualen A", "out-a" }, { "Brisqualen B", "out-b" }, { "Synth", "out-0" } });
    engine->pollDevices();
    EXPECT_EQ (engine->portMessage()["name"].toString(), "Brisqualen B");
    EXPECT_EQ (strings (ports.openedOutputs()), Strings { "out-b" });
    EXPECT_EQ (takeSent(), mpeSetup());   // only the first opening's setup
}

// The voice on key 60 outlives its port. Nothing can be sent while no port is open, but the engine
// keeps the voice, so the later note-off still finds its channel and goes to the new port.
TEST_F (Devices, aVanishedPortIsClosedSilentlyAndVoicesEndOnTheNextOne)
{
    ports.setOutputs ({ { "Brisqualen A", "out-a" } });
    start();
    tune ({});
    engine->noteOn (60, 100);
    ports.clearSent();

    ports.setOutputs ({});
    engine->pollDevices();
    EXPECT_EQ (engine->portMessage()["status"].toString(), "error");
    EXPECT_TRUE (ports.sent().empty());

    ports.setOutputs ({ { "Brisqualen B", "out-b" } });
    engine->pollDevices();
    engine->noteOff (60);
    const auto sent = ports.sentMessages();
    // Exactly one message may follow the new setup. The assertion also guards back(), which is
    // undefined on an empty vector.
    ASSERT_EQ (sent.size(), mpeSetup().size() + 1);
    EXPECT_EQ (hex (sent.back().bytes), "81 3C 00");
    EXPECT_EQ (sent.back().port, "out-b");
}

TEST_F (Devices, inputSelection)
{
    struct Case { const char* selected; Strings open; };
    // The cases run in sequence, each starting from what the one before left open. The closing "*"
    // shows that everything reopens after a choice that matched nothing.
    const Case cases[] = {
        { "*", { "in-1", "in-2" } },
        { "", {} },
        { "in-2", { "in-2" } },
        { "nope", {} },
        { "in-own-1", {} },   // own ports are never inputs, even when chosen
        { "IN-1", {} },       // identifiers are exact
        { "*", { "in-1", "in-2" } },
    };

    settings->setValue ("input", "in-1");
    start();
    EXPECT_EQ (strings (engine->openInputIdentifiers()), Strings { "in-1" });

    for (const auto& c : cases)
    {
        engine->handleUi (ui ("selectInput", { { "id", c.selected } }));
        EXPECT_EQ (strings (engine->openInputIdentifiers()), c.open) << c.selected;
        auto running = strings (ports.runningInputs());
        // Only the engine's own list is compared in order. The running inputs are sorted first, so
        // their order does not matter.
        std::sort (running.begin(), running.end());
        EXPECT_EQ (running, c.open) << c.selected;
    }
    for (auto& id : ports.openedInputs())
        EXPECT_FALSE (id.startsWith ("in-own")) << id;
}

// The failure during start() comes before the sink is attached, so the single line collected
// belongs to the poll, which tries in-1 again because the list changed. A new selection retries as
// well, without any change of the list. Inputs already open keep their place and later ones are
// appended, which puts in-1 last.
TEST_F (Devices, anInputThatFailsToOpenIsLoggedSkippedAndRetried)
{
    ports.failToOpen ("in-1");
    std::vector<std::string> lines;
    start();
    logTo (lines);
    EXPECT_EQ (strings (engine->openInputIdentifiers()), Strings { "in-2" });

    ports.setInputs ({ { "Keys", "in-1" }, { "Pads", "in-2" }, { "Drums", "in-3" } });
    engine->pollDevices();
    EXPECT_EQ (lines, Strings { "could not open input in-1" });
    EXPECT_EQ (strings (engine->openInputIdentifiers()), (Strings { "in-2", "in-3" }));

    ports.allowToOpen ("in-1");
    engine->handleUi (ui ("selectInput", { { "id", "*" } }));
    EXPECT_EQ (strings (engine->openInputIdentifiers()), (Strings { "in-2", "in-3", "in-1" }));
}

// With nothing stored, all inputs but the engine's own are open. A change of the inputs also
// reports the port, although the output did not change.
TEST_F (Devices, aVanishedInputIsClosedAndTheViewTold)
{
    start();
    ports.setInputs ({ { "Pads", "in-2" } });
    engine->pollDevices();
    EXPECT_EQ (strings (engine->openInputIdentifiers()), Strings { "in-2" });
    EXPECT_EQ (takeTypes(), (Strings { "devices", "port" }));
    ASSERT_EQ (engine->devicesMessage()["inputs"].size(), 1);
}

TEST_F (Devices, shutdownClosesInputsAndThePortAndLogsEachStep)
{
    start();
    std::vector<std::string> lines;
    logTo (lines);
    engine->shutdown();
    EXPECT_TRUE (ports.runningInputs().isEmpty());
    EXPECT_TRUE (engine->openInputIdentifiers().isEmpty());
    EXPECT_FALSE (engine->isPortOpen());
    EXPECT_EQ (engine->mtsStatus(), "unavailable");
    // The order matters: with the watch stopped and the inputs closed first, no device reopens and
    // no new note arrives behind the final note-offs.
    EXPECT_EQ (lines, (Strings { "shutdown: stop device watch", "shutdown: close inputs",
                                 "shutdown: notes off, close output port", "shutdown: deregister MTS",
                                 "shutdown: engine done" }));

    // Nothing reopens afterwards.
    ports.setOutputs ({ { "Brisqualen C", "out-c" } });
    engine->pollDevices();
    engine->handleUi (ui ("selectInput", { { "id", "*" } }));
    EXPECT_FALSE (engine->isPortOpen());
    EXPECT_TRUE (ports.runningInputs().isEmpty());
}

// Runs on whatever MIDI devices the machine has, so it checks only what holds with or without
// them.
TEST (JuceMidiPortsTest, theEngineRunsOnTheSystemsDevicesEvenWithNone)
{
    // Declared first so that it is destroyed last, after the JUCE objects below.
    juce::ScopedJuceInitialiser_GUI juce;
    setenv ("CommonProgramFiles", "/nonexistent/brisqualen-no-mts", 1);
    JuceMidiPorts ports;
    EXPECT_EQ (ports.openOutput ("no-such-device"), nullptr);

    juce::PropertiesFile::Options o;
    // A negative delay turns off JUCE's timed saving.
    o.millisecondsBeforeSaving = -1;
    juce::TemporaryFile file (".settings");
    juce::PropertiesFile settings (file.getFile(), o);
    MtsEsp mts ("/nonexistent/libMTS.so");
    // The engine holds on to the three objects above, so it is declared after them and goes first.
    Engine engine (settings, ports, mts);

    // Whatever this machine lists, the engine never reads its own port.
    for (const auto& id : engine.openInputIdentifiers())
        for (const auto& d : ports.inputs())
            if (d.identifier == id)
                EXPECT_FALSE (isOwnPort (d.name));

    // Either result is right, as the machine may have a port of that name.
    EXPECT_EQ (engine.portMessage()["status"].toString(), engine.isPortOpen() ? "ok" : "error");
    engine.noteOn (60, 100);
    engine.noteOff (60);
    engine.shutdown();
    EXPECT_FALSE (engine.isPortOpen());
}
