// The saved state: its framing and attributes, round trips, and hostile or broken blocks.
#include "MtsStandIn.h"
#include "OnMessageThread.h"
#include "ProcessorFixture.h"
#include "StateTrailer.h"

#include <gmock/gmock.h>

#include <thread>

using namespace proctest;
using ::testing::HasSubstr;

namespace
{
// Saves through the same call a host makes, so framing, attributes and the copies' sound all take
// part.
juce::MemoryBlock saveState (DremHostProcessor& p)
{
    juce::MemoryBlock b;
    p.getStateInformation (b);
    return b;
}

// Undoes the framing with JUCE's own reader. The result is null if the block does not read, so
// tests that doubt the block check for that before using it.
std::unique_ptr<juce::XmlElement> savedXml (DremHostProcessor& p)
{
    const auto b = saveState (p);
    return juce::AudioProcessor::getXmlFromBinary (b.getData(), (int) b.getSize());
}

// Puts an element into the form a host hands back: four magic bytes, a 32-bit length with the low
// byte first, the XML text and a closing zero.
juce::MemoryBlock frame (const juce::XmlElement& xml)
{
    juce::MemoryBlock b;
    juce::AudioProcessor::copyXmlToBinary (xml, b);
    return b;
}

void restore (DremHostProcessor& p, const juce::MemoryBlock& b) { p.setStateInformation (b.getData(), (int) b.getSize()); }

// Builds a state holding just the attributes given, so a test can leave some out and see what a
// missing one does. Values go in as var and come out as text: 8 becomes "8" and true becomes "1".
juce::XmlElement stateWith (std::initializer_list<std::pair<const char*, juce::var>> attributes)
{
    juce::ValueTree t ("DremHost");
    for (auto& [k, v] : attributes)
        t.setProperty (k, v, nullptr);
    return *t.createXml();
}

juce::String descriptionXml (TestInstrumentKind kind)
{
    return TestPluginFormat::describe (kind).createXml()->toString();
}

// Makes the expected synthState text by saving a throwaway instrument, so a comparison follows the
// test instrument's own format instead of repeating it here.
juce::String soundOf (float level, double bend)
{
    TestInstrument t;
    t.level = level;
    t.bendRange = bend;
    juce::MemoryBlock b;
    t.getStateInformation (b);
    return b.toBase64Encoding();
}

/** The fields a restore may change, for "nothing changed" checks. */
auto snapshot (DremHostProcessor& p)
{
    // make_tuple stores copies, so the result stays as it was while the processor changes. The
    // generation is among the fields, which means that a rebuild started without need counts as a
    // change too.
    return std::make_tuple (p.makamIndex, p.tonic, p.sclName, p.sclText, p.voices, p.bendRange, p.mtsMaster,
                            p.turkish, p.generation, p.synthDescription.has_value(), p.keyOffsets);
}

//==============================================================================
TEST (HostState, NewInstanceSavesItsDefaultsWithoutSynth)
{
    DremHostProcessor p;
    const auto b = saveState (p);
    // Eight bytes of header and the closing zero make 9, so anything above that has some text in
    // it.
    ASSERT_GT (b.getSize(), 9u);
    EXPECT_EQ (juce::String (static_cast<const char*> (b.getData()), 4), "VC2!");
    EXPECT_EQ (static_cast<const char*> (b.getData())[b.getSize() - 1], 0);

    auto xml = savedXml (p);
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "DremHost");
    EXPECT_EQ (xml->getStringAttribute ("makam"), "0");
    EXPECT_EQ (xml->getStringAttribute ("tonic"), "0");
    // Checked apart from its value, because getStringAttribute gives an empty string for a missing
    // attribute as well.
    EXPECT_TRUE (xml->hasAttribute ("scl"));
    EXPECT_EQ (xml->getStringAttribute ("scl"), "");
    EXPECT_EQ (xml->getStringAttribute ("sclName"), "");
    EXPECT_EQ (xml->getStringAttribute ("voices"), "8");
    EXPECT_DOUBLE_EQ (xml->getDoubleAttribute ("bend"), 2.0);
    EXPECT_EQ (xml->getStringAttribute ("mts"), "0");
    EXPECT_EQ (xml->getStringAttribute ("lang"), "en");
    // Without a synth both attributes are left out altogether, not written empty.
    EXPECT_FALSE (xml->hasAttribute ("synth"));
    EXPECT_FALSE (xml->hasAttribute ("synthState"));
    EXPECT_EQ (xml->getNumChildElements(), 0);
}

