/*
 * Checks DremHostProcessor from outside: the tests set tuning, voices and bend range or load a
 * synth, then compare the processor's fields with what arrived in its engine. Tuning setters and
 * scale files take effect before the call returns, while synth copies and the saved plug-in list
 * come about through the message loop, so those tests pump it before they look. Refusals are held
 * against the status text, in English or Turkish, and against state that must stay as it was. The
 * plug-in list tests share one plugins.xml on disk and remove it for the tests that follow.
 */
#include "ProcessorFixture.h"
#include "SclFile.h"

#include <gmock/gmock.h>

#include <cmath>
#include <sys/stat.h>

using namespace proctest;
using ::testing::ElementsAre;

namespace
{
// The variable exists so that registration runs during static initialisation, before the tests
// start. GoogleTest takes ownership of the environment and deletes it, so nothing here may delete
// the pointer.
const auto* const env = ::testing::AddGlobalTestEnvironment (new JuceEnvironment());


//==============================================================================
TEST (HostProcessor, NewInstanceHoldsRastOnCWithDefaults)
{
    DremHostProcessor p;
    EXPECT_EQ (p.getName(), "Brisqualen Host");
    EXPECT_EQ (p.makamIndex, 0);
    EXPECT_EQ (p.tonic, 0);
    EXPECT_EQ (p.voices, 8);
    EXPECT_EQ (p.bendRange, 2.0);
    EXPECT_FALSE (p.synthDescription.has_value());
    EXPECT_FALSE (p.turkish);
    EXPECT_FALSE (p.mtsMaster);
    // The tuning is held twice, in the processor's keyOffsets and in the table that engineTable
    // reads from the engine. Both are checked, because a processor that filled its own table alone
    // would still play untuned.
    EXPECT_EQ (p.keyOffsets, makamOffsets (0, 0));
    EXPECT_EQ (engineTable (p), makamOffsets (0, 0));
    EXPECT_EQ (p.getNumPrograms(), 1);
    EXPECT_EQ (p.getProgramName (0), "Default");
    EXPECT_TRUE (p.acceptsMidi());
    EXPECT_FALSE (p.producesMidi());
    EXPECT_EQ (p.getTotalNumInputChannels(), 0);
    EXPECT_EQ (p.getTotalNumOutputChannels(), 2);
}

TEST (HostProcessor, OnlyStereoOutWithoutInputIsSupported)
{
    DremHostProcessor p;
    juce::AudioProcessor::BusesLayout stereo, mono, withInput;
    stereo.outputBuses.add (juce::AudioChannelSet::stereo());
    mono.outputBuses.add (juce::AudioChannelSet::mono());
    // The output here is stereo, which is accepted on its own, so a refusal of this layout can
    // come from nothing but its input bus.
    withInput.outputBuses.add (juce::AudioChannelSet::stereo());
    withInput.inputBuses.add (juce::AudioChannelSet::stereo());

    EXPECT_TRUE (p.isBusesLayoutSupported (stereo));
    EXPECT_FALSE (p.isBusesLayoutSupported (mono));
    EXPECT_FALSE (p.isBusesLayoutSupported (withInput));
}

TEST (HostProcessor, SettersClampTheirArguments)
{
    DremHostProcessor p;
    // Voices are held to 1..16, so 0 and -7 both give 1 and 40 gives 16. The 5 shows that a value
    // within the range passes unchanged.
    struct { int in, voices; } voices[] = { { 0, 1 }, { 40, 16 }, { 5, 5 }, { -7, 1 } };
    for (auto c : voices)
    {
        p.setVoices (c.in);
        EXPECT_EQ (p.voices, c.voices) << c.in;
    }

    // Bend range is held to 0.01..96 semitones. The lower end stays above zero because the range
    // is a divisor when cents become a pitch wheel value. NaN compares false with both limits and
    // would slip through a plain clamp, so it has to be caught separately and gives the default
    // 2.0.
    struct { double in, out; } bends[] = { { 0.0, 0.01 }, { 200.0, 96.0 }, { 12.0, 12.0 }, { std::nan (""), 2.0 } };
    for (auto c : bends)
    {
        p.setBendRange (c.in);
        EXPECT_EQ (p.bendRange, c.out) << c.in;
        // The engine keeps its own atomic copy of the range, which must hold the clamped value and
        // not the argument.
        EXPECT_EQ (p.engine.bendRange.load(), c.out) << c.in;
    }

    struct { int in, out; } makams[] = { { -3, 0 }, { 99, 24 }, { 7, 7 } };
    for (auto c : makams)
    {
        p.setMakam (c.in);
        EXPECT_EQ (p.makamIndex, c.out) << c.in;
    }

    // A tonic past the end is clamped, not wrapped round the octave: 14 gives 11, not 2.
    struct { int in, out; } tonics[] = { { 14, 11 }, { -2, 0 }, { 4, 4 } };
    for (auto c : tonics)
    {
        p.setTonic (c.in);
        EXPECT_EQ (p.tonic, c.out) << c.in;
    }
}

TEST (HostProcessor, SetVoicesWithoutSynthOnlyNotifies)
{
    DremHostProcessor p;
    p.setVoices (3);
    // The generation number moves when a rebuild starts. With no synth chosen there is nothing to
    // build, so it stays 0 and no loading text appears.
    EXPECT_EQ (p.generation, 0);
    EXPECT_TRUE (p.status.isEmpty());
}

//==============================================================================
// Tuning sources.

TEST (HostTuningSources, MakamOnTonicReachesTheEngine)
{
    DremHostProcessor p;
    // The first element has to spell out std::pair: the element type is deduced from it, and the
    // bare braces after it are then converted to that type.
    for (auto [makam, tonic] : { std::pair { 3, 2 }, { 17, 11 }, { 24, 5 } })
    {
        // The tonic of the previous round is still in force here, so the table passes through a
        // mixed state, such as makam 17 on tonic 2. The comparison therefore waits until both
        // setters have run.
        p.setMakam (makam);
        p.setTonic (tonic);
        EXPECT_EQ (p.keyOffsets, makamOffsets (makam, tonic));
        EXPECT_EQ (engineTable (p), makamOffsets (makam, tonic));
    }
}

// Gives a key's absolute pitch in cents above an untuned key 0. The table holds deviations from
// equal temperament, so an offset of 280 on key 62 means 6200 + 280 = 6480 cents. Distances
// between keys are easier to check in this form than as offsets.
double pitchCents (const KeyOffsets& k, int key) { return 100.0 * key + k[(size_t) key]; }

TEST (HostTuningSources, EqualTemperedScaleGivesZeroOnEveryTonic)
{
    ScalaScale twelve { "12-TET", {} };
    // Degrees leave out the starting note and end with the period, so twelve entries run from 100
    // to 1200 and there is no 0.
    for (int i = 1; i <= 12; ++i)
        twelve.degrees.push_back (100.0 * i);

    for (int tonic = 0; tonic < 12; ++tonic)
    {
        KeyOffsets k;
        // Filled with a value that cannot pass, so that a key rootScale leaves unwritten shows up
        // as 99 instead of passing as zero.
        k.fill (99.0);
        rootScale (k, twelve, 60 + tonic);
        // ASSERT ends the test at the first wrong key; a general error would otherwise print up to
        // 12 * 128 lines.
        for (int key = 0; key < 128; ++key)
            ASSERT_NEAR (k[(size_t) key], 0.0, 1e-9) << "tonic " << tonic << " key " << key;
    }
}

TEST (HostTuningSources, ScaleIsRootedAtKey60PlusTonicWithItsPeriod)
{
    const ScalaScale five { "five", { 240.0, 480.0, 720.0, 960.0, 1200.0 } };
    KeyOffsets k {};
    rootScale (k, five, 60);
    EXPECT_DOUBLE_EQ (k[60], 0.0);
    // Five degrees make one period, so the key five above the root sounds 1200 cents higher even
    // though it lies only 500 cents away on the keyboard.
    EXPECT_DOUBLE_EQ (pitchCents (k, 65) - pitchCents (k, 60), 1200.0);
    EXPECT_DOUBLE_EQ (pitchCents (k, 60) - pitchCents (k, 55), 1200.0);
    // Key 62 is two keys above the root and takes the second degree: 6000 + 480 = 6480 cents,
    // stored as an offset of 280.
    EXPECT_DOUBLE_EQ (pitchCents (k, 62), 6000.0 + 480.0);

    // A non-octave period on tonic 2: key 62 keeps its pitch, key 61 is one degree below it.
    const ScalaScale three { "three", { 150.0, 700.0, 1100.0 } };
    // The same table is rooted again without being cleared, so results from the scale before must
    // not show through.
    rootScale (k, three, 62);
    EXPECT_DOUBLE_EQ (k[62], 0.0);
    EXPECT_DOUBLE_EQ (pitchCents (k, 63), 6200.0 + 150.0);
    EXPECT_DOUBLE_EQ (pitchCents (k, 65), 6200.0 + 1100.0);
    // Below the root the key distance has to be divided rounding down. Key 61 is -1 from the root,
    // which is period -1 with degree 2: 6200 - 1100 + 700 = 5800 cents. Rounding toward zero would
    // give period 0 and a negative degree.
    EXPECT_DOUBLE_EQ (pitchCents (k, 61), 6200.0 - 1100.0 + 700.0);
    // Key 40 lies 22 keys below the root, and -22 = -8 * 3 + 2, so it takes eight periods down and
    // the second degree up: -1900 cents, an offset of -5900. That is still inside the clamp,
    // unlike key 0 below.
    EXPECT_DOUBLE_EQ (pitchCents (k, 40), 6200.0 - 8 * 1100.0 + 700.0);
    EXPECT_DOUBLE_EQ (k[0], -offsetLimit);   // 6200 - 21 * 1100 + 150 cents lies beyond the clamp
}

// Gives each scale file test a directory of its own, so fixed names such as bad.scl cannot meet
// files from another test.
class HostScl : public ::testing::Test
{
protected:
    juce::File write (const juce::String& name, const juce::String& text)
    {
        auto f = dir.getChildFile (name);
        f.replaceWithText (text);
        return f;
    }

