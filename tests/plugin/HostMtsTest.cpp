// The processor's MTS-ESP use over the stand-in: following a master in another process,
// going back to its own tuning, and its own master mode.
#include "MtsStandIn.h"
#include "ProcessorFixture.h"

#include <gmock/gmock.h>

#include <cmath>
#include <limits>
#include <filesystem>
#include <fstream>
#include <iterator>

using namespace proctest;

namespace
{

/** One block with the note-ons, returned as what copy i received. */
std::vector<TestMidiEvent> playNotes (DremHostProcessor& p, std::initializer_list<int> notes)
{
    // The block has the same 256 samples that the tests pass to prepareToPlay.
    juce::AudioBuffer<float> audio (2, 256);
    juce::MidiBuffer midi;
    for (int n : notes)
        midi.addEvent (juce::MidiMessage::noteOn (1, n, (juce::uint8) 100), 0);
    // Earlier events are dropped first, so the result holds this block alone and a test can call
    // the function again and again.
    for (int i = 0; i < numCopies (p); ++i)
        copyOf (p, i).clearEvents();
    p.processBlock (audio, midi);

    std::vector<TestMidiEvent> all;
    // Events come out copy by copy and, within a copy, in the order received. Indices into the
    // result therefore follow the copies, not the order of the notes passed in.
    for (int i = 0; i < numCopies (p); ++i)
        for (auto& e : copyOf (p, i).events())
            all.push_back (e);
    return all;
}

// The wheel value expected for a key whose offset is the given cents. Whole semitones are taken by
// the key number, so only the rest is bent: 130 cents is 1.3 semitones, the nearest key takes 1,
// and 0.3 / 2 * 8192 rounds to 1229, giving 9421. An offset of 30 cents gives the same value on a
// key one lower. Zero rest is the centre, 8192.
int bendFor (double cents, double range = 2.0)
{
    const double pitch = cents / 100.0;
    return 8192 + (int) std::lround ((pitch - std::lround (pitch)) / range * 8192.0);
}

//==============================================================================
TEST (HostMtsFollow, NoteOnsTakeTheirCentsFromTheMasterUntilItGoesAway)
{
    // Declared before the processor, so the library is in place when the processor is built and is
    // destroyed after it.
    MtsStandIn standIn;
    auto p = makeProcessor();
    p->prepareToPlay (48000.0, 256);
    ASSERT_TRUE (loadAndWait (*p));

    MtsPeer master;
    ASSERT_EQ (master.ask ("master"), "ok");
    // The peer's tuning is the one makamOffsets (3, 2) describes, while the processor stays on its
    // own (0, 0), so the two tables can be told apart below.
    ASSERT_EQ (master.ask ("tune 3 2"), "ok");

    // Called by hand instead of waiting for the timer. It raises the following flag but leaves the
    // engine's table alone.
    p->timerCallback();
    ASSERT_TRUE (p->followingMaster.load());
    EXPECT_EQ (engineTable (*p), makamOffsets (0, 0)) << "only note-ons refresh the table";

    const auto theirs = makamOffsets (3, 2);
    const auto events = playNotes (*p, { 64, 71 });
    // Each note arrives as a bend followed by its note-on, which makes four events and puts the
    // two bends at indices 0 and 2.
    ASSERT_EQ (events.size(), 4u);
    EXPECT_NEAR (p->engine.noteCents[64].load(), theirs[64], 1e-6);
    EXPECT_NEAR (p->engine.noteCents[71].load(), theirs[71], 1e-6);
    EXPECT_EQ (events[0].message().getPitchWheelValue(), bendFor (theirs[64]));
    EXPECT_EQ (events[2].message().getPitchWheelValue(), bendFor (theirs[71]));
    EXPECT_EQ (p->engine.noteCents[60].load(), makamOffsets (0, 0)[60]) << "notes not played keep the own value";

    ASSERT_EQ (master.ask ("unmaster"), "ok");
    // The tick that notices the master has gone also writes the own tuning back, including keys 64
    // and 71, which the notes above had overwritten.
    p->timerCallback();
    EXPECT_FALSE (p->followingMaster.load());
    EXPECT_EQ (engineTable (*p), makamOffsets (0, 0));
}

TEST (HostMtsFollow, BrokenMasterTablePlaysWithinTheOffsetLimit)
{
    MtsStandIn standIn;
    auto p = makeProcessor();
    p->prepareToPlay (48000.0, 256);
    ASSERT_TRUE (loadAndWait (*p));

    // A master of this process publishing a broken table, as another program might.
    MtsEsp master (standIn.libraryPath());
    // Unlike the peer of the other tests, this master lives in the test process and opens the same
    // library path, so it can publish values directly.
    ASSERT_TRUE (master.canRegisterMaster());
    master.registerMaster();
    const double broken[] = { std::numeric_limits<double>::infinity(), 0.0, std::nan (""), -440.0, 1e300 };
    std::array<double, 128> table {};
    // The five values repeat by key modulo 5: key 60 gets infinity, 61 zero, 62 NaN, 63 -440 and
    // 59 1e300. These are the keys played below.
    for (size_t i = 0; i < 128; ++i)
        table[i] = broken[i % 5];
    master.setNoteTunings (table);

    p->timerCallback();
    ASSERT_TRUE (p->followingMaster.load());
    // A frequency that is none plays in equal temperament; an absurd one (1e300 Hz for key 59)
    // as far as the offset limit takes it, 64 semitones up.
    for (auto [n, key] : { std::pair { 60, 60 }, { 61, 61 }, { 62, 62 }, { 63, 63 }, { 59, 123 } })
    {
        // One key per block, so the two events are its bend and its note-on.
        const auto events = playNotes (*p, { n });
        ASSERT_EQ (events.size(), 2u) << n;
        // The bend is central in both outcomes: no offset needs none, and the limit of 64 whole
        // semitones is taken by the key number alone, 59 + 64 = 123.
        EXPECT_EQ (events[0].message().getPitchWheelValue(), 8192) << n;
        EXPECT_EQ (events[1].message().getNoteNumber(), key) << n;
    }
    master.deregisterMaster();
}

TEST (HostMtsFollow, MasterThatDiesIsNoLongerFollowed)
{
    MtsStandIn standIn;
    DremHostProcessor p;
    // The own makam differs from the one the peer publishes, so the last check asks for the
    // processor's tuning and not for the peer's.
    p.setMakam (5);

    MtsPeer master;
    ASSERT_EQ (master.ask ("master"), "ok");
    ASSERT_EQ (master.ask ("tune 0 0"), "ok");
    p.timerCallback();
    ASSERT_TRUE (p.followingMaster.load());

    // The peer ends without sending "unmaster", so nothing tells the processor that it has gone.
    master.kill();
    // The loss need not show on the first tick, so the timer callback is repeated until the flag
    // falls or the wait runs out.
    const bool stopped = pumpUntil ([&] { p.timerCallback(); return ! p.followingMaster.load(); }, 5000);
    EXPECT_TRUE (stopped);
    EXPECT_EQ (engineTable (p), makamOffsets (5, 0));
}

// The library is present and loadable here; only a registered master is lacking.
TEST (HostMtsFollow, WithoutAMasterTheTimerNeverFollows)
{
    MtsStandIn standIn;
    DremHostProcessor p;
    p.timerCallback();
    EXPECT_FALSE (p.followingMaster.load());
}

//==============================================================================
TEST (HostMtsMaster, AskingForTheModeInForceStillRebuilds)
{
    MtsStandIn standIn (MtsStandIn::Library::missing);
    auto p = makeProcessor();
    ASSERT_TRUE (loadAndWait (*p));
    // The counter must go up by one although master mode is already off. A refused switch, by
    // contrast, leaves it unchanged, as a later test checks.
    const int gen = p->generation;
    p->setMtsMaster (false);
    EXPECT_EQ (p->generation, gen + 1);
}

TEST (HostMtsMaster, PublishesItsOwnTuningAndRunsOneUnbentCopy)
{
    MtsStandIn standIn;
    auto p = makeProcessor();
    // Makam and tonic are set before the switch, so the tuning has to be published by the switch
    // itself.
    p->setMakam (2);
    p->setTonic (7);
    ASSERT_TRUE (loadAndWait (*p));

    p->setMtsMaster (true);
    ASSERT_TRUE (p->mtsMaster);
    EXPECT_FALSE (p->engine.perVoiceMode.load());
    // The mode changes at once, but the single copy is installed later, so the test has to pump
    // until it is there.
    ASSERT_TRUE (pumpUntil ([&] { return numCopies (*p) == 1; }));
    EXPECT_EQ (p->status, TestPluginFormat::describe (TestInstrumentKind::stereo).name + utf8 ("  ·  1 copy · MTS-ESP"));

    MtsPeer synth;
    EXPECT_EQ (synth.ask ("has-master"), "yes");
    // The peer now acts as a client. It answers in semitones, hence the factor 100 before
    // comparing with offsets in cents.
    EXPECT_NEAR (std::stod (synth.ask ("retune 64")) * 100.0, makamOffsets (2, 7)[64], 1e-6);
    EXPECT_EQ (standIn.publishedScaleName(), builtInMakams()[2].name);

    p->timerCallback();
    EXPECT_FALSE (p->followingMaster.load()) << "a master never follows itself";

    const auto events = playNotes (*p, { 64 });
    // A single event means no bend came before the note-on: in master mode the synth gets its
    // tuning through the library.
    ASSERT_EQ (events.size(), 1u);
    EXPECT_TRUE (events[0].message().isNoteOn());

    p->setMtsMaster (false);
    EXPECT_FALSE (p->mtsMaster);
    // Leaving master mode restores the eight copies of per-voice playing, again by a rebuild that
    // ends later.
    ASSERT_TRUE (pumpUntil ([&] { return numCopies (*p) == 8; }));
    EXPECT_EQ (synth.ask ("has-master"), "no");
}

TEST (HostMtsMaster, RefusedWhileAnotherMasterRuns)
{
    MtsStandIn standIn;
    DremHostProcessor p;
    MtsPeer other;
    ASSERT_EQ (other.ask ("master"), "ok");

    // switchMtsMaster reports the refusal by its result, setMtsMaster below only through the
    // status text.
    EXPECT_FALSE (p.switchMtsMaster (true));
    EXPECT_FALSE (p.mtsMaster);
    EXPECT_EQ (p.status, "Another MTS-ESP master is running");
    // The language changes after the first refusal, so a second attempt is made to produce the
    // text in Turkish.
    p.turkish = true;
    p.setMtsMaster (true);
    EXPECT_EQ (p.status, utf8 ("Başka bir MTS-ESP master çalışıyor"));
}

TEST (HostMtsMaster, RefusedAsNotInstalledWhenTheLibraryIsMissingOrBroken)
{
    // What may sit at the library's place: nothing, text, a cut-off stand-in, or libraries
    // that lack entries (one of them answers "a master is present" to anyone).
    const struct { const char* name; MtsStandIn::Library library; const char* text; std::size_t keep; } cases[] = {
        { "missing",          MtsStandIn::Library::missing,          nullptr, 0 },
        { "text",             MtsStandIn::Library::missing,          "not a shared library", 0 },
        { "first 3000 bytes", MtsStandIn::Library::standIn,          nullptr, 3000 },
        { "no entries",       MtsStandIn::Library::bare,             nullptr, 0 },
        { "only HasMaster",   MtsStandIn::Library::lacksTuningTable, nullptr, 0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        MtsStandIn standIn (c.library);
        if (c.text != nullptr)
            std::ofstream (standIn.libraryPath()) << c.text;
        if (c.keep > 0)
        {
            // The bytes are read before the path is removed, and the inner block closes the stream
            // first.
            std::string bytes;
            {
                std::ifstream in (standIn.libraryPath(), std::ios::binary);
                bytes.assign (std::istreambuf_iterator<char> (in), {});
            }
            // Writing through the link would cut the built library itself and break the other
            // tests that load it, so the link goes and a plain file takes its place.
            std::filesystem::remove (standIn.libraryPath());   // a link to the built stand-in
            std::ofstream (standIn.libraryPath(), std::ios::binary) << bytes.substr (0, c.keep);
        }

        auto p = makeProcessor();
        ASSERT_TRUE (loadAndWait (*p));
        const int gen = p->generation;
        // This matters most for the library that has only HasMaster: its "yes" must not count,
        // because the other entries are lacking.
        EXPECT_FALSE (p->mtsClient->hasMaster());

        p->setMtsMaster (true);
        EXPECT_FALSE (p->mtsMaster);
        EXPECT_EQ (p->status, "MTS-ESP is not installed");
        // The old copies and per-voice mode stay in use, so a refusal does not interrupt playing.
        EXPECT_EQ (p->generation, gen) << "a refused switch rebuilds nothing";
        EXPECT_TRUE (p->engine.perVoiceMode.load());

        p->turkish = true;
        EXPECT_FALSE (p->switchMtsMaster (true));
        EXPECT_EQ (p->status, utf8 ("MTS-ESP kurulu değil"));
    }
}

/** A saved master-mode state with 3 voices of the given test synth, as a host gives it back. */
void restoreMasterState (DremHostProcessor& p, TestInstrumentKind kind, bool turkish)
{
    juce::ValueTree t ("DremHost");
    t.setProperty ("mts", true, nullptr);
    // Three voices tell the outcomes apart: accepted master mode would run one copy, a refused one
    // runs three.
    t.setProperty ("voices", 3, nullptr);
    t.setProperty ("lang", turkish ? "tr" : "en", nullptr);
    // The plugin description is XML stored as text inside a property, so the state holds one
    // document within another.
    t.setProperty ("synth", TestPluginFormat::describe (kind).createXml()->toString(), nullptr);
    juce::MemoryBlock b;
    juce::AudioProcessor::copyXmlToBinary (*t.createXml(), b);
    p.setStateInformation (b.getData(), (int) b.getSize());
}

TEST (HostMtsMaster, RestoredMasterModeThatIsRefusedStillSaysWhyOnceTheCopiesAreIn)
{
    const auto name = TestPluginFormat::describe (TestInstrumentKind::stereo).name;
    const auto dot = utf8 ("  ·  ");
    // The closing text is the usual one for the rebuild with the reason for the refusal appended,
    // so the reason survives the status written when loading ends.
    const struct { const char* name; MtsStandIn::Library library; bool broken, otherMaster, turkish; juce::String closing; } cases[] = {
        { "not installed",  MtsStandIn::Library::missing, false, false, false, name + dot + "3 copies" + dot + "MTS-ESP is not installed" },
        { "not loadable",   MtsStandIn::Library::missing, true,  false, false, name + dot + "3 copies" + dot + "MTS-ESP is not installed" },
        { "another master", MtsStandIn::Library::standIn, false, true,  false, name + dot + "3 copies" + dot + "Another MTS-ESP master is running" },
        { "in Turkish",     MtsStandIn::Library::missing, false, false, true,  name + dot + "3 kopya" + dot + utf8 ("MTS-ESP kurulu değil") },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        MtsStandIn standIn (c.library);
        if (c.broken)
            std::ofstream (standIn.libraryPath()) << "not a shared library";
        // The peer is held by pointer, so it starts only in the row that needs it and lives until
        // that row ends.
        std::unique_ptr<MtsPeer> other;
        if (c.otherMaster)
        {
            other = std::make_unique<MtsPeer>();
            ASSERT_EQ (other->ask ("master"), "ok");
        }

        auto p = makeProcessor();
        restoreMasterState (*p, TestInstrumentKind::stereo, c.turkish);
        // The refusal is settled within the restore call, before any copy has been installed.
        EXPECT_FALSE (p->mtsMaster);
        ASSERT_TRUE (pumpUntil ([&] { return numCopies (*p) == 3; }));
        EXPECT_EQ (p->status, c.closing);
        EXPECT_TRUE (p->engine.perVoiceMode.load());
    }
}

TEST (HostMtsMaster, RefusalIsRepeatedOnlyByTheRebuildThatReplacedIt)
{
    MtsStandIn standIn (MtsStandIn::Library::missing);
    auto p = makeProcessor();

    // A restored synth that fails still says why master mode is off.
    restoreMasterState (*p, TestInstrumentKind::failing, false);
    // No copies arrive from a failing synth, so the status is the only sign that loading has
    // ended.
    ASSERT_TRUE (pumpUntil ([&] { return p->status.startsWith ("Could not load: "); }));
    EXPECT_EQ (p->status, "Could not load: the test instrument refused to start" + utf8 ("  ·  ") + "MTS-ESP is not installed");

    // Shown once: the next rebuild closes with its own text alone.
    ASSERT_TRUE (loadAndWait (*p));
    EXPECT_EQ (p->status, TestPluginFormat::describe (TestInstrumentKind::stereo).name + utf8 ("  ·  3 copies"));

    // A refused click rebuilds nothing, so a later rebuild does not bring it back.
    p->setMtsMaster (true);
    ASSERT_EQ (p->status, "MTS-ESP is not installed");
    // Changing the voices forces a rebuild. Its closing text must not carry the reason left by the
    // click.
    p->setVoices (2);
    ASSERT_TRUE (pumpUntil ([&] { return numCopies (*p) == 2; }));
    EXPECT_EQ (p->status, TestPluginFormat::describe (TestInstrumentKind::stereo).name + utf8 ("  ·  2 copies"));
}


TEST (HostMtsMaster, RestoreThatChangesTheModeLeavesNoNoteSoundingAfterItsNoteOff)
{
    // Every key of every copy is looked at, because a copy may sound a key other than the one
    // played.
    const auto silentEverywhere = [] (DremHostProcessor& p)
    {
        for (int c = 0; c < numCopies (p); ++c)
            for (int key = 0; key < 128; ++key)
                if (copyOf (p, c).voiceFrequency (key) > 0.0)
                    return false;
        return true;
    };
    // Plays one block with all events at its start and returns the peak of the first channel.
    const auto play = [] (DremHostProcessor& p, std::initializer_list<juce::MidiMessage> events)
    {
        juce::AudioBuffer<float> audio (2, 256);
        juce::MidiBuffer midi;
        for (auto& e : events)
            midi.addEvent (e, 0);
        p.processBlock (audio, midi);
        return audio.getMagnitude (0, 0, 256);
    };

    // Master mode on with a synth that cannot load (the four copies stay), and master mode
    // off over one copy (no rebuild at all): either way the held notes were routed the other way.
    for (bool toMaster : { true, false })
    {
        SCOPED_TRACE (toMaster ? "to master mode" : "out of master mode");
        MtsStandIn standIn;
        auto p = makeProcessor();
        p->prepareToPlay (48000.0, 256);
        // Four voices give the chord four copies to spread over. For the way out, one voice keeps
        // the copy count the same in both modes.
        p->setVoices (toMaster ? 4 : 1);
        ASSERT_TRUE (loadAndWait (*p));
        if (! toMaster)
        {
            p->setMtsMaster (true);
            // The copy count is 1 before and after this rebuild, so only the status shows that it
            // has finished.
            ASSERT_TRUE (pumpUntil ([&] { return p->status.endsWith ("MTS-ESP"); }));
        }
        const int copies = numCopies (*p);
        play (*p, { juce::MidiMessage::noteOn (3, 60, (juce::uint8) 100), juce::MidiMessage::noteOn (3, 64, (juce::uint8) 100),
                    juce::MidiMessage::noteOn (3, 67, (juce::uint8) 100), juce::MidiMessage::noteOn (3, 71, (juce::uint8) 100) });
        // Guards the later silence check, which would pass without meaning if the chord had never
        // sounded.
        ASSERT_FALSE (silentEverywhere (*p));

        juce::ValueTree t ("DremHost");
        t.setProperty ("mts", toMaster, nullptr);
        t.setProperty ("voices", 1, nullptr);
        // The failing synth keeps a new set from replacing the copies that hold the notes, so
        // their release depends on the mode change alone.
        t.setProperty ("synth", TestPluginFormat::describe (toMaster ? TestInstrumentKind::failing : TestInstrumentKind::stereo).createXml()->toString(), nullptr);
        juce::MemoryBlock b;
        juce::AudioProcessor::copyXmlToBinary (*t.createXml(), b);
        // The way in goes through a restore. The way out calls switchMtsMaster directly, since
        // setMtsMaster would also start a rebuild.
        if (toMaster)
        {
            p->setStateInformation (b.getData(), (int) b.getSize());
            ASSERT_TRUE (pumpUntil ([&] { return p->status.startsWith ("Could not load: "); }));
        }
        else
        {
            // The same synth, the same single copy: only the mode changes under the notes.
            p->switchMtsMaster (false);
        }
        EXPECT_EQ (p->mtsMaster, toMaster);
        EXPECT_EQ (numCopies (*p), copies) << "the old copies still play";

        // These note-offs arrive under the new routing, although the notes began under the old
        // one. A voice that is missed would sound on.
        play (*p, { juce::MidiMessage::noteOff (3, 60), juce::MidiMessage::noteOff (3, 64),
                    juce::MidiMessage::noteOff (3, 67), juce::MidiMessage::noteOff (3, 71) });
        EXPECT_TRUE (silentEverywhere (*p));
        // An empty block must be exactly silent, so the check covers the sound as well as the
        // voices' own bookkeeping.
        EXPECT_EQ (play (*p, {}), 0.0f);

        // And the new routing plays.
        play (*p, { juce::MidiMessage::noteOn (1, 69, (juce::uint8) 100) });
        // The level is measured in the block after the note-on, which shows that the note is held.
        EXPECT_GT (play (*p, {}), 0.01f);
        p->releaseResources();
    }
}

TEST (HostMtsMaster, ScalesOfHugeDegreesNeverPublishNonFiniteOrZeroFrequencies)
{
    MtsStandIn standIn;
    DremHostProcessor p;
    ASSERT_TRUE (p.switchMtsMaster (true));
    juce::TemporaryFile tmp (".scl");

    // In Scala files a degree with a point is in cents and one without is a ratio. The rows reach
    // extreme sizes both ways, upwards, downwards and through a tiny divisor.
    const char* scales[] = { "x\n2\n1.e300\n2/1\n", "x\n1\n1e300/1\n", "x\n2\n-1.e300\n2/1\n", "x\n2\n1/1e-300\n1e-300\n" };

    for (const char* text : scales)
    {
        // Whether such a scale loads or is refused, nothing broken is played or published.
        ASSERT_TRUE (tmp.getFile().replaceWithText (text));
        // Each row starts from a built-in makam, so a refused scale does not leave the previous
        // row's tuning behind.
        p.setMakam (3);
        p.loadScl (tmp.getFile());
        // The first pass checks the tuning after loading the file, the second after the restore at
        // the end of the first.
        for (int pass = 0; pass < 2; ++pass)
        {
            const auto published = standIn.publishedFrequencies();
            for (size_t key = 0; key < 128; ++key)
            {
                // 6400 cents are the 64 semitones of the offset limit; the finite test also rules
                // out NaN.
                ASSERT_TRUE (std::isfinite (p.keyOffsets[key]) && std::abs (p.keyOffsets[key]) <= 6400.0)
                    << text << " key " << key;
                ASSERT_TRUE (std::isfinite (published[key]) && published[key] > 0.0) << text << " key " << key;
            }

            // The same scale from a saved state.
            juce::ValueTree t ("DremHost");
            t.setProperty ("scl", text, nullptr);
            // Master mode stays on through the restore, so the second pass still looks at
            // frequencies published by this processor.
            t.setProperty ("mts", true, nullptr);
            juce::MemoryBlock b;
            juce::AudioProcessor::copyXmlToBinary (*t.createXml(), b);
            p.setStateInformation (b.getData(), (int) b.getSize());
        }
    }
}

TEST (HostMtsMaster, MasterPublishesTheScalaNameAndRetunesOnChange)
{
    MtsStandIn standIn;
    DremHostProcessor p;
    ASSERT_TRUE (p.switchMtsMaster (true));

    juce::TemporaryFile tmp (".scl");
    // A sibling with a fixed name is used, because the name to be published comes from the file
    // and not from the description line "quarter tones".
    const auto file = tmp.getFile().getSiblingFile ("Quarter.scl");
    file.replaceWithText ("! Quarter.scl\nquarter tones\n2\n50.0\n1200.0\n");
    ASSERT_TRUE (p.loadScl (file));
    EXPECT_EQ (standIn.publishedScaleName(), "Quarter");

    MtsPeer synth;
    EXPECT_NEAR (std::stod (synth.ask ("retune 61")) * 100.0, p.keyOffsets[61], 1e-6);
    // The first degree lies 50 cents up where equal temperament has 100, so the offset of key 61
    // is 50 - 100 = -50.
    EXPECT_NEAR (p.keyOffsets[61], -50.0, 1e-9);
    // The temporary file object cleans up only its own path, so the sibling is deleted by hand.
    file.deleteFile();
}
}
