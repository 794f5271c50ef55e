// A headless VST3 host for the real bundles: checks Brisqualen Host's factory, classes and
// buses, restores states that name the test synth's bundle, plays a makam chord and a Scala
// chord, and measures every note's pitch from the audio (within 0.5 cent).
//
//     brisqualen_test_host <Brisqualen Host library inside its bundle> <test synth library inside its bundle>
//                          [--flips N | --long-blocks]
//
// --long-blocks plays only the Scala chord and host blocks longer than prepared (for valgrind).
// The libraries are the bundles' inner files (Contents/x86_64-linux/*.so, or
// Contents/x86_64-win/*.vst3 on Windows).
//
// Exit code 0 when every check passes; each failed check prints one line.

#include "Makams.h"
#include "TestInstrument.h"
#if ! JUCE_WINDOWS
 #include "MtsStandIn.h"
#endif

#include <juce_audio_processors/juce_audio_processors.h>

#include <pluginterfaces/base/ipluginbase.h>
#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>

#include "platform/DynamicLibrary.h"
#include "platform/Vst3Module.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstring>
#include <functional>
#include <iostream>

#if ! JUCE_WINDOWS
 #include <sys/stat.h>
#endif

namespace
{
// Raised by check() only; run() turns it into the exit code and main prints it.
int failures = 0;

// Records a failure and carries on, so one run can report several. A caller that cannot go on
// without the checked thing has to return by itself.
void check (bool ok, const juce::String& what)
{
    if (! ok)
    {
        ++failures;
        std::cout << "FAILED: " << what << std::endl;
    }
}

template <typename A, typename B>
void checkEqual (const A& actual, const B& expected, const juce::String& what)
{
    // Both values must be comparable with each other and convertible to juce::String, which is why
    // callers cast enums and the SDK's integers to int.
    check (actual == expected, what + ": got \"" + juce::String (actual) + "\", want \"" + juce::String (expected) + "\"");
}

juce::String fromUtf16 (const Steinberg::char16* s)
{
    // The text must end with a zero, as no length is passed.
    return juce::String (juce::CharPointer_UTF16 (reinterpret_cast<const juce::CharPointer_UTF16::CharType*> (s)));
}

/** The 16 bytes of a class id made of four 32-bit words, as this platform's SDK lays them out. */
std::array<juce::uint8, 16> classIdBytes (juce::uint32 l1, juce::uint32 l2, const char* c3, const char* c4)
{
    std::array<juce::uint8, 16> b {};
   #if COM_COMPATIBLE
    // The COM layout stores the first word with its low byte first, then the two halves of the
    // second word, each low byte first. 0xABCDEF01 becomes 01 EF CD AB, and 0x9182FAEB becomes 82
    // 91 EB FA.
    for (int i = 0; i < 4; ++i) b[(size_t) i] = (juce::uint8) (l1 >> (8 * i));
    b[4] = (juce::uint8) (l2 >> 16); b[5] = (juce::uint8) (l2 >> 24);
    b[6] = (juce::uint8) l2;         b[7] = (juce::uint8) (l2 >> 8);
   #else
    // Otherwise both words are stored high byte first: 0xABCDEF01 becomes AB CD EF 01.
    for (int i = 0; i < 4; ++i) b[(size_t) i] = (juce::uint8) (l1 >> (24 - 8 * i));
    for (int i = 0; i < 4; ++i) b[(size_t) (4 + i)] = (juce::uint8) (l2 >> (24 - 8 * i));
   #endif
    // The last two words are given as text and keep their character order in both layouts. Each
    // string needs at least four characters.
    for (int i = 0; i < 4; ++i) { b[(size_t) (8 + i)] = (juce::uint8) c3[i]; b[(size_t) (12 + i)] = (juce::uint8) c4[i]; }
    return b;
}

bool sameId (const Steinberg::TUID id, const std::array<juce::uint8, 16>& b)
{
    // The length is written out because an array parameter is really a pointer, so sizeof (id)
    // would not give 16.
    return std::memcmp (id, b.data(), 16) == 0;
}

//==============================================================================
void checkFactory (const juce::File& so)
{
    // Opened directly and not through JUCE's hosting, so the exports and class records are seen
    // just as the library gives them. The object lives until this function returns, so the library
    // stays loaded while the factory and the exit function are used.
    platform::DynamicLibrary library (so.getFullPathName().toStdString());
    check (library.isOpen(), "the plug-in library opens");
    if (! library.isOpen())
        return;

    using GetFactory = Steinberg::IPluginFactory* (PLUGIN_API*)();
    auto getFactory = reinterpret_cast<GetFactory> (library.symbol ("GetPluginFactory"));
   #if JUCE_WINDOWS
    const juce::String entryName = "InitDll", exitName = "ExitDll";
    using Entry = bool (*)();
   #else
    const juce::String entryName = "ModuleEntry", exitName = "ModuleExit";
    using Entry = bool (*) (void*);
   #endif
    using Exit = bool (*)();
    auto entry = reinterpret_cast<Entry> (library.symbol (entryName.toRawUTF8()));
    auto exit = reinterpret_cast<Exit> (library.symbol (exitName.toRawUTF8()));
    check (entry != nullptr && exit != nullptr && getFactory != nullptr,
           "exports " + entryName + ", " + exitName + " and GetPluginFactory");
    // Going on would call a null pointer. Nothing has been started yet, so there is nothing to
    // shut down.
    if (entry == nullptr || exit == nullptr || getFactory == nullptr)
        return;
   #if JUCE_WINDOWS
    // The module's entry function has to run before the factory is asked for, and its exit
    // function after the factory is released.
    check (entry(), entryName + " succeeds");
   #else
    // Here the entry function takes the handle of the loaded library, unlike on Windows, where it
    // takes no argument.
    check (entry (library.nativeHandle()), entryName + " succeeds");
   #endif
    // The caller owns this reference and gives it back with release() below.
    auto* factory = getFactory();
    check (factory != nullptr, "a factory");

    if (factory != nullptr)
    {
        Steinberg::PFactoryInfo info;
        factory->getFactoryInfo (&info);
        checkEqual (juce::String (info.vendor), "Varnoth Audio", "factory vendor");
        check (juce::String (info.url).startsWith ("http"), "factory URL is the maker's address");
        checkEqual (juce::String (info.email), "", "factory e-mail");
        // Compared as a whole number, so an extra flag fails as well.
        checkEqual ((int) info.flags, (int) Steinberg::PFactoryInfo::kUnicode, "factory flags");
        checkEqual ((int) factory->countClasses(), 2, "class count");

        // The two ids differ only in their second word.
        const auto component = classIdBytes (0xABCDEF01, 0x9182FAEB, "Dwop", "GyRu");
        const auto controller = classIdBytes (0xABCDEF01, 0x1234ABCD, "Dwop", "GyRu");
        struct Expected { std::array<juce::uint8, 16> id; const char* category; };
        const Expected classes[] = { { component, "Audio Module Class" }, { controller, "Component Controller Class" } };

        // Each successful queryInterface adds a reference, so both pointers are released
        // separately further down. They start as null, so a refused query can be told apart.
        Steinberg::IPluginFactory2* f2 = nullptr;
        Steinberg::IPluginFactory3* f3 = nullptr;
        factory->queryInterface (Steinberg::IPluginFactory2::iid, (void**) &f2);
        factory->queryInterface (Steinberg::IPluginFactory3::iid, (void**) &f3);
        check (f2 != nullptr && f3 != nullptr, "the factory is an IPluginFactory2 and 3");

        for (int i = 0; i < 2 && f2 != nullptr && f3 != nullptr; ++i)
        {
            const auto& e = classes[i];
            const auto at = "class " + juce::String (i) + " ";
            Steinberg::PClassInfo2 c;
            Steinberg::PClassInfoW w;
            // Both records describe the same class, once in 8-bit and once in 16-bit text. They
            // are checked against the same values, so a host may read either.
            check (f2->getClassInfo2 (i, &c) == Steinberg::kResultOk, at + "info2");
            check (f3->getClassInfoUnicode (i, &w) == Steinberg::kResultOk, at + "unicode info");

            check (sameId (c.cid, e.id) && sameId (w.cid, e.id), at + "class id");
            checkEqual ((int) c.cardinality, (int) Steinberg::PClassInfo::kManyInstances, at + "cardinality");
            checkEqual (juce::String (c.category), e.category, at + "category");
            checkEqual (juce::String (c.name), "Brisqualen Host", at + "name");
            checkEqual ((int) c.classFlags, 2, at + "flags");
            checkEqual (juce::String (c.subCategories), "Instrument|Synth", at + "sub-categories");
            checkEqual (juce::String (c.vendor), "Varnoth Audio", at + "vendor");
            checkEqual (juce::String (c.version), "1.0.0", at + "version");
            // JUCE 7.0.5 bundles VST3 SDK 3.7.2, which reports its own version here.
            checkEqual (juce::String (c.sdkVersion), kVstVersionString, at + "SDK version");

            checkEqual (fromUtf16 (w.name), "Brisqualen Host", at + "unicode name");
            checkEqual (fromUtf16 (w.vendor), "Varnoth Audio", at + "unicode vendor");
            checkEqual (fromUtf16 (w.version), "1.0.0", at + "unicode version");
            checkEqual (juce::String (w.subCategories), "Instrument|Synth", at + "unicode sub-categories");
            checkEqual ((int) w.classFlags, 2, at + "unicode flags");
        }

        // Differs from the component's id in the first word only, so a factory that compared just
        // the later words would be caught.
        const auto other = classIdBytes (0x12345678, 0x9182FAEB, "Dwop", "GyRu");
        Steinberg::TUID otherId;
        // A TUID is a plain array and cannot be assigned.
        std::memcpy (otherId, other.data(), 16);
        // Starts as null, so the check can also tell that the refused call wrote no pointer.
        void* object = nullptr;
        const auto r = factory->createInstance (otherId, Steinberg::FUnknown::iid, &object);
        check (r != Steinberg::kResultOk && object == nullptr, "another class id gives no object");

        if (f2 != nullptr) f2->release();
        if (f3 != nullptr) f3->release();
        factory->release();
    }

    // Called after the last release and before the library object unloads the code at the end of
    // this function.
    exit();
}

//==============================================================================
struct ComponentFinder : juce::ExtensionsVisitor
{
    void visitVST3Client (const VST3Client& c) override { component = c.getIComponentPtr(); }
    // Stays null if the instance does not present itself as a VST3 client, which checkBuses
    // reports as a failure.
    Steinberg::Vst::IComponent* component = nullptr;
};

void checkBuses (juce::AudioPluginInstance& host)
{
    ComponentFinder finder;
    host.getExtensions (finder);
    auto* c = finder.component;
    check (c != nullptr, "the instance is a VST3 component");
    if (c == nullptr)
        return;

    using namespace Steinberg::Vst;
    checkEqual ((int) c->getBusCount (kAudio, kInput), 0, "audio input buses");
    checkEqual ((int) c->getBusCount (kAudio, kOutput), 1, "audio output buses");
    checkEqual ((int) c->getBusCount (kEvent, kInput), 1, "event input buses");
    checkEqual ((int) c->getBusCount (kEvent, kOutput), 0, "event output buses");

    BusInfo info {};
    c->getBusInfo (kAudio, kOutput, 0, info);
    checkEqual (fromUtf16 (info.name), "Output", "audio output name");
    checkEqual ((int) info.channelCount, 2, "audio output channels");
    checkEqual ((int) info.busType, (int) kMain, "audio output is the main bus");
    // The flags are a bit field, so only this bit is tested and others may be set.
    check ((info.flags & BusInfo::kDefaultActive) != 0, "audio output active by default");

    // The same record is filled again, so the audio bus had to be checked before this call.
    c->getBusInfo (kEvent, kInput, 0, info);
    checkEqual (fromUtf16 (info.name), "MIDI Input", "event input name");
    // For an event bus the channel count means MIDI channels, not audio channels.
    checkEqual ((int) info.channelCount, 16, "event input channels");
    checkEqual ((int) info.busType, (int) kMain, "event input is the main bus");
    check ((info.flags & BusInfo::kDefaultActive) != 0, "event input active by default");
}

//==============================================================================
constexpr double rate = 48000.0;
// The instance is prepared with this length and render() passes buffers of exactly this length.
// The pitch arithmetic relies on the rate above in the same way.
constexpr int block = 512;

// Runs the message loop on this thread, so that posted callbacks and timers get their turn.
void pump (int ms) { juce::MessageManager::getInstance()->runDispatchLoopUntil (ms); }

/** Renders blocks of samples each, the first with midi; returns channel 0. */
std::vector<float> render (juce::AudioPluginInstance& p, juce::MidiBuffer midi, int blocks, int samples = block)
{
    std::vector<float> out;
    juce::AudioBuffer<float> audio (2, samples);
    for (int b = 0; b < blocks; ++b)
    {
        audio.clear();
        p.processBlock (audio, midi);
        midi.clear();
        out.insert (out.end(), audio.getReadPointer (0), audio.getReadPointer (0) + samples);
    }
    return out;
}

bool allFinite (const std::vector<float>& x)
{
    return std::all_of (x.begin(), x.end(), [] (float v) { return std::isfinite (v); });
}

float peakOf (const std::vector<float>& x)
{
    float m = 0.0f;
    for (auto v : x)
        m = std::max (m, std::abs (v));
    return m;
}

/** Plays a probe note until the copies sound, then silences it; false after 15 s. */
bool waitForCopies (juce::AudioPluginInstance& p)
{
    // The copies are built in the background, and sound is the only sign of them used here. A
    // silent try is repeated after the message loop has run for a moment.
    const auto end = juce::Time::getMillisecondCounter() + 15000;
    while (juce::Time::getMillisecondCounter() < end)
    {
        juce::MidiBuffer probe;
        probe.addEvent (juce::MidiMessage::noteOn (1, 69, (juce::uint8) 100), 0);
        // Four blocks are 2048 samples, about 43 ms.
        const auto s = render (p, probe, 4);
        if (juce::FloatVectorOperations::findMaximum (s.data(), (int) s.size()) > 0.01f)
        {
            juce::MidiBuffer off;
            off.addEvent (juce::MidiMessage::allNotesOff (1), 0);
            // Eight more blocks, about 85 ms, let the probe die away. Otherwise key 69 could still
            // sound in the chord measured next.
            render (p, off, 8);
            return true;
        }
        pump (20);
    }
    return false;
}

/** The magnitude of the Hann-windowed spectrum of x at frequency f. */
double magnitudeAt (const std::vector<float>& x, double f)
{
    std::complex<double> sum;
    // Phase advance per sample in radians. Only one frequency is evaluated, which suits a fine
    // search better than the fixed grid of an FFT.
    const double w = juce::MathConstants<double>::twoPi * f / rate;
    const auto n = x.size();
    // Multiplying by this turns the phasor by one sample, which saves a sine and a cosine for each
    // sample.
    const std::complex<double> step = std::polar (1.0, -w);
    std::complex<double> phasor = 1.0;
    for (size_t i = 0; i < n; ++i)
    {
        // Fades both ends to zero, so that the other notes of the chord leak less into this
        // frequency. With a single sample the division would be by zero, so x needs two or more;
        // an empty x gives 0.
        const double hann = 0.5 - 0.5 * std::cos (juce::MathConstants<double>::twoPi * (double) i / (double) (n - 1));
        sum += x[i] * hann * phasor;
        phasor *= step;
        // Rounding slowly changes the phasor's length over many multiplications, so it is brought
        // back to 1 every 1024 samples.
        if ((i & 1023) == 0)
            phasor /= std::abs (phasor);
    }
    return std::abs (sum);
}

/** The strongest frequency within 40 cents of expected. */
double peakNear (const std::vector<float>& x, double expected)
{
    auto at = [&] (double cents) { return magnitudeAt (x, expected * std::pow (2.0, cents / 1200.0)); };
    // The starting value lies below any magnitude, so the first step is taken even in silence.
    double best = 0.0, bestValue = -1.0;
    // A coarse pass in steps of one cent. The limit of 40 cents keeps the search away from a
    // neighbouring semitone.
    for (double c = -40.0; c <= 40.0; c += 1.0)
        if (auto v = at (c); v > bestValue) { bestValue = v; best = c; }

    // The peak should lie within one cent of the best step, and between these bounds the magnitude
    // rises and then falls, which the narrowing below needs.
    double lo = best - 1.0, hi = best + 1.0;
    for (int i = 0; i < 40; ++i)
    {
        // Golden-section search: each turn drops the outer part on the weaker side and keeps about
        // 0.618 of the interval. After 40 turns the 2 cents have shrunk to less than a millionth
        // of a cent.
        const double a = lo + (hi - lo) * 0.382, b = lo + (hi - lo) * 0.618;
        if (at (a) < at (b)) lo = a; else hi = b;
    }
    return expected * std::pow (2.0, 0.5 * (lo + hi) / 1200.0);
}

// Key 69 is 440 Hz and twelve keys make an octave, so key 57 with 0 cents gives 220 Hz. The cents
// may exceed 100, as they do in the Scala chord.
double frequencyOfKey (int key, double cents) { return 440.0 * std::pow (2.0, (key - 69 + cents / 100.0) / 12.0); }

/** A state as JUCE's VST3 hosting gives and takes it: the component's own block inside. */
juce::MemoryBlock asVst3State (const juce::MemoryBlock& component)
{
    juce::XmlElement wrapper ("VST3PluginState");
    // This base64 is JUCE's own form with the byte count in front, so it has to be read back with
    // fromBase64Encoding.
    wrapper.createNewChildElement ("IComponent")->addTextElement (component.toBase64Encoding());
    juce::MemoryBlock b;
    juce::AudioProcessor::copyXmlToBinary (wrapper, b);
    return b;
}

juce::MemoryBlock componentStateOf (const juce::MemoryBlock& vst3State)
{
    // The reverse of asVst3State. The block stays empty when the bytes are not framed XML or have
    // no such element.
    juce::MemoryBlock b;
    if (auto xml = juce::AudioProcessor::getXmlFromBinary (vst3State.getData(), (int) vst3State.getSize()))
        if (auto* c = xml->getChildByName ("IComponent"))
            b.fromBase64Encoding (c->getAllSubText());
    return b;
}

using Chord = std::vector<std::pair<int, double>>;

/** Waits for the copies, plays the chord and checks each note's pitch. */
void measureChord (juce::AudioPluginInstance& host, const Chord& chord, const juce::String& name, bool verbose = true)
{
    const bool ready = waitForCopies (host);
    check (ready, name + ": the copies sound");
    if (! ready)
        return;

    juce::MidiBuffer on;
    // All notes start at the first sample of one block, so each needs a voice of its own at the
    // same time.
    for (auto [key, cents] : chord)
        on.addEvent (juce::MidiMessage::noteOn (1, key, (juce::uint8) 100), 0);
    // 2.0 * 48000 / 512 is 187.5, cut to 187 blocks or 95744 samples.
    auto samples = render (host, on, (int) (2.0 * rate / block));
    // Drops the first 4800 samples, where the notes are still starting. About 1.9 s remain to
    // measure.
    samples.erase (samples.begin(), samples.begin() + (long) (0.1 * rate));

    for (auto [key, cents] : chord)
    {
        const double want = frequencyOfKey (key, cents);
        const double got = peakNear (samples, want);
        // The distance in cents, positive when the note is sharp. At 440 Hz the permitted half
        // cent is about 0.13 Hz.
        const double error = 1200.0 * std::log2 (got / want);
        if (verbose)
            std::cout << name << ": key " << key << " want " << want << " Hz, got " << got << " Hz (" << error << " cents)" << std::endl;
        check (std::abs (error) <= 0.5, name + ": key " + juce::String (key) + " is " + juce::String (error, 3) + " cents off");
    }

    juce::MidiBuffer off;
    off.addEvent (juce::MidiMessage::allNotesOff (1), 0);
    // Leaves the instance quiet for whatever is measured next.
    render (host, off, 8);
}

void restoreComponent (juce::AudioPluginInstance& host, const juce::MemoryBlock& component)
{
    // Wrapped as a JUCE host would store it, so the plug-in gets exactly the given bytes as its
    // component state.
    const auto stateBlock = asVst3State (component);
    host.setStateInformation (stateBlock.getData(), (int) stateBlock.getSize());
    pump (50);
}

juce::MemoryBlock frame (const juce::XmlElement& xml)
{
    // Puts the XML into JUCE's binary framing with a correct length, while framed() below lets the
    // length be wrong.
    juce::MemoryBlock b;
    juce::AudioProcessor::copyXmlToBinary (xml, b);
    return b;
}

/** Restores state, waits for the copies, plays the chord and checks each note's pitch. */
void playChord (juce::AudioPluginInstance& host, const juce::ValueTree& state, const Chord& chord, const juce::String& name)
{
    // The state takes two layers: framed as the plug-in saves it, then wrapped for VST3 by
    // restoreComponent.
    if (auto xml = state.createXml())
        restoreComponent (host, frame (*xml));
    measureChord (host, chord, name);
}

/** What the plug-in saves now, as its own XML element. */
std::unique_ptr<juce::XmlElement> savedXml (juce::AudioPluginInstance& host)
{
    juce::MemoryBlock wrapped;
    // The outer wrapper is removed first, then the plug-in's own framing. The result is null when
    // the inner bytes cannot be read as XML, so callers have to check it.
    host.getStateInformation (wrapped);
    const auto saved = componentStateOf (wrapped);
    return juce::AudioProcessor::getXmlFromBinary (saved.getData(), (int) saved.getSize());
}

/** A block in the plug-in's framing with any length field and text. */
juce::MemoryBlock framed (juce::uint32 length, const juce::MemoryBlock& text)
{
    juce::MemoryOutputStream out;
    out.write ("VC2!", 4);
    // Written as given, without comparing it with the text, so a case can claim more bytes than
    // follow or a negative number.
    out.writeInt ((int) length);
    out.write (text.getData(), text.getSize());
    out.writeByte (0);
    return out.getMemoryBlock();
}

/** A plug-in's bytes followed by JUCE's private-data trailer: 8 zero bytes, the tree, the
    size field (normally the tree's size) and the marker.
*/
juce::MemoryBlock withTrailer (const juce::MemoryBlock& own, const juce::MemoryBlock& tree, juce::uint64 sizeField)
{
    juce::MemoryOutputStream out;
    out.write (own.getData(), own.getSize());
    out.writeInt64 (0);
    out.write (tree.getData(), tree.getSize());
    out.writeInt64 ((juce::int64) sizeField);
    out.write ("JUCEPrivateData", 15);
    return out.getMemoryBlock();
}

/** The private-data tree as JUCE's VST3 client writes it. */
juce::MemoryBlock soundTrailerTree()
{
    juce::ValueTree t ("JUCEPrivateData");
    t.setProperty ("Bypass", false, nullptr);
    juce::MemoryOutputStream out;
    t.writeToStream (out);
    return out.getMemoryBlock();
}

/** Trees whose counts claim far more than their bytes hold: 2^31 - 1 properties, or a
    Bypass value that is an array of 2^31 - 1 elements.
*/
juce::MemoryBlock treeClaimingProperties()
{
    juce::MemoryOutputStream out;
    out.writeString ("JUCEPrivateData");
    out.writeCompressedInt (0x7fffffff);
    out.writeString ("Bypass");
    return out.getMemoryBlock();
}

juce::MemoryBlock treeWithHugeBypassArray()
{
    juce::MemoryOutputStream out;
    out.writeString ("JUCEPrivateData");
    out.writeCompressedInt (1);
    out.writeString ("Bypass");
    out.writeCompressedInt (6);
    out.writeByte (7); // an array
    out.writeCompressedInt (0x7fffffff);
    out.writeCompressedInt (0);
    return out.getMemoryBlock();
}

/** A hosted VST3 copy's state as JUCE's hosting writes it, with the given base-64 texts. */
juce::String vst3Sound (const juce::String& component, const juce::String& controller = {})
{
    juce::XmlElement wrapper ("VST3PluginState");
    wrapper.createNewChildElement ("IComponent")->addTextElement (component);
    if (controller.isNotEmpty())
        wrapper.createNewChildElement ("IEditController")->addTextElement (controller);
    return frame (wrapper).toBase64Encoding();
}

/** A bundle named name in folder whose library is a FIFO; empty where there are none. */
juce::File fifoBundle (const juce::File& folder, const juce::String& name)
{
   #if JUCE_WINDOWS
    juce::ignoreUnused (folder, name);
    return {};
   #else
    const auto bundle = folder.getChildFile (name + ".vst3");
    const juce::File library (juce::String (platform::vst3ModuleFile (bundle.getFullPathName().toStdString())));
    library.getParentDirectory().createDirectory();
    library.deleteFile();
    return mkfifo (library.getFullPathName().toRawUTF8(), 0600) == 0 ? bundle : juce::File();
   #endif
}

/** A bundle named name in folder whose library is the first 200,000 bytes of synth's: the
    loader would map segments past its end and fault inside dlopen.
*/
juce::File cutOffBundle (const juce::File& folder, const juce::String& name, const juce::PluginDescription& synth)
{
    const juce::File whole (juce::String (platform::vst3ModuleFile (synth.fileOrIdentifier.toStdString())));
    juce::MemoryBlock bytes;
    if (! whole.loadFileAsData (bytes) || bytes.getSize() <= 200000)
        return {};

    const auto bundle = folder.getChildFile (name + ".vst3");
    const juce::File library (juce::String (platform::vst3ModuleFile (bundle.getFullPathName().toStdString())));
    library.getParentDirectory().createDirectory();
    return library.replaceWithData (bytes.getData(), 200000) ? bundle : juce::File();
}

/** Hostile states restored over a good one: none crashes or hangs the plug-in, the good
    tuning and synth keep playing, and the plug-in saves exactly the good state again.
*/
void restoreHostileStates (std::unique_ptr<juce::AudioPluginInstance>& instance, const juce::PluginDescription& self,
                            const juce::PluginDescription& synth, const juce::MemoryBlock& sound,
                            const Chord& chord, const std::function<std::unique_ptr<juce::AudioPluginInstance>()>& reopen)
{
    const auto good = savedXml (*instance);
    check (good != nullptr, "hostile states: a good saved state to start from");
    if (good == nullptr)
        return;

    const auto goodText = good->toString (juce::XmlElement::TextFormat().singleLine());
    const auto goodBlock = frame (*good);
    const auto with = [&] (const char* attribute, const juce::String& value)
    {
        auto x = *good;
        x.setAttribute (attribute, value);
        return frame (x);
    };
    const auto without = [&] (std::initializer_list<const char*> attributes)
    {
        auto x = *good;
        for (auto* a : attributes)
            x.removeAttribute (a);
        return frame (x);
    };
    const auto deep = juce::String::repeatedString ("<a>", 30000);
    const auto textOf = [] (const juce::String& s) { return juce::MemoryBlock (s.toRawUTF8(), s.getNumBytesAsUTF8()); };

    const auto tree = soundTrailerTree();
    const auto manyProperties = treeClaimingProperties();
    const auto hugeArray = treeWithHugeBypassArray();
    const auto fifoFolder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                                .getChildFile ("brisqualen-fifo-" + juce::String (juce::Random::getSystemRandom().nextInt64()));
    const auto fifo = fifoBundle (fifoFolder, "Fifo Synth");
    auto fifoSynth = synth;
    fifoSynth.name = "Fifo Synth";
    fifoSynth.fileOrIdentifier = fifo.getFullPathName();
    auto cutSynth = synth;
    cutSynth.name = "Cut Synth";
    cutSynth.fileOrIdentifier = cutOffBundle (fifoFolder, "Cut Synth", synth).getFullPathName();

    struct Case { const char* name; juce::MemoryBlock component; };
    std::vector<Case> cases = {
        { "deep nesting", framed ((juce::uint32) (10 + deep.length()), textOf ("<DremHost>" + deep)) },
        { "deep synth text", with ("synth", deep) },
        { "deep synth description", with ("synth", "<?xml version=\"1.0\"?><PLUGIN name=\"x\">" + deep) },
        { "self-naming synth", with ("synth", self.createXml()->toString()) },
        { "bad scl", with ("scl", "! broken.scl\nbroken\ntwelve\n") },
        { "no synth", without ({ "synth", "synthState" }) },
        { "unreadable synth", with ("synth", "<PLUGIN name=") },
        { "truncated framing", juce::MemoryBlock (goodBlock.getData(), goodBlock.getSize() / 2) },
        { "framing only", juce::MemoryBlock (goodBlock.getData(), 8) },
        { "huge length field", framed (0x7fffffffu, textOf ("<DremHost makam=")) },
        { "negative length field", framed (0x80000000u, textOf (goodText)) },
        { "invalid UTF-8", framed (16, juce::MemoryBlock ("<DV\xfa", 4)) },
        // JUCE's wrapper reads its private-data trailer before the plug-in sees the state.
        { "sound private-data trailer", withTrailer (goodBlock, tree, tree.getSize()) },
        { "trailer size field past the block", withTrailer (goodBlock, tree, 0xffffffffffff0000ull) },
        { "trailer size field one byte too large", withTrailer (goodBlock, tree, goodBlock.getSize() + tree.getSize() + 1) },
        { "trailer marker alone", textOf ("0123456JUCEPrivateData") },
        { "trailer tree claiming 2^31 properties", withTrailer (goodBlock, manyProperties, manyProperties.getSize()) },
        { "trailer Bypass as an array of 2^31 elements", withTrailer (goodBlock, hugeArray, hugeArray.getSize()) },
        // A later version's binary attribute is not decoded: its count is not to be trusted.
        { "base64 attribute of count -1", with ("base64:future", "-1.AAAA") },
        { "base64 attribute of count 2e9", with ("base64:future", "2000000000.AAAA") },
    };
    if (fifo != juce::File())
        cases.push_back ({ "synth library that is a FIFO", with ("synth", fifoSynth.createXml()->toString()) });
    else
        std::cout << "hostile state, synth library that is a FIFO: skipped, no FIFOs here" << std::endl;
    check (cutSynth.fileOrIdentifier.isNotEmpty(), "hostile states: a cut-off copy of the synth's library");
    cases.push_back ({ "synth library cut off", with ("synth", cutSynth.createXml()->toString()) });

    for (const auto& c : cases)
    {
        const auto started = juce::Time::getMillisecondCounter();
        restoreComponent (*instance, c.component);
        // Each save waits for the plug-in's message thread: the first for the restore, the
        // second for the copies a restore may have begun to build.
        savedXml (*instance);
        const auto after = savedXml (*instance);
        const auto took = juce::Time::getMillisecondCounter() - started;
        const juce::String at = juce::String ("hostile state, ") + c.name;

        check (took < 5000, at + ": restored in " + juce::String ((int) took) + " ms");
        const bool kept = after != nullptr && after->isEquivalentTo (good.get(), false);
        check (kept, at + ": saves the good state again, got "
                         + (after == nullptr ? juce::String ("nothing") : after->toString (juce::XmlElement::TextFormat().singleLine())));
        measureChord (*instance, chord, at, false);
        std::cout << at << ": done in " << (int) took << " ms" << std::endl;

        if (! kept)
        {
            // The next case starts from the good state again, on a fresh instance.
            instance = reopen();
            if (instance == nullptr)
                return;
            restoreComponent (*instance, goodBlock);
            waitForCopies (*instance);
        }
    }

    // Last, as its copies take the default sound: a deep synth state is never handed to the
    // hosted synth (JUCE's hosting would recurse through it), it counts as none.
    const auto deepSound = framed ((juce::uint32) (17 + deep.length()), textOf ("<VST3PluginState>" + deep)).toBase64Encoding();
    restoreComponent (*instance, with ("synthState", deepSound));
    savedXml (*instance);
    const auto after = savedXml (*instance);
    check (after != nullptr && after->getStringAttribute ("synth") == good->getStringAttribute ("synth")
               && after->getStringAttribute ("synthState") != deepSound,
           "hostile state, deep synth state: the synth restored without it");
    check (waitForCopies (*instance), "hostile state, deep synth state: the copies sound");
    std::cout << "hostile state, deep synth state: done" << std::endl;

    // Synth sounds that JUCE's hosting or the synth's own JUCE wrapper would trust: each is
    // restored over the good state; the synth stays and plays, with the sound when its bytes
    // read (the synth's damaged private data left off), else with its default sound.
    const auto goodSound = good->getStringAttribute ("synthState");
    const auto soundText = sound.toBase64Encoding();
    const auto afterDot = soundText.fromFirstOccurrenceOf (".", false, false);
    const auto nonAsciiName = framed ((juce::uint32) (30 + deep.length()),
                                      textOf (juce::String::fromUTF8 ("<VST3PluginState \xc3\xa9=\"1\" a=\"") + deep + "\"/>"));
    struct SoundCase { const char* name; juce::String synthState; bool keepsSound; };
    const SoundCase sounds[] = {
        { "component count -1", vst3Sound ("-1." + afterDot), false },
        { "component count 2e9", vst3Sound ("2000000000." + afterDot), false },
        { "controller count -1", vst3Sound (soundText, "-1.AAAA"), false },
        { "non-ASCII attribute name before deep nesting", nonAsciiName.toBase64Encoding(), false },
        { "synth trailer size field past the block", vst3Sound (withTrailer (sound, tree, 0x7fffffffffffull).toBase64Encoding()), false },
        { "synth trailer tree claiming 2^31 properties",
          vst3Sound (withTrailer (sound, manyProperties, manyProperties.getSize()).toBase64Encoding()), true },
        { "synth trailer Bypass as an array of 2^31 elements",
          vst3Sound (withTrailer (sound, hugeArray, hugeArray.getSize()).toBase64Encoding()), true },
    };

    for (const auto& c : sounds)
    {
        const juce::String at = juce::String ("hostile synth state, ") + c.name;
        restoreComponent (*instance, goodBlock);
        savedXml (*instance);
        savedXml (*instance);

        const auto started = juce::Time::getMillisecondCounter();
        restoreComponent (*instance, with ("synthState", c.synthState));
        savedXml (*instance);
        const auto saved = savedXml (*instance);
        const auto took = juce::Time::getMillisecondCounter() - started;

        check (took < 5000, at + ": restored in " + juce::String ((int) took) + " ms");
        check (saved != nullptr && saved->getStringAttribute ("synth") == good->getStringAttribute ("synth")
                   && saved->getStringAttribute ("synthState") != c.synthState,
               at + ": the synth restored, never with those bytes");
        if (c.keepsSound)
            check (saved != nullptr && saved->getStringAttribute ("synthState") == goodSound, at + ": keeps the sound");
        check (waitForCopies (*instance), at + ": the copies sound");
        std::cout << at << ": done in " << (int) took << " ms" << std::endl;
    }

    restoreComponent (*instance, goodBlock);
    fifoFolder.deleteRecursively();
}

/** Restores that once left the plug-in saving another synth than it played, notes sounding
    after their note-off, or a refusal unsaid, each over the good state while it plays: each
    must return in time with finite audio, and what it saves, reloaded into a fresh
    instance, must play what played. Kept apart from the hostile table, whose rows must
    change nothing at all.
*/
void restoreOverPlayingStates (const juce::MemoryBlock& goodBlock, const juce::PluginDescription& self,
                               const juce::PluginDescription& synth, const Chord& chord,
                               const std::function<std::unique_ptr<juce::AudioPluginInstance>()>& openPrepared,
                               const std::function<void (std::unique_ptr<juce::AudioPluginInstance>&)>& close)
{
    auto good = juce::AudioProcessor::getXmlFromBinary (goodBlock.getData(), (int) goodBlock.getSize());
    if (good == nullptr)
        return;

    auto missing = synth;
    missing.fileOrIdentifier = synth.fileOrIdentifier + "-missing";
    Chord equalTempered;
    for (auto [key, cents] : chord)
        equalTempered.emplace_back (key, 0.0);

    struct Row
    {
        const char* name;
        std::function<void (juce::XmlElement&)> change; // the state restored over the good one
        bool masterMode;                                // needs MTS-ESP: the reload plays unbent
    };
    const Row rows[] = {
        { "synth that cannot load", [&] (juce::XmlElement& x) { x.setAttribute ("synth", missing.createXml()->toString()); }, false },
        { "self-naming synth and a voice change", [&] (juce::XmlElement& x)
          { x.setAttribute ("synth", self.createXml()->toString()); x.setAttribute ("voices", 5); }, false },
        { "bad scl and a voice change", [&] (juce::XmlElement& x)
          { x.setAttribute ("scl", "! broken.scl\nbroken\ntwelve\n"); x.setAttribute ("voices", 6); }, false },
       #if ! JUCE_WINDOWS
        { "master mode with a synth that cannot load, notes held", [&] (juce::XmlElement& x)
          { x.setAttribute ("mts", 1); x.setAttribute ("synth", missing.createXml()->toString()); }, true },
       #endif
    };

    for (const auto& row : rows)
    {
        const juce::String at = juce::String ("over a playing state, ") + row.name;
       #if ! JUCE_WINDOWS
        std::unique_ptr<MtsStandIn> mts;
        if (row.masterMode)
            mts = std::make_unique<MtsStandIn>(); // MTS-ESP installed, for this row's instances
       #endif
        auto instance = openPrepared();
        if (instance == nullptr)
            return;
        restoreComponent (*instance, goodBlock);
        check (waitForCopies (*instance), at + ": the good state plays");

        // Notes held across the restore; the note-offs come after it.
        juce::MidiBuffer on, off;
        for (auto [key, cents] : chord)
        {
            on.addEvent (juce::MidiMessage::noteOn (1, key, (juce::uint8) 100), 0);
            off.addEvent (juce::MidiMessage::noteOff (1, key), 0);
        }
        const auto before = render (*instance, on, 8);
        check (peakOf (before) > 0.01f, at + ": the held chord sounds");

        auto x = *good;
        row.change (x);
        const auto started = juce::Time::getMillisecondCounter();
        restoreComponent (*instance, frame (x));
        pump (300); // the copies a restore begins, or their failure
        savedXml (*instance);
        const auto saved = savedXml (*instance);
        const auto took = juce::Time::getMillisecondCounter() - started;
        check (took < 5000, at + ": restored in " + juce::String ((int) took) + " ms");
        check (saved != nullptr, at + ": saves a state");

        const auto during = render (*instance, {}, 4);
        const auto after = render (*instance, off, 16);
        check (allFinite (during) && allFinite (after), at + ": finite audio");
        const auto tail = std::vector<float> (after.begin() + block, after.end());
        check (peakOf (tail) == 0.0f, at + ": silent after the note-offs, got " + juce::String (peakOf (tail)));

        // What plays now, measured, then the reload of what it saved.
        const auto& plays = row.masterMode ? equalTempered : chord;
        measureChord (*instance, plays, at, false);
        close (instance); // an MTS-ESP master gives way to the reload
        if (saved == nullptr)
            continue;

        check (saved->getStringAttribute ("synth") == good->getStringAttribute ("synth"),
               at + ": saves the synth that plays, got " + saved->getStringAttribute ("synth").substring (0, 200));

        auto reload = openPrepared();
        if (reload == nullptr)
            return;
        restoreComponent (*reload, frame (*saved));
        measureChord (*reload, plays, at + ", reloaded", false);
        const auto again = savedXml (*reload);
        check (again != nullptr && again->isEquivalentTo (saved.get(), false), at + ": the reload saves the same state");
        close (reload);
        std::cout << at << ": done in " << (int) took << " ms" << std::endl;
    }
}

/** What one note sounds like: its frequency from the sine's zero crossings, its level. */
struct Probe
{
    double hz = 0.0, rms = 0.0;
    bool finite = true;
};

Probe probe (juce::AudioPluginInstance& p, int key)
{
    Probe result;
    std::vector<float> x;
    juce::AudioBuffer<float> audio (2, block);
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::allNotesOff (1), 0);
    midi.addEvent (juce::MidiMessage::noteOn (1, key, (juce::uint8) 100), 1);