    // Has to stay declared before dir: members are initialised in declaration order, and the
    // initialiser of dir asks tmp for its path.
    juce::TemporaryFile tmp;
    juce::File dir = [this] { auto d = tmp.getFile(); d.createDirectory(); return d; }();
};

TEST_F (HostScl, InvalidOrMissingOrOversizedFileChangesNothing)
{
    DremHostProcessor p;
    p.setMakam (4);
    p.setTonic (3);
    const auto before = p.keyOffsets;

    // The padding alone is sclFileLimit characters long, so the header and the pitch line push the
    // file past the limit whatever that limit is set to.
    juce::String huge ("! big.scl\nbig\n1\n");
    huge += juce::String::repeatedString (" ", (int) sclFileLimit);
    huge += "\n1200.0\n";

    // The second entry is named but never written, which makes it the missing file.
    const juce::File files[] = { write ("bad.scl", "not a scale"), dir.getChildFile ("missing.scl"), write ("big.scl", huge) };

    for (const auto& f : files)
    {
        EXPECT_FALSE (p.loadScl (f)) << f.getFileName();
        EXPECT_EQ (p.status, "Could not read .scl: " + f.getFileName());
        EXPECT_EQ (p.makamIndex, 4);
        EXPECT_EQ (p.tonic, 3);
        EXPECT_TRUE (p.sclName.isEmpty());
        EXPECT_TRUE (p.sclText.isEmpty());
        // The fields could be put back while the table had already been overwritten, so the table
        // is compared as well, with makam 4 on tonic 3 as the state to keep.
        EXPECT_EQ (p.keyOffsets, before);
    }

    // The language is picked when the message is made: the same file refused again now gives the
    // Turkish text.
    p.turkish = true;
    p.loadScl (files[0]);
    EXPECT_EQ (p.status, utf8 (".scl okunamadı: bad.scl"));
}

TEST_F (HostScl, FifoIsRefusedAtOnce)
{
    const auto fifo = dir.getChildFile ("pipe.scl");
    // Opening a FIFO to read blocks until something opens it to write, which nobody does here, so
    // loadScl has to turn it away before a plain open. ASSERT matters because a FIFO that was not
    // created would be refused as a missing file, with the same status.
    ASSERT_EQ (mkfifo (fifo.getFullPathName().toRawUTF8(), 0600), 0);

    DremHostProcessor p;
    const auto started = juce::Time::getMillisecondCounter();
    EXPECT_FALSE (p.loadScl (fifo));
    // The counter is an unsigned 32-bit number, so the subtraction gives the right span even if
    // the counter wraps in between.
    EXPECT_LT (juce::Time::getMillisecondCounter() - started, 1000u);
    EXPECT_EQ (p.status, "Could not read .scl: pipe.scl");
    EXPECT_EQ (p.makamIndex, 0);
}

TEST_F (HostScl, ByteOrderMarksAndUtf16AreDecodedAsTheProgramDoes)
{
    const juce::String text = juce::String::fromUTF8 ("! Çargah.scl\nÇargah\n2\n350.0\n2/1\n");
    auto bytes = [] (std::initializer_list<int> mark, const juce::MemoryBlock& body)
    {
        juce::MemoryBlock b;
        // Copies the first byte in memory of the int, which on a little-endian machine is its low
        // byte, so 0xef becomes the single byte EF.
        for (int c : mark)
            b.append (&c, 1);
        b.append (body.getData(), body.getSize());
        return b;
    };
    auto utf16 = [&] (bool bigEndian)
    {
        juce::MemoryOutputStream out;
        // writeShort puts the low byte first and writeShortBigEndian the high byte. Ç is U+00C7,
        // so it becomes C7 00 in the first form and 00 C7 in the second.
        for (auto c : text) // every character here is in the basic plane
            bigEndian ? out.writeShortBigEndian ((short) c) : out.writeShort ((short) c);
        return out.getMemoryBlock();
    };
    const juce::MemoryBlock utf8Body (text.toRawUTF8(), text.getNumBytesAsUTF8());

    const std::pair<const char*, juce::MemoryBlock> files[] = {
        { "utf8-bom.scl", bytes ({ 0xef, 0xbb, 0xbf }, utf8Body) },
        { "utf16-le.scl", bytes ({ 0xff, 0xfe }, utf16 (false)) },
        { "utf16-be.scl", bytes ({ 0xfe, 0xff }, utf16 (true)) },
    };

    for (const auto& [name, data] : files)
    {
        const auto f = dir.getChildFile (name);
        ASSERT_TRUE (f.replaceWithData (data.getData(), data.getSize()));

        DremHostProcessor p;
        ASSERT_TRUE (p.loadScl (f)) << name;
        // Equality with the plain text also shows that the byte order mark is stripped and does
        // not stay as the first character.
        EXPECT_EQ (p.sclText, text) << name;
        // An index of -1 means that a Scala scale, not a makam, is the tuning source.
        EXPECT_EQ (p.makamIndex, -1);
        // On the default tonic the root is key 60, so key 61 takes the first degree, 350 cents,
        // where equal temperament has 100: an offset of 250.
        EXPECT_NEAR (p.keyOffsets[61], 250.0, 1e-9) << name;
    }
}

//==============================================================================
// Synth choice and copies.

TEST (HostSynth, EffectIsRefusedWithItsName)
{
    auto p = makeProcessor();
    const auto fx = TestPluginFormat::describe (TestInstrumentKind::effect);

    // The refusal happens inside the call: the status is read with no pumping in between, and the
    // unchanged generation shows that no rebuild was started.
    p->loadSynth (fx);
    EXPECT_EQ (p->status, fx.name + " is not an instrument");
    EXPECT_FALSE (p->synthDescription.has_value());
    EXPECT_EQ (p->generation, 0);

    p->turkish = true;
    p->loadSynth (fx);
    EXPECT_EQ (p->status, fx.name + utf8 (" bir enstrüman değil"));
}

TEST (HostSynth, ThisPlugInIsNeverLoadedAsItsOwnSynth)
{
    auto p = makeProcessor();
    ASSERT_TRUE (loadAndWait (*p));
    // Kept for its identity: a rebuild, even one of the same synth, would install another set at
    // another address.
    auto* playing = p->engine.newestSet();
    const int gen = p->generation;

    // Either id is enough for JUCE to find the class, whatever the name says.
    auto self = describeThisPlugIn();
    auto byNewId = self, byOldId = self, renamed = self;
    byNewId.deprecatedUid = 0;
    byOldId.uniqueId = 0;
    renamed.name = "Some Synth";

    // The first stereo synth has to survive eight refusals in a row, in both languages, with its
    // description, generation and playing set untouched.
    for (const auto& d : { self, byNewId, byOldId, renamed })
    {
        p->turkish = false;
        p->loadSynth (d);
        EXPECT_EQ (p->status, "Brisqualen Host cannot host itself") << d.name;
        p->turkish = true;
        p->loadSynth (d);
        EXPECT_EQ (p->status, utf8 ("Brisqualen Host kendi içinde çalıştırılamaz")) << d.name;

        ASSERT_TRUE (p->synthDescription.has_value());
        EXPECT_TRUE (p->synthDescription->isDuplicateOf (TestPluginFormat::describe (TestInstrumentKind::stereo)));
        EXPECT_EQ (p->generation, gen);
        EXPECT_EQ (p->engine.newestSet(), playing);
    }
}

TEST (HostSynth, LoadingShowsProgressThenInstallsTheCopies)
{
    auto p = makeProcessor();
    const auto d = TestPluginFormat::describe (TestInstrumentKind::stereo);

    p->loadSynth (d);
    EXPECT_EQ (p->status, utf8 ("Loading… ") + d.name);
    ASSERT_TRUE (pumpUntil ([&] { return numCopies (*p) == 8; }));
    // Nothing is pumped between the wait and this check, so the closing text must be in place by
    // the time the eight copies are.
    EXPECT_EQ (p->status, d.name + utf8 ("  ·  8 copies"));
}

TEST (HostSynth, VoiceChangeRebuildsWithCopyZerosSound)
{
    auto p = makeProcessor();
    ASSERT_TRUE (loadAndWait (*p));
    // The sound is changed in copy 0 alone, so finding it in the new copies proves they were given
    // copy 0's state. 0.125 is exact in binary and can be compared without a tolerance.
    copyOf (*p, 0).level = 0.125f;

    p->turkish = true;
    p->setVoices (4);
    EXPECT_TRUE (p->status.startsWith (utf8 ("Yükleniyor… ")));
    ASSERT_TRUE (pumpUntil ([&] { return numCopies (*p) == 4; }));
    EXPECT_EQ (p->status, TestPluginFormat::describe (TestInstrumentKind::stereo).name + utf8 ("  ·  4 kopya"));

    for (int i = 0; i < 4; ++i)
        EXPECT_EQ (copyOf (*p, i).level, 0.125f) << i;
}

TEST (HostSynth, OnlyTheNewestOfTwoQuickRebuildsIsInstalled)
{
    auto p = makeProcessor();
    const int aliveBefore = TestPluginFormat::instancesAlive();

    // The slow batch is started first and overtaken by the second request, so its instances arrive
    // when their generation is already out of date.
    p->loadSynth (TestPluginFormat::describe (TestInstrumentKind::delayed));
    p->loadSynth (TestPluginFormat::describe (TestInstrumentKind::mono));
    ASSERT_TRUE (pumpUntil ([&] { return numCopies (*p) == 8; }));
    // Waits well past the delay, so that the overtaken batch has arrived before the instances are
    // counted. Without it the count of 8 could pass too early.
    pumpFor (3 * TestPluginFormat::delayMs);

    EXPECT_EQ (copyOf (*p, 0).kind, TestInstrumentKind::mono);
    EXPECT_EQ (TestPluginFormat::instancesAlive() - aliveBefore, 8) << "the late batch was deleted as it arrived";
    EXPECT_THAT (p->status.toStdString(), ::testing::HasSubstr ("8 copies"));
}

TEST (HostSynth, FailedCreationKeepsThePlayingSet)
{
    auto p = makeProcessor();
    ASSERT_TRUE (loadAndWait (*p));
    auto* playing = p->engine.newestSet();

    p->loadSynth (TestPluginFormat::describe (TestInstrumentKind::failing));
    // Waits for the status, not for a number of copies: the old set goes on playing, so the count
    // does not change when the load fails.
    ASSERT_TRUE (pumpUntil ([&] { return p->status.startsWith ("Could not load: "); }));
    pumpFor (50);

    EXPECT_EQ (p->status, "Could not load: the test instrument refused to start");
    EXPECT_EQ (p->engine.newestSet(), playing);
}

TEST (HostSynth, CallbacksAfterTheProcessorIsGoneDoNothing)
{
    const int aliveBefore = TestPluginFormat::instancesAlive();
    {
        // The inner scope destroys the processor while the delayed creation is still pending. Its
        // callback then has to notice that the processor is gone, and the instances it brings must
        // be deleted, not leaked.
        auto p = makeProcessor();
        p->loadSynth (TestPluginFormat::describe (TestInstrumentKind::delayed));
    }
    pumpFor (4 * TestPluginFormat::delayMs);
    EXPECT_EQ (TestPluginFormat::instancesAlive(), aliveBefore);
}

TEST (HostSynth, SyncGivesCopyZerosSoundToEveryCopy)
{
    auto p = makeProcessor();
    p->setVoices (3);
    ASSERT_TRUE (loadAndWait (*p));
    copyOf (*p, 0).level = 0.5f;
    copyOf (*p, 0).bendRange = 12.0;

    p->syncCopies();
    EXPECT_EQ (p->status, "Sound copied to every copy");
    // Starts at 1 because copy 0 is the source of the sound.
    for (int i = 1; i < 3; ++i)
    {
        EXPECT_EQ (copyOf (*p, i).level, 0.5f);
        EXPECT_EQ (copyOf (*p, i).bendRange, 12.0);
    }
}

TEST (HostSynth, SynthWithoutEditorGetsNoWindow)
{
    auto p = makeProcessor();
    ASSERT_TRUE (loadAndWait (*p, TestInstrumentKind::noEditor));
    p->openSynthEditor();
    EXPECT_EQ (p->synthWindow, nullptr);
    EXPECT_EQ (p->status, "This synth has no editor");
    p->turkish = true;
    p->openSynthEditor();
    EXPECT_EQ (p->status, utf8 ("Bu synth'in editörü yok"));
}

TEST (HostSynth, ProcessBlockPlaysEachNoteOnItsOwnCopyWithTheTuningsBend)
{
    auto p = makeProcessor();
    // Preparation comes before the load here, so copies built later must still be ready to play;
    // PrepareSetsTheCopiesAndTheLatency takes the opposite order.
    p->prepareToPlay (48000.0, 256);
    ASSERT_TRUE (loadAndWait (*p));

    juce::AudioBuffer<float> audio (2, 256);
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (3, 64, (juce::uint8) 90), 0);
    midi.addEvent (juce::MidiMessage::noteOn (3, 60, (juce::uint8) 90), 7);
    p->processBlock (audio, midi);