TEST (HostState, RoundTripRestoresEveryAttributeAndTheSoundIntoEveryCopy)
{
    auto a = makeProcessor();
    a->setMakam (5);
    a->setTonic (7);
    a->setVoices (3);
    a->setBendRange (12.5);
    a->turkish = true;
    ASSERT_TRUE (loadAndWait (*a));
    // Changed after the copies are installed and in copy 0 alone: the save has to read the live
    // sound, and the restore has to hand it to the other copies too.
    copyOf (*a, 0).level = 0.3f;
    copyOf (*a, 0).bendRange = 7.0;
    const auto saved = saveState (*a);

    auto b = makeProcessor();
    restore (*b, saved);
    ASSERT_TRUE (pumpUntil ([&] { return numCopies (*b) == 3; })) << b->status << " gen " << b->generation;

    EXPECT_EQ (b->makamIndex, 5);
    EXPECT_EQ (b->tonic, 7);
    EXPECT_EQ (b->voices, 3);
    EXPECT_EQ (b->bendRange, 12.5);
    EXPECT_EQ (b->engine.bendRange.load(), 12.5);
    EXPECT_TRUE (b->turkish);
    EXPECT_FALSE (b->mtsMaster);
    EXPECT_EQ (b->keyOffsets, a->keyOffsets);
    ASSERT_TRUE (b->synthDescription.has_value());
    EXPECT_TRUE (b->synthDescription->isDuplicateOf (*a->synthDescription));
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ (copyOf (*b, i).level, 0.3f) << i;
        EXPECT_EQ (copyOf (*b, i).bendRange, 7.0) << i;
    }
    // Saving again gives the same bytes, so a project that is opened and saved does not drift.
    EXPECT_EQ (saveState (*b), saved);
}

TEST (HostState, ScalaScaleRoundTripsAndWinsOverTheMakam)
{
    DremHostProcessor a;
    // Tonic 4 roots the scale at key 64, so the comparison of the tables also covers the tonic.
    a.setTonic (4);
    juce::TemporaryFile tmp;
    // The name of the scale comes from the file name without its extension, so the file needs a
    // readable name beside the temporary one.
    const auto file = tmp.getFile().getSiblingFile ("Seven.scl");
    file.replaceWithText ("! Seven.scl\nseven\n7\n150.0\n300.0\n500.0\n700.0\n850.0\n1000.0\n2/1\n");
    ASSERT_TRUE (a.loadScl (file));
    // Deleted before the restore, so the second processor can only build the scale from the text
    // in the state.
    file.deleteFile();

    auto xml = savedXml (a);
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getStringAttribute ("makam"), "-1");
    xml->setAttribute ("makam", 7); // ignored while "scl" holds a scale

    DremHostProcessor b;
    restore (b, frame (*xml));
    EXPECT_EQ (b.makamIndex, -1);
    EXPECT_EQ (b.sclName, "Seven");
    EXPECT_EQ (b.sclText, a.sclText);
    EXPECT_EQ (b.keyOffsets, a.keyOffsets);
}

TEST (HostState, AttributesAreClampedAndMissingOnesTakeDefaults)
{
    struct Case
    {
        juce::XmlElement xml;
        int makam, tonic, voices;
        double bend;
    };
    // The columns after the XML are the expected makam, tonic, voices and bend. In the last row
    // "many" and "wide" are present but read as 0, which is then clamped to 1 and 0.01; the
    // defaults 8 and 2.0 are for attributes that are missing.
    const Case cases[] = {
        { stateWith ({ { "voices", 0 }, { "bend", 500.0 }, { "makam", 99 }, { "tonic", 14 } }), 24, 11, 1, 96.0 },
        { stateWith ({ { "voices", 40 }, { "bend", 0.0 }, { "makam", -3 }, { "tonic", -1 } }), 0, 0, 16, 0.01 },
        { stateWith ({ { "lang", "tr" } }), 0, 0, 8, 2.0 },
        { stateWith ({ { "voices", "many" }, { "bend", "wide" } }), 0, 0, 1, 0.01 },
    };

    for (const auto& c : cases)
    {
        DremHostProcessor p;
        // Values other than the defaults, so that a missing attribute which left the old 5 and 3.0
        // in place would be noticed.
        p.setVoices (5);
        p.setBendRange (3.0);
        restore (p, frame (c.xml));
        EXPECT_EQ (p.makamIndex, c.makam) << c.xml.toString();
        EXPECT_EQ (p.tonic, c.tonic) << c.xml.toString();
        EXPECT_EQ (p.voices, c.voices) << c.xml.toString();
        EXPECT_EQ (p.bendRange, c.bend) << c.xml.toString();
        EXPECT_EQ (p.turkish, c.xml.getStringAttribute ("lang") == "tr");
    }
}