    for (int b = 0; b < 32; ++b)
    {
        audio.clear();
        p.processBlock (audio, midi);
        midi.clear();
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < block; ++i)
                result.finite = result.finite && std::isfinite (audio.getSample (ch, i));
        if (b >= 4)
            x.insert (x.end(), audio.getReadPointer (0), audio.getReadPointer (0) + block);
    }
    midi.addEvent (juce::MidiMessage::allNotesOff (1), 0);
    audio.clear();
    p.processBlock (audio, midi);

    double first = -1.0, last = -1.0, sum = 0.0;
    int crossings = 0;
    for (size_t i = 1; i < x.size(); ++i)
    {
        sum += (double) x[i] * x[i];
        if (x[i - 1] < 0.0f && x[i] >= 0.0f)
        {
            const double t = (double) (i - 1) + x[i - 1] / (x[i - 1] - x[i]);
            if (first < 0.0) first = t;
            last = t;
            ++crossings;
        }
    }
    result.rms = std::sqrt (sum / (double) juce::jmax ((size_t) 1, x.size()));
    if (crossings > 1 && result.rms > 1.0e-4)
        result.hz = rate * (crossings - 1) / (last - first);
    return result;
}

/** The component block the plug-in saves now (its own state and JUCE's trailer). */
juce::MemoryBlock savedComponent (juce::AudioPluginInstance& host)
{
    juce::MemoryBlock wrapped;
    host.getStateInformation (wrapped);
    return componentStateOf (wrapped);
}