    // Cents become semitones, then a share of the 2-semitone range, scaled to the 8192 steps on
    // one side of the wheel's centre. An offset of -14 cents, for example, gives -14 / 100 / 2 *
    // 8192 = -573.44, so 8192 - 573 = 7619.
    const int bend64 = 8192 + (int) std::lround (makamOffsets (0, 0)[64] / 100.0 / 2.0 * 8192.0);
    const auto& e0 = copyOf (*p, 0).events();
    const auto& e1 = copyOf (*p, 1).events();
    // Two events for each copy: the bend first, then the note. In the other order the note would
    // start out of tune and slide.
    ASSERT_EQ (e0.size(), 2u);
    ASSERT_EQ (e1.size(), 2u);
    EXPECT_EQ (e0[0].message().getPitchWheelValue(), bend64);
    // The note came in on channel 3 and reaches the copy on channel 1.
    EXPECT_TRUE (e0[1].message().isNoteOnOrOff() && e0[1].message().getNoteNumber() == 64 && e0[1].message().getChannel() == 1);
    EXPECT_EQ (e1[0].message().getPitchWheelValue(), 8192);
    EXPECT_EQ (e1[1].position, 7);
    EXPECT_GT (audio.getMagnitude (0, 256), 0.0f);
    // The incoming notes are consumed, in line with producesMidi() being false; left in the buffer
    // they would go on to the host.
    EXPECT_TRUE (midi.isEmpty());
}