TEST (HostState, MalformedOrTruncatedBlocksChangeNothing)
{
    const auto good = frame (stateWith ({ { "makam", 3 }, { "voices", 2 } }));
    // Overwrites the length field, bytes 4 to 7 with the low byte first, and leaves the text
    // alone. 0x80000010 becomes 10 00 00 80, which is negative when read as a signed number.
    auto withLength = [&] (juce::uint32 n)
    {
        auto b = good;
        static_cast<juce::uint8*> (b.getData())[4] = (juce::uint8) n;
        static_cast<juce::uint8*> (b.getData())[5] = (juce::uint8) (n >> 8);
        static_cast<juce::uint8*> (b.getData())[6] = (juce::uint8) (n >> 16);
        static_cast<juce::uint8*> (b.getData())[7] = (juce::uint8) (n >> 24);
        return b;
    };
    auto otherMagic = good;
    static_cast<char*> (otherMagic.getData())[0] = 'X';
    // Keeps half the block, so the length field promises more text than there is and the XML ends
    // in the middle.
    const juce::MemoryBlock truncatedText (good.getData(), good.getSize() / 2);
    const juce::MemoryBlock eightBytes (good.getData(), 8);
    // The framing is right, with a length of 5 for five characters, so it is the XML reader that
    // has to refuse this one.
    const char notXml[] = { 'V', 'C', '2', '!', 5, 0, 0, 0, 'h', 'e', 'l', 'l', 'o' };

    // Ends with a block that reads well but has the wrong tag name, which must be turned down as
    // firmly as broken bytes.
    const juce::MemoryBlock blocks[] = {
        {}, eightBytes, otherMagic, withLength (0), withLength (0x80000010u), truncatedText,
        juce::MemoryBlock (notXml, sizeof (notXml)), frame (juce::XmlElement ("Other"))
    };

    auto p = makeProcessor();
    p->setMakam (6);
    ASSERT_TRUE (loadAndWait (*p));
    const auto before = snapshot (*p);
    auto* playing = p->engine.newestSet();

    int i = 0;
    for (const auto& b : blocks)
    {
        restore (*p, b);
        // A rebuild would show up through the message loop, so it gets a moment to do so before
        // the fields are compared.
        pumpFor (10);
        EXPECT_EQ (snapshot (*p), before) << "block " << i;
        ++i;
    }
    EXPECT_EQ (p->engine.newestSet(), playing);

    // A length field larger than the block is cut to the block's end.
    DremHostProcessor q;
    // Shows that the length field alone does not condemn a block: the text is complete, so it
    // still reads and both attributes apply.
    restore (q, withLength ((juce::uint32) good.getSize() * 4));
    EXPECT_EQ (q.makamIndex, 3);
    EXPECT_EQ (q.voices, 2);
}

TEST (HostState, HostileSynthStateCountsAsEmpty)
{
    // A binary value is written as a byte count, a dot and the data. These have counts that are
    // huge, negative, missing or not plain digits, or, as in "100.AAAA", promise 100 bytes where
    // four characters hold three.
    const char* hostile[] = { "99999999999999.AAAA", "-5.AAAA", "4294967296.AAAA", "100.AAAA", "12", ".AAAA", "1e9.AAAA" };

    for (const char* text : hostile)
    {
        auto p = makeProcessor();
        p->setVoices (2);
        restore (*p, frame (stateWith ({ { "voices", 2 }, { "synth", descriptionXml (TestInstrumentKind::stereo) }, { "synthState", text } })));
        ASSERT_TRUE (pumpUntil ([&] { return numCopies (*p) == 2; })) << text;
        // A fresh instrument supplies the expected level: the synth still loads and keeps its
        // initial sound, as if no state had been saved with it.
        EXPECT_EQ (copyOf (*p, 0).level, TestInstrument().level) << text;
        EXPECT_EQ (copyOf (*p, 1).level, TestInstrument().level) << text;
    }
}

TEST (HostState, StateNamingNoUsableSynthKeepsTheChosenSynthAndItsCopies)
{
    // The first four name no usable synth, each for a different reason, and keep the number of
    // voices. The last differs in voices, which takes the other branch below.
    const juce::XmlElement states[] = {
        stateWith ({ { "makam", 2 }, { "voices", 2 } }),
        stateWith ({ { "makam", 2 }, { "voices", 2 }, { "synth", "<not a description" } }),
        stateWith ({ { "makam", 2 }, { "voices", 2 }, { "synth", "<?xml version=\"1.0\"?><OTHER/>" } }),
        stateWith ({ { "makam", 2 }, { "voices", 2 }, { "synth", describeThisPlugIn().createXml()->toString() } }),
        stateWith ({ { "makam", 2 }, { "voices", 3 } }),
    };

    for (const auto& s : states)
    {
        const int n = s.getIntAttribute ("voices");
        auto p = makeProcessor();
        p->setVoices (2);
        ASSERT_TRUE (loadAndWait (*p));
        copyOf (*p, 0).level = 0.3f;
        auto* playing = p->engine.newestSet();
        const int gen = p->generation;

        restore (*p, frame (s));
        EXPECT_EQ (p->makamIndex, 2) << "the rest of the state applies";
        ASSERT_TRUE (p->synthDescription.has_value());
        // With the number of voices unchanged there is nothing to build, so the playing set has to
        // be the very same object. A rebuild would interrupt the sound for nothing.
        if (n == 2)
        {
            EXPECT_EQ (p->generation, gen);
            EXPECT_EQ (p->engine.newestSet(), playing);
        }
        else
        {
            // Another number of voices rebuilds the chosen synth's copies, as setVoices does.
            ASSERT_TRUE (pumpUntil ([&] { return numCopies (*p) == n; }));
            EXPECT_EQ (copyOf (*p, n - 1).level, 0.3f);
        }

        // What plays is what is saved: a reload plays the same synth with the same sound.
        auto q = makeProcessor();
        // Saved from p after the odd state was applied, so this also proves that the synth was not
        // lost from what p writes.
        restore (*q, saveState (*p));
        ASSERT_TRUE (pumpUntil ([&] { return numCopies (*q) == n; })) << s.toString();
        EXPECT_EQ (copyOf (*q, n - 1).kind, TestInstrumentKind::stereo);
        EXPECT_EQ (copyOf (*q, n - 1).level, 0.3f);
        EXPECT_EQ (q->keyOffsets, p->keyOffsets);
    }
}