/** Restores, then saves twice: the first save waits for the restore on the plug-in's
    message thread, the second for the copies the restore began to build.
*/
juce::MemoryBlock restoreAndSettle (juce::AudioPluginInstance& host, const juce::MemoryBlock& component)
{
    const auto stateBlock = asVst3State (component);
    host.setStateInformation (stateBlock.getData(), (int) stateBlock.getSize());
    savedComponent (host);
    return savedComponent (host);
}

bool sameSaved (const juce::MemoryBlock& a, const juce::MemoryBlock& b)
{
    const auto x = juce::AudioProcessor::getXmlFromBinary (a.getData(), (int) a.getSize());
    const auto y = juce::AudioProcessor::getXmlFromBinary (b.getData(), (int) b.getSize());
    return x != nullptr && y != nullptr && x->isEquivalentTo (y.get(), false);
}

/** The fields of a saved state that say what it plays, for a failure's line. */
juce::String savedSummary (const juce::MemoryBlock& saved)
{
    const auto xml = juce::AudioProcessor::getXmlFromBinary (saved.getData(), (int) saved.getSize());
    if (xml == nullptr)
        return "nothing";
    juce::String synth = "no synth";
    if (auto d = juce::parseXML (xml->getStringAttribute ("synth")))
        synth = "synth \"" + d->getStringAttribute ("name") + "\" (" + d->getStringAttribute ("format") + ", "
              + d->getStringAttribute ("file") + ")";
    return synth + ", makam " + xml->getStringAttribute ("makam") + ", tonic " + xml->getStringAttribute ("tonic")
         + ", voices " + xml->getStringAttribute ("voices") + ", bend " + xml->getStringAttribute ("bend")
         + ", " + juce::String (xml->getStringAttribute ("synthState").length()) + " characters of sound";
}