TEST (HostSynth, PrepareSetsTheCopiesAndTheLatency)
{
    auto p = makeProcessor();
    p->setVoices (2);
    ASSERT_TRUE (loadAndWait (*p));
    // The copies already exist, so the new rate and block size have to reach them and the set's
    // scratch buffer.
    p->prepareToPlay (96000.0, 128);
    EXPECT_EQ (copyOf (*p, 1).getSampleRate(), 96000.0);
    EXPECT_EQ (p->engine.newestSet()->scratch.getNumSamples(), 128);
    p->releaseResources();
}

//==============================================================================
//==============================================================================
TEST (HostPluginList, ChangesAreWrittenToPluginsXml)
{
    const auto file = DremHostProcessor::dataFolder().getChildFile ("plugins.xml");
    file.deleteFile();
    {
        DremHostProcessor p;
        p.knownPluginList.addType (TestPluginFormat::describe (TestInstrumentKind::stereo));
        // The write follows from a change message, so it happens while pumping and not inside
        // addType. The result of the wait is checked by looking at the file itself.
        pumpUntil ([&] { return file.existsAsFile(); });
        ASSERT_TRUE (file.existsAsFile());
    }

    DremHostProcessor again;
    ASSERT_EQ (again.knownPluginList.getNumTypes(), 1);
    EXPECT_EQ (again.knownPluginList.getTypes()[0].name, TestPluginFormat::describe (TestInstrumentKind::stereo).name);
    file.deleteFile();
}