TEST (HostState, ScaleThatDoesNotParseIsRefusedAndTheTuningInForceIsSaved)
{
    juce::TemporaryFile tmp;
    const auto seven = tmp.getFile().getSiblingFile ("Seven.scl");
    seven.replaceWithText ("! Seven.scl\nseven\n7\n150.0\n300.0\n500.0\n700.0\n850.0\n1000.0\n2/1\n");

    for (bool fromScala : { false, true })
    {
        DremHostProcessor p;
        if (fromScala)
            ASSERT_TRUE (p.loadScl (seven));
        else
            p.setMakam (4);
        // Taken before the restore: either a Scala scale, with -1 as its index, or makam 4 with
        // empty scale fields.
        const auto source = std::make_tuple (p.makamIndex, p.sclName, p.sclText);

        // The scale's note count is a word, so it does not parse. The makam 9 beside it must not
        // step in either, because a state with a non-empty scl asks for a scale; the tuning in
        // force stays, moved to tonic 5.
        restore (p, frame (stateWith ({ { "scl", "! broken\nbroken\ntwelve\n" }, { "sclName", "broken" }, { "makam", 9 }, { "tonic", 5 } })));
        EXPECT_EQ (std::make_tuple (p.makamIndex, p.sclName, p.sclText), source) << fromScala;
        EXPECT_EQ (p.tonic, 5) << "the rest of the state applies";
        EXPECT_EQ (p.status, "Could not read .scl: broken");

        DremHostProcessor q;
        restore (q, saveState (p));
        // Compares pitches after a reload, since a save that kept the broken text would bring back
        // a different tuning from the one heard.
        EXPECT_EQ (q.keyOffsets, p.keyOffsets) << fromScala;
        EXPECT_EQ (engineTable (p), p.keyOffsets);
        EXPECT_EQ (std::make_tuple (q.makamIndex, q.sclName, q.sclText), source);
    }

    DremHostProcessor t;
    t.turkish = true;
    // The language travels in the state as well, and the message about the broken scale comes out
    // in Turkish.
    restore (t, frame (stateWith ({ { "scl", "x" }, { "sclName", "bozuk" }, { "lang", "tr" } })));
    EXPECT_EQ (t.status, utf8 (".scl okunamadı: bozuk"));
    seven.deleteFile();
}

/** A block in the state's framing with any length field and any bytes as its text. */
juce::MemoryBlock framed (juce::uint32 length, const std::string& bytes)
{
    juce::MemoryOutputStream out;
    out.write ("VC2!", 4);
    out.writeInt ((int) length);
    out.write (bytes.data(), bytes.size());
    out.writeByte (0);
    return out.getMemoryBlock();
}

std::string bytesOf (const juce::String& s) { return s.toStdString(); }