/** The plug-in's own saved state with 1 to 4 bytes changed, flips times from a fixed seed,
    restored over the good playing state: each returns within 5 s, plays finite audio, and
    what it then saves, reloaded into a fresh instance, plays the same note the same.
*/
void flipSavedBytes (std::unique_ptr<juce::AudioPluginInstance>& host, int flips, juce::int64 seed,
                     const std::function<std::unique_ptr<juce::AudioPluginInstance>()>& fresh)
{
    constexpr int key = 67;
    const auto good = savedComponent (*host);
    const auto reference = probe (*host, key);
    check (reference.hz > 0.0 && reference.finite, "byte flips: the good state plays");
    juce::Random random (seed);
    int failed = 0, refused = 0, slowest = 0;

    for (int f = 0; f < flips && host != nullptr; ++f)
    {
        auto bytes = good;
        juce::String where;
        const int count = 1 + random.nextInt (4);
        for (int i = 0; i < count; ++i)
        {
            // A quarter of them within JUCE's private-data trailer at the end.
            const int size = (int) bytes.getSize();
            const int at = random.nextInt (4) == 0 ? size - 1 - random.nextInt (juce::jmin (size, 64)) : random.nextInt (size);
            bytes[(size_t) at] = (char) (bytes[(size_t) at] ^ (1 + random.nextInt (255)));
            where << (i > 0 ? "," : "") << at;
        }

        const auto started = juce::Time::getMillisecondCounter();
        const auto saved = restoreAndSettle (*host, bytes);
        const auto took = (int) (juce::Time::getMillisecondCounter() - started);
        slowest = juce::jmax (slowest, took);
        const auto played = probe (*host, key);

        juce::StringArray faults;
        if (took > 5000) faults.add ("restored in " + juce::String (took) + " ms");
        if (! played.finite) faults.add ("audio not finite");

        if (sameSaved (saved, good))
        {
            ++refused;
            if (std::abs (1200.0 * std::log2 (juce::jmax (1.0, played.hz) / reference.hz)) > 0.5)
                faults.add ("saves the good state but plays another pitch");
        }
        else if (auto reload = fresh())
        {
            restoreAndSettle (*reload, saved);
            const auto again = probe (*reload, key);
            const bool silentBoth = played.hz == 0.0 && again.hz == 0.0;
            const double cents = silentBoth ? 0.0
                               : (played.hz > 0.0 && again.hz > 0.0 ? 1200.0 * std::log2 (again.hz / played.hz) : 1.0e9);
            if (std::abs (cents) > 0.5 || std::abs (again.rms - played.rms) > 0.01 * juce::jmax (played.rms, 1.0e-3))
                faults.add ("its saved state plays " + juce::String (again.hz, 2) + " Hz at " + juce::String (again.rms, 4)
                            + " where it played " + juce::String (played.hz, 2) + " Hz at " + juce::String (played.rms, 4)
                            + ", saving " + savedSummary (saved));
            if (! again.finite) faults.add ("its saved state plays audio that is not finite");
            reload->releaseResources();
            reload.reset();

            // The next flip starts from the good state again.
            restoreAndSettle (*host, good);
        }

        if (! faults.isEmpty())
        {
            if (++failed <= 25)
                check (false, "byte flip " + juce::String (f) + " at " + where + ": " + faults.joinIntoString ("; "));
            else
                ++failures;
        }
    }

    std::cout << "byte flips: " << flips << " from seed " << seed << ", " << refused << " refused, "
              << failed << " failed, slowest " << slowest << " ms" << std::endl;
}