TEST (HostPluginList, DamagedListStartsEmptyAndStaysOnDiskUntilTheListChanges)
{
    const auto file = DremHostProcessor::dataFolder().getChildFile ("plugins.xml");
    juce::KnownPluginList good;
    good.addType (TestPluginFormat::describe (TestInstrumentKind::mono));
    const auto goodText = good.createXml()->toString();

    // Four ways to be unreadable: nesting 100000 deep, no XML, a list cut in half, and a sound
    // list that trailing spaces push past pluginListLimit.
    const juce::String damaged[] = {
        "<KNOWNPLUGINS>" + juce::String::repeatedString ("<a>", 100000),
        "not a list",
        goodText.substring (0, goodText.length() / 2),
        goodText + juce::String::repeatedString (" ", (int) DremHostProcessor::pluginListLimit),
    };

    for (const auto& text : damaged)
    {
        ASSERT_TRUE (file.replaceWithText (text));
        {
            DremHostProcessor p;
            EXPECT_EQ (p.knownPluginList.getNumTypes(), 0);
            // Gives a mistaken write time to happen. Saving the empty list at startup would
            // destroy a file that the user might still repair.
            pumpFor (30);
            EXPECT_EQ (file.loadFileAsString(), text) << "kept while the list is unchanged";

            p.knownPluginList.addType (TestPluginFormat::describe (TestInstrumentKind::stereo));
            ASSERT_TRUE (pumpUntil ([&] { return file.loadFileAsString() != text; }));
        }
        DremHostProcessor again;
        EXPECT_EQ (again.knownPluginList.getNumTypes(), 1);
    }
    file.deleteFile();
}