TEST (HostState, HostileStatesKeepWhatPlaysAndSaveItAgain)
{
    auto p = makeProcessor();
    p->setVoices (3);
    p->setMakam (6);
    p->setTonic (2);
    ASSERT_TRUE (loadAndWait (*p));
    copyOf (*p, 0).level = 0.3f;
    // Brings the other copies to copy 0's sound first, so that the level checks below hold for the
    // set that plays before the first case as well as for a rebuilt one.
    p->syncCopies();
    const auto goodBlock = saveState (*p);
    const auto good = savedXml (*p);
    const auto tuning = p->keyOffsets;

    // Changes one attribute in a copy of the good state, so whatever happens is due to that
    // attribute.
    const auto with = [&] (const char* attribute, const juce::String& value)
    {
        auto x = *good;
        x.setAttribute (attribute, value);
        return frame (x);
    };
    auto noSynth = *good;
    noSynth.removeAttribute ("synth");
    noSynth.removeAttribute ("synthState");
    // Reading nested elements by recursion takes stack for each level; 30000 of them could exhaust
    // it and bring the host down, so the depth has to be found out before the text reaches such a
    // reader.
    const auto deep = juce::String::repeatedString ("<a>", 30000);

    // Only "bad scl" names a usable synth: its copies are built again, with the same sound.
    struct Case { const char* name; juce::MemoryBlock block; bool keepsTheCopies = true; };
    const Case cases[] = {
        { "deep nesting", framed ((juce::uint32) (10 + deep.length()), bytesOf ("<DremHost>" + deep)) },
        { "deep nesting, closed", framed (0x7fffffffu, bytesOf ("<DremHost makam=\"1\">" + deep + juce::String::repeatedString ("</a>", 30000) + "</DremHost>")) },
        { "deep synth text", with ("synth", deep) },
        { "deep synth description", with ("synth", "<PLUGIN name=\"x\">" + deep) },
        { "self-naming synth", with ("synth", describeThisPlugIn().createXml()->toString()) },
        { "bad scl", with ("scl", "! broken.scl\nbroken\ntwelve\n"), false },
        { "no synth", frame (noSynth) },
        { "truncated framing", juce::MemoryBlock (goodBlock.getData(), goodBlock.getSize() / 2) },
        { "truncated tag", framed (0x7fffffffu, "<DremHost makam=") },
        { "negative length", framed (0x80000000u, bytesOf (good->toString())) },
        { "invalid UTF-8", framed (16, "<DV\xfa") },
    };

    for (const auto& c : cases)
    {
        auto* playing = p->engine.newestSet();
        restore (*p, c.block);
        // Lets a rebuild finish before the comparison. Cases that start none have no loading text,
        // and the wait ends at once.
        ASSERT_TRUE (pumpUntil ([&] { return ! p->status.startsWith (utf8 ("Loading… ")); })) << c.name;
        if (juce::String (c.name) == "self-naming synth")
            EXPECT_EQ (p->status, "Brisqualen Host cannot host itself");

        // One comparison of bytes covers the saved attributes and the sound together. It also
        // shows that a state refused as a whole leaves nothing behind, such as the makam 1 in the
        // closed nesting case.
        EXPECT_EQ (saveState (*p), goodBlock) << c.name;
        if (c.keepsTheCopies)
            EXPECT_EQ (p->engine.newestSet(), playing) << c.name;
        EXPECT_EQ (p->keyOffsets, tuning) << c.name;
        EXPECT_EQ (engineTable (*p), tuning) << c.name;
        ASSERT_EQ (numCopies (*p), 3) << c.name;
        // The cases run on one processor, so damage done by an earlier one would be found here or
        // in a later round.
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ (copyOf (*p, i).level, 0.3f) << c.name;
    }
}

TEST (HostState, DeepSynthStateIsNeverHandedToTheCopies)
{
    // JUCE's VST3 hosting reads a copy's state as XML, by recursion: a deep one counts as none.
    const auto deep = framed (0x7fffffffu, bytesOf ("<VST3PluginState>" + juce::String::repeatedString ("<a>", 30000)));
    auto p = makeProcessor();
    restore (*p, frame (stateWith ({ { "voices", 2 }, { "synth", descriptionXml (TestInstrumentKind::stereo) },
                                     { "synthState", deep.toBase64Encoding() } })));
    ASSERT_TRUE (pumpUntil ([&] { return numCopies (*p) == 2; }));
    EXPECT_EQ (copyOf (*p, 1).level, TestInstrument().level);
    // The sound saved next is the copies' own initial one, so the refused bytes are not written
    // out again.
    EXPECT_EQ (savedXml (*p)->getStringAttribute ("synthState"), soundOf (TestInstrument().level, 2.0));
}

TEST (HostState, RestoredEffectIsRefusedLikeAChosenOne)
{
    auto p = makeProcessor();
    ASSERT_TRUE (loadAndWait (*p));
    auto* playing = p->engine.newestSet();
    const auto fx = TestPluginFormat::describe (TestInstrumentKind::effect);

    // Comes with a sound as well, which must not reach the stereo copies that go on playing.
    restore (*p, frame (stateWith ({ { "synth", descriptionXml (TestInstrumentKind::effect) }, { "synthState", soundOf (0.5f, 3.0) } })));
    pumpFor (50);

    EXPECT_EQ (p->status, fx.name + " is not an instrument");
    ASSERT_TRUE (p->synthDescription.has_value());
    EXPECT_EQ (p->synthDescription->name, TestPluginFormat::describe (TestInstrumentKind::stereo).name);
    EXPECT_EQ (p->engine.newestSet(), playing);
}

TEST (HostState, SavedWhileANewSynthLoadsNeverPairsItWithTheOldSound)
{
    auto p = makeProcessor();
    ASSERT_TRUE (loadAndWait (*p));
    copyOf (*p, 0).level = 0.4f;

    p->loadSynth (TestPluginFormat::describe (TestInstrumentKind::delayed));
    // Saved before any pumping, so the new synth is already the chosen one while the old copies
    // are still installed.
    auto loading = savedXml (*p);
    EXPECT_THAT (loading->getStringAttribute ("synth").toStdString(), HasSubstr ("delayed"));
    EXPECT_FALSE (loading->hasAttribute ("synthState")) << "the stereo synth's sound is not the delayed synth's";

    // The count alone will not do, since the stereo set has 8 copies too; the kind tells when the
    // delayed set has taken over.
    ASSERT_TRUE (pumpUntil ([&] { return numCopies (*p) == 8 && copyOf (*p, 0).kind == TestInstrumentKind::delayed; }));
    auto loaded = savedXml (*p);
    EXPECT_EQ (loaded->getStringAttribute ("synthState"), soundOf (TestInstrument().level, 2.0));
}

