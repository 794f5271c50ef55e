// The engine as MTS-ESP master, against the stand-in library and a second process.

#include "EngineFixture.h"
#include "MtsStandIn.h"

#include <limits>

using Strings = std::vector<std::string>;

class EngineMts : public EngineTest
{
public:
    EngineMts()
    {
        standIn = std::make_unique<MtsStandIn>();
        mts = std::make_unique<MtsEsp>();
    }

    ~EngineMts() override
    {
        // Everything that loaded the library goes before the stand-in.
        peer.reset();
        engine.reset();
        mts.reset();
        standIn.reset();
    }

    // On a second call the new process starts before the old one ends, because the assignment
    // builds first and destroys afterwards. Reset the peer beforehand when the two must not
    // overlap.
    MtsPeer& startPeer()
    {
        peer = std::make_unique<MtsPeer>();
        return *peer;
    }

    // In semitones, while the engine's table is in cents. Needs startPeer() first; an answer that
    // is not a number makes std::stod throw, which fails the test.
    double peerRetune (int key) { return std::stod (peer->ask ("retune " + std::to_string (key))); }

    std::unique_ptr<MtsStandIn> standIn;
    std::unique_ptr<MtsPeer> peer;
};

TEST_F (EngineMts, registersAsMasterAtStartAndPublishesRast)
{
    start();
    EXPECT_EQ (engine->mtsStatus(), "master");
    EXPECT_EQ (standIn->publishedScaleName(), "Rast");

    startPeer();
    // The role is already taken by the engine, so a second process is refused.
    EXPECT_EQ (peer->ask ("can-master"), "no");
    EXPECT_EQ (peer->ask ("client"), "ok");
    // Read without a tick in between: the count is fetched live and does not wait for the timer.
    EXPECT_EQ (engine->mtsClientCount(), 1);
    EXPECT_NEAR (peerRetune (64), engine->tuning()[64] / 100.0, 1e-9);
    // The line above only shows that both sides agree; this one pins the value itself, 15.094
    // cents flat.
    EXPECT_NEAR (peerRetune (64), -0.15094, 1e-5);
    EXPECT_EQ ((int) engine->mtsMessage()["clients"], 1);
    EXPECT_EQ (engine->mtsMessage()["status"].toString(), "master");
}

TEST_F (EngineMts, setTuningAsMasterPublishesAtOnce)
{
    start();
    startPeer();
    // No tick follows, so the values the peer reads must have been published by the tuning call
    // itself. Key 60 is not listed and falls back to 0 instead of keeping an earlier offset.
    tune ({ { 64, 25.0 }, { 69, -50.0 } });
    EXPECT_NEAR (peerRetune (64), 0.25, 1e-9);
    EXPECT_NEAR (peerRetune (69), -0.5, 1e-9);
    EXPECT_NEAR (peerRetune (60), 0.0, 1e-9);
    EXPECT_EQ (standIn->publishedScaleName(), "test");
}

TEST_F (EngineMts, hostileOffsetsArePlayedAndPublishedClamped)
{
    start();
    startPeer();
    KeyOffsets k {};
    const double hostile[] = { std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
                               std::numeric_limits<double>::quiet_NaN(), 1e300, -1e300 };
    // Cycles through the five values, so key 2 gets NaN and key 3 gets 1e300. The table goes
    // straight to setTuning because the message path rejects NaN and infinities before they come
    // this far.
    for (int key = 0; key < 128; ++key)
        k[(size_t) key] = hostile[(size_t) key % std::size (hostile)];
    engine->setTuning (k, "hostile", 0);

    for (int key = 0; key < 128; ++key)
    {
        const double expected = clampOffset (k[(size_t) key]);
        // An exact comparison also proves that NaN became a real number, as NaN is not equal to
        // itself and would fail here.
        ASSERT_EQ (engine->tuning()[(size_t) key], expected) << key;
        ASSERT_NEAR (peerRetune (key), expected / 100.0, 1e-9) << key;
    }
}

TEST_F (EngineMts, takesOverOnTheFirstTickAfterTheOtherMasterGoes)
{
    // Both ways of losing the other master must end alike: one gives the role back, the other dies
    // without doing so.
    for (const bool crash : { false, true })
    {
        SCOPED_TRACE (crash ? "other master killed" : "other master deregisters");
        // The other master must hold the role before start(), otherwise the engine would take it
        // at once.
        startPeer();
        ASSERT_EQ (peer->ask ("master"), "ok");
        ASSERT_EQ (peer->ask ("name Other"), "ok");

        start();
        EXPECT_EQ (engine->mtsStatus(), "other-master");
        // The first tick reports the status even though nothing changed; taking those messages
        // here lets the checks below see only real changes.
        engine->timerCallback();
        EXPECT_EQ (takeTypes(), (Strings { "mts", "port" }));

        KeyOffsets k {};
        k[64] = 33.0;
        engine->setTuning (k, "Saba", 4);   // not published while another master holds the role
        EXPECT_EQ (standIn->publishedScaleName(), "Other");

        engine->timerCallback();
        EXPECT_EQ (engine->mtsStatus(), "other-master");
        EXPECT_TRUE (takeTypes().empty());

        if (crash)
            peer->kill();
        else
            ASSERT_EQ (peer->ask ("unmaster"), "ok");

        // The role is noticed as free by polling in the tick, not by a notification. Taking it
        // also publishes the table that was set while the role was held elsewhere, hence "Saba"
        // and 33 cents.
        engine->timerCallback();
        EXPECT_EQ (engine->mtsStatus(), "master");
        ASSERT_EQ (takeTypes(), (Strings { "mts", "port" }));
        EXPECT_EQ (standIn->publishedScaleName(), "Saba");
        EXPECT_EQ (engine->tuningKarar(), 4);

        // A fresh process, since in the crash round the first one is dead and cannot be asked.
        MtsPeer reader;
        EXPECT_NEAR (std::stod (reader.ask ("retune 64")), 0.33, 1e-9);
        EXPECT_EQ (reader.ask ("can-master"), "no");

        engine.reset();   // shutdown deregisters
        EXPECT_EQ (reader.ask ("can-master"), "yes");
        // Ended here so that the old peer is gone before the next round starts its own.
        peer.reset();
    }
}