TEST (HostPluginList, OversizedListIsCutToItsBoundsInOnePass)
{
    const auto file = DremHostProcessor::dataFolder().getChildFile ("plugins.xml");
    // Written without the XML header, because this text goes inside the list element, where a
    // header would not be well formed.
    const auto self = describeThisPlugIn().createXml()->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader());

    {
        // Past both bounds, with this plug-in, duplicates (the later one's details win) and
        // a blacklist that repeats itself.
        juce::String text ("<KNOWNPLUGINS>");
        // This entry has the same file and uid as s0 below, so the two count as one plug-in and
        // share a single place in the list.
        text << self << "<PLUGIN name=\"first\" file=\"/p/0\" uid=\"1\"/>";
        for (int i = 0; i < knownPluginTypesLimit + 500; ++i)
            text << "<PLUGIN name=\"s" << i << "\" file=\"/p/" << i << "\" uid=\"1\"/>";
        // Odd numbers repeat the even one before them, giving /crashed/0, /crashed/0, /crashed/2,
        // /crashed/2. That leaves blacklistedFilesLimit + 250 different files, still past the
        // bound, and /crashed/1 is never written.
        for (int i = 0; i < 2 * blacklistedFilesLimit + 500; ++i)
            text << "<BLACKLISTED id=\"/crashed/" << (i % 2 == 0 ? i : i - 1) << "\"/>";
        text << "</KNOWNPLUGINS>";
        ASSERT_TRUE (file.replaceWithText (text));

        DremHostProcessor p;
        const auto types = p.knownPluginList.getTypes();
        ASSERT_EQ (types.size(), knownPluginTypesLimit);
        juce::StringArray names;
        for (const auto& d : types)
        {
            EXPECT_FALSE (describesThisPlugIn (d));
            names.add (d.name);
        }
        EXPECT_TRUE (names.contains ("s0")) << "a later duplicate replaces the earlier one";
        EXPECT_FALSE (names.contains ("first"));
        // Names count from 0, so the last one kept is the limit minus one. Neither this plug-in
        // nor the replaced duplicate takes up a place.
        EXPECT_TRUE (names.contains ("s" + juce::String (knownPluginTypesLimit - 1)));
        EXPECT_FALSE (names.contains ("s" + juce::String (knownPluginTypesLimit)));

        const auto blacklist = p.knownPluginList.getBlacklistedFiles();
        EXPECT_EQ (blacklist.size(), blacklistedFilesLimit);
        EXPECT_TRUE (blacklist.contains ("/crashed/0"));
        EXPECT_FALSE (blacklist.contains ("/crashed/1"));
    }
    {
        // The largest list that reads: 648,000 tiny entries within the size limit. JUCE's own
        // reader takes minutes over it; a host's scan constructs the plug-in, too.
        juce::MemoryOutputStream out;
        out << "<KNOWNPLUGINS>";
        for (int i = 0; i < 648000; ++i)
            out << "<PLUGIN file=\"" << i << "\"/>";
        out << "</KNOWNPLUGINS>";
        // Guards the measurement: a file over the size limit would be refused unread, and the
        // timing below would prove nothing.
        ASSERT_LE (out.getDataSize(), DremHostProcessor::pluginListLimit);
        ASSERT_TRUE (file.replaceWithData (out.getData(), out.getDataSize()));

        const auto started = juce::Time::getMillisecondCounter();
        DremHostProcessor p;
        // About a second on a loaded machine, ten under TSan: a bound that only a quadratic
        // build exceeds.
       #if defined (__SANITIZE_THREAD__)
        const juce::uint32 bound = 100000;
       #else
        const juce::uint32 bound = 10000;
       #endif
        EXPECT_LT (juce::Time::getMillisecondCounter() - started, bound);
        EXPECT_EQ (p.knownPluginList.getNumTypes(), knownPluginTypesLimit);
    }
    file.deleteFile();
}