TEST (HostState, SynthThatFailsToLoadIsNeverSavedOverTheOneThatPlays)
{
    const auto sound = soundOf (0.6f, 5.0);
    // Asks for 3 voices where the playing processor has 2, so in the restored case the number
    // changes along with the failing synth.
    const auto failing = frame (stateWith ({ { "voices", 3 }, { "synth", descriptionXml (TestInstrumentKind::failing) }, { "synthState", sound } }));

    // Restored or chosen over a playing synth: the old copies keep playing, so the save
    // names them with copy 0's sound, and a reload plays what played.
    for (bool restored : { true, false })
    {
        SCOPED_TRACE (restored ? "restored" : "chosen");
        auto p = makeProcessor();
        p->setVoices (2);
        ASSERT_TRUE (loadAndWait (*p));
        copyOf (*p, 0).level = 0.3f;
        auto* playing = p->engine.newestSet();

        if (restored)
            restore (*p, failing);
        else
            p->loadSynth (TestPluginFormat::describe (TestInstrumentKind::failing));
        ASSERT_TRUE (pumpUntil ([&] { return p->status.startsWith ("Could not load: "); }));
        EXPECT_EQ (p->engine.newestSet(), playing);
        ASSERT_TRUE (p->synthDescription.has_value());
        EXPECT_EQ (p->synthDescription->name, TestPluginFormat::describe (TestInstrumentKind::stereo).name);

        auto xml = savedXml (*p);
        // The description goes back to the synth that plays once the load has failed. Saving the
        // failing name with the stereo sound would lose both on the next reload.
        EXPECT_EQ (xml->getStringAttribute ("synth"), descriptionXml (TestInstrumentKind::stereo));
        EXPECT_EQ (xml->getStringAttribute ("synthState"), soundOf (0.3f, 2.0));

        auto q = makeProcessor();
        restore (*q, saveState (*p));
        // The number is read from q because the two cases differ: one restored a state with 3
        // voices, the other kept 2.
        ASSERT_TRUE (pumpUntil ([&] { return numCopies (*q) == q->voices; }));
        EXPECT_EQ (copyOf (*q, 0).kind, TestInstrumentKind::stereo);
        EXPECT_EQ (copyOf (*q, 0).level, 0.3f);
    }

    // With nothing playing, nothing is lost: the synth and its sound stay saved for a reload
    // where the synth is there again.
    auto p = makeProcessor();
    restore (*p, failing);
    ASSERT_TRUE (pumpUntil ([&] { return p->status.startsWith ("Could not load: "); }));
    auto xml = savedXml (*p);
    EXPECT_EQ (xml->getStringAttribute ("synth"), descriptionXml (TestInstrumentKind::failing));
    // The bytes from the state are passed on as they came, because there is no copy whose sound
    // could be saved in their place.
    EXPECT_EQ (xml->getStringAttribute ("synthState"), sound);
}

TEST (HostState, RefusalInARestoreStaysInTheStatusOfTheRebuildItStarts)
{
    const auto name = TestPluginFormat::describe (TestInstrumentKind::stereo).name;
    const auto dot = utf8 ("  ·  ");
    const auto self = describeThisPlugIn().createXml()->toString();
    const auto selfRefused = juce::String ("Brisqualen Host cannot host itself");
    // Each state raises the voices from 2 to 3, so a rebuild follows the refusal and its closing
    // text would otherwise overwrite the reason. With two refusals the scale's comes first, then
    // the synth's.
    const struct { const char* name; juce::XmlElement state; juce::String closing; } cases[] = {
        { "self-naming synth", stateWith ({ { "voices", 3 }, { "synth", self } }), name + dot + "3 copies" + dot + selfRefused },
        { "bad scl", stateWith ({ { "voices", 3 }, { "scl", "x" }, { "sclName", "bad" } }),
          name + dot + "3 copies" + dot + "Could not read .scl: bad" },
        { "both", stateWith ({ { "voices", 3 }, { "scl", "x" }, { "sclName", "bad" }, { "synth", self } }),
          name + dot + "3 copies" + dot + "Could not read .scl: bad" + dot + selfRefused },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto p = makeProcessor();
        p->setVoices (2);
        ASSERT_TRUE (loadAndWait (*p));

        restore (*p, frame (c.state));
        ASSERT_TRUE (pumpUntil ([&] { return numCopies (*p) == 3; }));
        // The line must still be there after a moment, not just at the instant the copies appear.
        pumpFor (20);
        EXPECT_EQ (p->status, c.closing);

        // Shown once: the next rebuild closes with its own text alone.
        p->setVoices (4);
        ASSERT_TRUE (pumpUntil ([&] { return numCopies (*p) == 4; }));
        EXPECT_EQ (p->status, name + dot + "4 copies");
    }
}