/** Renders total samples in host blocks of hostBlock, with note-ons and note-offs of key at
    absolute sample positions (negative: none); returns channel 0. Checks that nothing
    around the host's buffers changes.
*/
std::vector<float> renderInHostBlocks (juce::AudioPluginInstance& p, int total, int hostBlock, int key,
                                       int onAt, int offAt, const juce::String& name)
{
    constexpr int guard = 64;
    constexpr float untouched = 1234.5f;
    std::vector<std::vector<float>> memory (2, std::vector<float> ((size_t) (guard + hostBlock + guard), untouched));
    float* channels[] = { memory[0].data() + guard, memory[1].data() + guard };
    juce::AudioBuffer<float> audio (channels, 2, hostBlock);

    std::vector<float> out;
    bool finite = true;
    for (int start = 0; start < total; start += hostBlock)
    {
        juce::MidiBuffer midi;
        if (onAt >= start && onAt < start + hostBlock)
            midi.addEvent (juce::MidiMessage::noteOn (1, key, (juce::uint8) 100), onAt - start);
        if (offAt >= start && offAt < start + hostBlock)
            midi.addEvent (juce::MidiMessage::noteOff (1, key), offAt - start);
        audio.clear();
        p.processBlock (audio, midi);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < hostBlock; ++i)
                finite = finite && std::isfinite (audio.getSample (ch, i));
        out.insert (out.end(), channels[0], channels[0] + hostBlock);
    }
    out.resize ((size_t) total);

    check (finite, name + ": the audio is finite");
    for (const auto& m : memory)
    {
        const auto before = std::all_of (m.begin(), m.begin() + guard, [] (float v) { return v == untouched; });
        const auto after = std::all_of (m.end() - guard, m.end(), [] (float v) { return v == untouched; });
        check (before && after, name + ": nothing outside the host's buffer changes");
    }
    return out;
}