TEST (HostPluginList, FifoListStartsEmptyAtOnce)
{
    const auto file = DremHostProcessor::dataFolder().getChildFile ("plugins.xml");
    file.deleteFile();
    ASSERT_EQ (mkfifo (file.getFullPathName().toRawUTF8(), 0600), 0);

    const auto started = juce::Time::getMillisecondCounter();
    {
        // The inner scope puts destruction inside the timed span too, so neither reading nor
        // closing down may wait on the FIFO.
        DremHostProcessor p;
        EXPECT_EQ (p.knownPluginList.getNumTypes(), 0);
    }
    EXPECT_LT (juce::Time::getMillisecondCounter() - started, 1000u);
    file.deleteFile();
}

/** A test format whose one file holds this plug-in beside a test synth. */
struct FormatListingThisPlugIn : TestPluginFormat
{
    void findAllTypesForFile (juce::OwnedArray<juce::PluginDescription>& results, const juce::String&) override
    {
        // The array owns what is added to it, hence the plain new.
        results.add (new juce::PluginDescription (describeThisPlugIn()));
        results.add (new juce::PluginDescription (describe (TestInstrumentKind::stereo)));
    }
};

TEST (HostPluginList, ThisPlugInIsNeverListed)
{
    const auto stereo = TestPluginFormat::describe (TestInstrumentKind::stereo);
    const auto file = DremHostProcessor::dataFolder().getChildFile ("plugins.xml");
    {
        // A list written by a version that did not leave itself out.
        juce::KnownPluginList old;
        old.addType (describeThisPlugIn());
        old.addType (stereo);
        ASSERT_TRUE (old.createXml()->writeTo (file));
    }

    DremHostProcessor p;
    ASSERT_EQ (p.knownPluginList.getNumTypes(), 1);
    EXPECT_TRUE (p.knownPluginList.getTypes()[0].isDuplicateOf (stereo));

    // A scan that finds it beside another plug-in lists only the other one.
    p.knownPluginList.clear();
    FormatListingThisPlugIn format;
    juce::OwnedArray<juce::PluginDescription> found;
    p.knownPluginList.scanAndAddFile ("bundle", false, found, format);
    // The results handed back to the caller are filtered too, not just the stored list.
    ASSERT_EQ (found.size(), 1);
    EXPECT_TRUE (found[0]->isDuplicateOf (stereo));
    ASSERT_EQ (p.knownPluginList.getNumTypes(), 1);
    EXPECT_TRUE (p.knownPluginList.getTypes()[0].isDuplicateOf (stereo));
    EXPECT_TRUE (p.knownPluginList.getBlacklistedFiles().isEmpty());

    // Lets a pending write of the changed list happen first; after the deletion it could bring the
    // file back for a later test.
    pumpFor (20);
    file.deleteFile();
}
}