TEST (HostState, RestoreFromAnotherThreadTakesEffectOnTheMessageThread)
{
    const auto state = frame (stateWith ({ { "makam", 9 }, { "tonic", 3 } }));
    {
        DremHostProcessor p;
        // The thread is joined before anything is pumped, so the restore has returned while the
        // message thread has had no chance to act. That makes the check for makam 0 below
        // dependable.
        std::thread ([&] { restore (p, state); }).join();
        EXPECT_EQ (p.makamIndex, 0) << "not before the message thread runs it";
        ASSERT_TRUE (pumpUntil ([&] { return p.makamIndex == 9; }));
        EXPECT_EQ (p.tonic, 3);
    }
    {
        auto p = std::make_unique<DremHostProcessor>();
        std::thread ([&] { restore (*p, state); }).join();
        p.reset();
        pumpFor (50); // the posted restore finds the processor gone and does nothing
    }
}

TEST (HostState, HostThreadCallsWorkWhileTheMessageThreadRuns)
{
    auto p = makeProcessor();
    p->setVoices (2);
    ASSERT_TRUE (loadAndWait (*p));
    copyOf (*p, 0).level = 0.7f;

    std::atomic<bool> done { false };
    juce::MemoryBlock saved;
    // These calls need the message thread to answer, and this thread is the message thread. It has
    // to go on pumping while the host thread runs; joining at once would leave both waiting for
    // each other.
    std::thread host ([&]
    {
        p->prepareToPlay (44100.0, 128);
        p->getStateInformation (saved);
        p->releaseResources();
        p->prepareToPlay (48000.0, 256);
        done = true;
    });
    // timerCallback is called by hand in each round, so the processor's periodic work is done
    // without depending on a real timer. Ten seconds bound the wait if the calls never come back.
    const bool finished = pumpUntil ([&] { p->timerCallback(); return done.load(); }, 10000);
    // Joined before the first ASSERT, because a failed one returns from the test, and destroying a
    // thread that is still joinable ends the whole program.
    host.join();

    ASSERT_TRUE (finished);
    // The second preparation is the one that counts: 48000 has replaced 44100 by the time the
    // thread is done.
    EXPECT_EQ (copyOf (*p, 1).getSampleRate(), 48000.0);
    auto xml = juce::AudioProcessor::getXmlFromBinary (saved.getData(), (int) saved.getSize());
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getStringAttribute ("synthState"), soundOf (0.7f, 2.0));
}

TEST (HostState, DestroyedOnAHostThreadWithCopiesAndAPendingChange)
{
    auto p = makeProcessor();
    p->setVoices (2);
    ASSERT_TRUE (loadAndWait (*p));
    // The change message is addressed to an object that is about to go, so the destructor has to
    // deal with it while running on the other thread.
    p->setMakam (3); // leaves a change message pending

    std::atomic<bool> done { false };
    std::thread host ([&] { p.reset(); done = true; });
    // Pumping lets the destructor hand work to the message thread, such as deleting the copies.
    // After the thread starts, p is left alone here because the other thread is resetting it.
    const bool finished = pumpUntil ([&] { return done.load(); }, 10000);
    host.join();
    EXPECT_TRUE (finished);
}

TEST (HostState, MasterModeStateWithoutMtsEspRestoresPerVoiceCopies)
{
    // Has to be in place before the processor is made, so that the library is already missing when
    // the restore asks for master mode.
    MtsStandIn standIn (MtsStandIn::Library::missing);
    auto p = makeProcessor();
    restore (*p, frame (stateWith ({ { "mts", true }, { "voices", 3 }, { "synth", descriptionXml (TestInstrumentKind::stereo) } })));

    EXPECT_FALSE (p->mtsMaster);
    ASSERT_TRUE (pumpUntil ([&] { return numCopies (*p) == 3; }));
    // The request for master mode falls back to one copy per voice; 3 copies with a shared tuning
    // that nobody supplies would play untuned.
    EXPECT_TRUE (p->engine.perVoiceMode.load());
}
}

namespace
{
/** A hosted VST3 copy's state as JUCE's hosting writes it. */
juce::MemoryBlock vst3State (const juce::String& component, const juce::String& controller = {})
{
    juce::XmlElement x ("VST3PluginState");
    x.createNewChildElement ("IComponent")->addTextElement (component);
    if (controller.isNotEmpty())
        x.createNewChildElement ("IEditController")->addTextElement (controller);
    return frame (x);
}

// Answers "(none)" when the part is absent or the block does not read, which keeps those cases
// apart from a part that is there but empty.
juce::String partOf (const juce::MemoryBlock& state, const char* part)
{
    auto xml = juce::AudioProcessor::getXmlFromBinary (state.getData(), (int) state.getSize());
    auto* child = xml == nullptr ? nullptr : xml->getChildByName (part);
    return child == nullptr ? juce::String ("(none)") : child->getAllSubText();
}
}