/** Blocks longer than the instance was prepared for (512): the VST3 rule forbids them, yet
    hosts send them. The note starts at its own sample inside a later piece, and the audio
    is that of the same events in 512-sample blocks.
*/
void playLongHostBlocks (juce::AudioPluginInstance& host, int key)
{
    check (waitForCopies (host), "long host blocks: the copies sound");

    struct Row { int hostBlock, onAt, offAt; };
    for (const auto row : { Row { 1024, 900, -1 }, Row { 1300, 700, 2 * 1300 + 1250 } })
    {
        const auto name = "host blocks of " + juce::String (row.hostBlock);
        const int total = 4 * row.hostBlock;
        const auto settle = [&]
        {
            juce::MidiBuffer off;
            off.addEvent (juce::MidiMessage::allNotesOff (1), 0);
            render (host, off, 8);
        };

        const auto want = renderInHostBlocks (host, total, block, key, row.onAt, row.offAt, name + " (reference)");
        settle();
        const auto got = renderInHostBlocks (host, total, row.hostBlock, key, row.onAt, row.offAt, name);
        settle();

        const auto onset = std::find_if (got.begin(), got.end(), [] (float v) { return std::abs (v) > 1.0e-3f; }) - got.begin();
        check (onset >= row.onAt && onset <= row.onAt + 2,
               name + ": the note starts at " + juce::String ((int) onset) + ", sent at " + juce::String (row.onAt));
        check (peakOf (got) > 0.05f, name + ": the note sounds (peak " + juce::String (peakOf (got)) + ")");

        float worst = 0.0f;
        for (size_t i = 0; i < got.size(); ++i)
            worst = std::max (worst, std::abs (got[i] - want[i]));
        std::cout << name << ": onset " << onset << ", largest difference from 512-sample blocks " << worst << std::endl;
        check (worst <= 1.0e-4f, name + ": the audio differs from 512-sample blocks by " + juce::String (worst));
        if (row.offAt >= 0)
            check (peakOf (std::vector<float> (got.begin() + row.offAt + 1, got.end())) < 1.0e-3f,
                   name + ": the note ends at its note-off");
    }
}