TEST_F (EngineMts, autoSwitchesToMtsWhileAClientListensAndBack)
{
    start();
    // Uses up the first tick's messages, so that those received later come from the client's
    // arrival.
    engine->timerCallback();
    EXPECT_EQ (engine->portMessage()["active"].toString(), "mpe");
    tune ({});
    engine->noteOn (60, 100);
    takeSent();
    received.clear();

    startPeer();
    ASSERT_EQ (peer->ask ("client"), "ok");
    // Registering a client does not switch the mode by itself; the tick sees the new count and
    // ends the held MPE voice before the MTS setup goes out.
    engine->timerCallback();
    EXPECT_EQ (takeSent(), Strings { "81 3C 00" } + allNotesOff() + mtsSetup());
    ASSERT_EQ (received.size(), 2u);
    EXPECT_EQ (received[0]["type"].toString(), "mts");
    EXPECT_EQ ((int) received[0]["clients"], 1);
    EXPECT_EQ (received[1]["type"].toString(), "port");
    EXPECT_EQ (received[1]["active"].toString(), "mts");
    received.clear();

    engine->noteOn (60, 100);
    EXPECT_EQ (takeSent(), Strings { "90 3C 64" });

    // A second client changes the count but not the mode.
    ASSERT_EQ (peer->ask ("client"), "ok");
    engine->timerCallback();
    EXPECT_TRUE (takeSent().empty());
    EXPECT_EQ (takeTypes(), (Strings { "mts", "port" }));

    // The peer holds two registrations, and both must go before the count reaches 0 and "auto"
    // returns to MPE. Key 60 is still held then, but All Notes Off ends it without a note-off.
    ASSERT_EQ (peer->ask ("unclient"), "ok");
    ASSERT_EQ (peer->ask ("unclient"), "ok");
    engine->timerCallback();
    EXPECT_EQ (takeSent(), allNotesOff() + mpeSetup());
    ASSERT_EQ (received.size(), 2u);
    EXPECT_EQ ((int) received[0]["clients"], 0);
    EXPECT_EQ (received[1]["active"].toString(), "mpe");
}

TEST_F (EngineMts, mpeChosenStaysMpeWhileClientsListen)
{
    settings->setValue ("outputMode", "mpe");
    start();
    startPeer();
    ASSERT_EQ (peer->ask ("client"), "ok");
    takeSent();
    engine->timerCallback();
    EXPECT_TRUE (takeSent().empty());
    EXPECT_EQ (engine->portMessage()["active"].toString(), "mpe");

    // A client is already listening, so "auto" resolves to MTS at once, with no tick needed.
    engine->setOutputMode ("auto");
    EXPECT_EQ (takeSent(), allNotesOff() + mtsSetup());
}

TEST (EngineMtsLibrary, aMissingOrIncompleteLibraryIsUnavailable)
{
    struct Case { MtsStandIn::Library library; const char* state; };
    for (const auto& c : { Case { MtsStandIn::Library::missing, "unavailable" },
                           Case { MtsStandIn::Library::bare, "unavailable" },
                           Case { MtsStandIn::Library::lacksHasMaster, "unavailable" },
                           Case { MtsStandIn::Library::standIn, "master" } })
    {
        // Declared in dependency order, since the locals are destroyed in reverse: the engine goes
        // before the library and the ports it uses.
        juce::ScopedJuceInitialiser_GUI juce;
        MtsStandIn standIn (c.library);
        MtsEsp mts;
        FakeMidiPorts ports;
        juce::PropertiesFile::Options o;
        // A negative delay turns off JUCE's timed saving, so no write happens behind the test's
        // back.
        o.millisecondsBeforeSaving = -1;
        auto file = juce::File::createTempFile (".settings");
        {
            juce::PropertiesFile settings (file, o);
            Engine engine (settings, ports, mts);
            EXPECT_EQ (engine.mtsStatus(), c.state);
            EXPECT_EQ (engine.mtsClientCount(), 0);
            engine.timerCallback();
            // Holds for the master too: with no clients, "auto" means MPE whatever the library can
            // do.
            EXPECT_TRUE (engine.isMpeActive());
        }
        file.deleteFile();
    }
}