TEST (HostState, Vst3SynthStateIsRebuiltFromItsCheckedParts)
{
    const juce::MemoryBlock own ("sound bytes", 11);
    juce::MemoryOutputStream manyProperties;
    manyProperties.writeString ("JUCEPrivateData");
    // Claims 2147483647 properties and then ends, so a reader that believed the count would loop
    // or allocate on the strength of five bytes.
    manyProperties.writeCompressedInt (0x7fffffff);
    const auto tree = manyProperties.getMemoryBlock();
    const auto ownText = own.toBase64Encoding();
    // Keeps the data behind the dot, so that the cases can put a false count in front of good
    // data.
    const auto digits = ownText.fromFirstOccurrenceOf (".", false, false);
    const auto deep = juce::String::repeatedString ("<a>", 30000);

    struct Case { const char* name; juce::MemoryBlock state; juce::String component, controller; };
    // An empty expected component means that the whole state counts as none, so one bad part also
    // discards a good one beside it. The exception is a trailer whose size is right but whose tree
    // does not read: it is cut off and the bytes before it are kept.
    const Case cases[] = {
        { "as written", vst3State (ownText, "3.AAAA"), ownText, "3.AAAA" },
        { "component count -1", vst3State ("-1." + digits), "", "" },
        { "component count 2e9", vst3State ("2000000000." + digits), "", "" },
        { "controller count -1", vst3State (ownText, "-1.AAAA"), "", "" },
        { "empty component", vst3State ("0."), "0.", "(none)" },
        { "trailer size field past the block", vst3State (withTrailer (own, tree, 1u << 30).toBase64Encoding()), "", "" },
        { "trailer tree that does not read", vst3State (withTrailer (own, tree, tree.getSize()).toBase64Encoding()), ownText, "(none)" },
        { "deep", framed (0x7fffffffu, bytesOf ("<VST3PluginState>" + deep)), "", "" },
        { "non-ASCII name before deep nesting",
          framed (0x7fffffffu, bytesOf (juce::String::fromUTF8 ("<VST3PluginState \xc3\xa9=\"1\" a=\"") + deep + "\"/>")),
          "(none)", "(none)" }, // it reads, but only the rebuilt element goes on
    };

    for (const auto& c : cases)
    {
        const auto handed = readSavedSynthState (c.state.toBase64Encoding());

        if (c.component.isEmpty())
        {
            // There are no parts to look at in an empty block, so the comparisons below are
            // skipped.
            EXPECT_TRUE (handed.isEmpty()) << c.name;
            continue;
        }

        EXPECT_EQ (partOf (handed, "IComponent"), c.component) << c.name;
        EXPECT_EQ (partOf (handed, "IEditController"), c.controller) << c.name;
    }

    // Another format's own bytes are handed over as they are.
    EXPECT_EQ (readSavedSynthState (ownText), own);
}

TEST (HostState, BinaryAttributesOfALaterVersionAreNeverDecoded)
{
    for (const char* count : { "-1.AAAA", "2000000000.AAAA" })
    {
        auto x = stateWith ({ { "tonic", 5 } });
        // JUCE turns attributes with this prefix into binary data when it reads a ValueTree, and
        // takes the size from the number before the dot. An unknown attribute must not get that
        // far, while the tonic beside it still applies.
        x.setAttribute ("base64:future", count);
        auto p = makeProcessor();
        restore (*p, frame (x));
        EXPECT_EQ (p->tonic, 5) << count;
    }
}

TEST (HostState, WaitsForTheMessageThreadAreBoundedAndCatchWhatTheCallThrows)
{
    // The message thread (this one) is busy: the call is abandoned and never runs late.
    std::atomic<bool> ran { false }, returned { false }, answered { true };
    std::thread host ([&]
    {
        answered = runOnMessageThread ([&] { ran = true; }, 100);
        returned = true;
    });
    // Joining without pumping is what keeps the message thread busy: the posted call cannot run,
    // and the 100 ms limit is what lets the host thread go on.
    host.join();
    // Pumps for another 100 ms with a condition that is never met, which gives an abandoned call
    // its chance to run late. It must not, since what it refers to on the caller's stack may be
    // gone by then.
    pumpUntil ([] { return false; }, 100);
    EXPECT_TRUE (returned.load());
    EXPECT_FALSE (answered.load());
    EXPECT_FALSE (ran.load());

    // What the call throws stays inside it.
    EXPECT_TRUE (runOnMessageThread ([] { throw std::bad_alloc(); }));
    std::atomic<bool> done { false };
    // The same from another thread, where the exception is thrown on the message thread and must
    // not escape into its loop. The earlier part left answered false, so the final check shows a
    // fresh answer.
    std::thread thrower ([&] { answered = runOnMessageThread ([] { throw std::bad_alloc(); }); done = true; });
    EXPECT_TRUE (pumpUntil ([&] { return done.load(); }, 5000));
    thrower.join();
    EXPECT_TRUE (answered.load());
}