int run (const juce::File& hostSo, const juce::File& synthSo, int flips, bool longBlocksOnly)
{
    checkFactory (hostSo);

   #if JUCE_WINDOWS
    // JUCE 7 opens a Windows VST3 only by the library inside its bundle.
    const auto hostBundle = hostSo;
    const auto synthBundle = synthSo;
   #else
    const auto hostBundle = hostSo.getParentDirectory().getParentDirectory().getParentDirectory();
    const auto synthBundle = synthSo.getParentDirectory().getParentDirectory().getParentDirectory();
   #endif

    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> found;
    format.findAllTypesForFile (found, hostBundle.getFullPathName());
    check (found.size() == 1, "one plug-in in " + hostBundle.getFullPathName());
    juce::OwnedArray<juce::PluginDescription> synths;
    format.findAllTypesForFile (synths, synthBundle.getFullPathName());
    check (synths.size() == 1, "one plug-in in " + synthBundle.getFullPathName());
    if (found.isEmpty() || synths.isEmpty())
        return 1;

    check (found[0]->isInstrument, "Brisqualen Host is listed as an instrument");
    checkEqual (found[0]->name, "Brisqualen Host", "plug-in name");
    checkEqual (found[0]->manufacturerName, "Varnoth Audio", "manufacturer");

    const auto open = [&]
    {
        juce::String error;
        auto instance = format.createInstanceFromDescription (*found[0], rate, block, error);
        check (instance != nullptr, "Brisqualen Host loads: " + error);
        return instance;
    };
    const auto prepare = [] (juce::AudioPluginInstance& instance)
    {
        instance.enableAllBuses();
        instance.prepareToPlay (rate, block);
    };
    const auto close = [] (std::unique_ptr<juce::AudioPluginInstance>& instance)
    {
        instance->releaseResources();
        instance.reset();
        pump (50);
    };

    auto host = open();
    if (host == nullptr)
        return 1;

    checkBuses (*host);
    checkEqual (host->getTotalNumOutputChannels(), 2, "output channels");
    checkEqual (host->getTotalNumInputChannels(), 0, "input channels");
    prepare (*host);

    // The synth's own state: a bend range of 12 semitones, matched by the host's "bend".
    TestInstrument sound;
    sound.bendRange = 12.0;
    sound.level = 0.2f;
    juce::MemoryBlock soundState;
    sound.getStateInformation (soundState);

    juce::ValueTree state ("DremHost");
    state.setProperty ("makam", 3, nullptr);
    state.setProperty ("tonic", 2, nullptr);
    state.setProperty ("voices", 4, nullptr);
    state.setProperty ("bend", 12.0, nullptr);
    state.setProperty ("mts", false, nullptr);
    state.setProperty ("lang", "en", nullptr);
    state.setProperty ("synth", synths[0]->createXml()->toString(), nullptr);
    state.setProperty ("synthState", asVst3State (soundState).toBase64Encoding(), nullptr);

    KeyOffsets makam {};
    makeKeyOffsets (makam, builtInMakams()[3].cents, 2);
    Chord makamChord;
    for (int key : { 62, 65, 69, 72 })
        makamChord.emplace_back (key, makam[(size_t) key]);
    playChord (*host, state, makamChord, builtInMakams()[3].name);

    // A seven-degree scale with a ratio for its period, on tonic 3 (rooted at key 63).
    state.setProperty ("scl", "! host-test.scl\nA test scale\n 7\n 150.0\n 300.0\n 498.04\n 701.96\n 850.0\n 1017.6\n 2/1\n", nullptr);
    state.setProperty ("sclName", "host-test", nullptr);
    state.setProperty ("tonic", 3, nullptr);
    const double degree[] = { 0.0, 150.0, 300.0, 498.04, 701.96, 850.0, 1017.6 };
    Chord scalaChord;
    for (int s : { 0, 2, 4, 8 })
        scalaChord.emplace_back (63 + s, degree[s % 7] + 1200.0 * (s / 7) - 100.0 * s);
    // A fresh instance: the first one's copies sound until the plug-in's own message thread
    // adopts the new ones, maybe in the middle of the chord, so the probe would not tell.
    close (host);
    host = open();
    if (host == nullptr)
        return 1;
    prepare (*host);
    playChord (*host, state, scalaChord, "Scala");

    if (longBlocksOnly)
    {
        // Only the long blocks, short enough to run under a memory checker.
        playLongHostBlocks (*host, scalaChord[1].first);
        close (host);
        return failures == 0 ? 0 : 1;
    }

    // What it saves now names the same synth, with the sound every copy got.
    auto xml = savedXml (*host);
    check (xml != nullptr, "a saved state");
    if (xml != nullptr)
    {
        checkEqual (xml->getStringAttribute ("sclName"), "host-test", "saved sclName");
        checkEqual (xml->getIntAttribute ("voices"), 4, "saved voices");
        check (xml->getStringAttribute ("synth").contains (synths[0]->name), "saved synth");
        juce::MemoryBlock savedSound;
        savedSound.fromBase64Encoding (xml->getStringAttribute ("synthState"));
        // JUCE's VST3 client appends its own private data to the synth's block.
        const auto savedComponent = componentStateOf (savedSound);
        check (savedComponent.getSize() >= soundState.getSize()
                   && std::memcmp (savedComponent.getData(), soundState.getData(), soundState.getSize()) == 0,
               "saved synth state is the restored one");
    }

    if (flips > 0)
    {
        // Only the sweep: the chords and tables above are the other run's.
        flipSavedBytes (host, flips, 0x5eed0fb17e5LL, [&]
        {
            auto fresh = open();
            if (fresh != nullptr)
                prepare (*fresh);
            return fresh;
        });
        close (host);
        return failures == 0 ? 0 : 1;
    }


    playLongHostBlocks (*host, scalaChord[1].first);

    auto goodState = savedXml (*host);
    restoreHostileStates (host, *found[0], *synths[0], soundState, scalaChord, [&]
    {
        close (host);
        auto fresh = open();
        if (fresh != nullptr)
            prepare (*fresh);
        return fresh;
    });

    if (goodState != nullptr)
        restoreOverPlayingStates (frame (*goodState), *found[0], *synths[0], scalaChord, [&]
        {
            auto fresh = open();
            if (fresh != nullptr)
                prepare (*fresh);
            return fresh;
        }, close);

    close (host);
    return failures == 0 ? 0 : 1;
}
}

int main (int argc, char** argv)
{
    const bool longBlocksOnly = argc == 4 && juce::String (argv[3]) == "--long-blocks";
    if (argc != 3 && ! longBlocksOnly && ! (argc == 5 && juce::String (argv[3]) == "--flips"))
    {
        std::cerr << "usage: brisqualen_test_host <host library> <test synth library> [--flips N | --long-blocks]" << std::endl;
        return 2;
    }

    juce::ScopedJuceInitialiser_GUI juce;
    const int flips = argc == 5 ? juce::String (argv[4]).getIntValue() : 0;
    const int result = run (juce::File (juce::CharPointer_UTF8 (argv[1])), juce::File (juce::CharPointer_UTF8 (argv[2])), flips, longBlocksOnly);
    std::cout << (result == 0 ? "test host: ok" : "test host: " + std::to_string (failures) + " failed") << std::endl;
    return result;
}
