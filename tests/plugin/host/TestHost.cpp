// A headless VST3 host for the real bundles: checks Brisqualen Host's factory, classes and
// buses, restores states that name the test synth's bundle, plays a makam chord and a Scala
// chord, and measures every note's pitch from the audio (within 0.5 cent).
//
//     brisqualen_test_host <Brisqualen Host library inside its bundle> <test synth library inside its bundle>
//
// The libraries are the bundles' inner files (Contents/x86_64-linux/*.so, or
// Contents/x86_64-win/*.vst3 on Windows).
//
// Exit code 0 when every check passes; each failed check prints one line.

#include "Makams.h"
#include "TestInstrument.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <pluginterfaces/base/ipluginbase.h>
#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>

#include "platform/DynamicLibrary.h"

#include <cmath>
#include <complex>
#include <cstring>
#include <iostream>

namespace
{
int failures = 0;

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
    check (actual == expected, what + ": got \"" + juce::String (actual) + "\", want \"" + juce::String (expected) + "\"");
}

juce::String fromUtf16 (const Steinberg::char16* s)
{
    return juce::String (juce::CharPointer_UTF16 (reinterpret_cast<const juce::CharPointer_UTF16::CharType*> (s)));
}

/** The 16 bytes of a class id made of four 32-bit words, as this platform's SDK lays them out. */
std::array<juce::uint8, 16> classIdBytes (juce::uint32 l1, juce::uint32 l2, const char* c3, const char* c4)
{
    std::array<juce::uint8, 16> b {};
   #if COM_COMPATIBLE
    for (int i = 0; i < 4; ++i) b[(size_t) i] = (juce::uint8) (l1 >> (8 * i));
    b[4] = (juce::uint8) (l2 >> 16); b[5] = (juce::uint8) (l2 >> 24);
    b[6] = (juce::uint8) l2;         b[7] = (juce::uint8) (l2 >> 8);
   #else
    for (int i = 0; i < 4; ++i) b[(size_t) i] = (juce::uint8) (l1 >> (24 - 8 * i));
    for (int i = 0; i < 4; ++i) b[(size_t) (4 + i)] = (juce::uint8) (l2 >> (24 - 8 * i));
   #endif
    for (int i = 0; i < 4; ++i) { b[(size_t) (8 + i)] = (juce::uint8) c3[i]; b[(size_t) (12 + i)] = (juce::uint8) c4[i]; }
    return b;
}

bool sameId (const Steinberg::TUID id, const std::array<juce::uint8, 16>& b)
{
    return std::memcmp (id, b.data(), 16) == 0;
}

//==============================================================================
void checkFactory (const juce::File& so)
{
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
    if (entry == nullptr || exit == nullptr || getFactory == nullptr)
        return;
   #if JUCE_WINDOWS
    check (entry(), entryName + " succeeds");
   #else
    check (entry (library.nativeHandle()), entryName + " succeeds");
   #endif
    auto* factory = getFactory();
    check (factory != nullptr, "a factory");

    if (factory != nullptr)
    {
        Steinberg::PFactoryInfo info;
        factory->getFactoryInfo (&info);
        checkEqual (juce::String (info.vendor), "Varnoth Audio", "factory vendor");
        check (juce::String (info.url).startsWith ("http"), "factory URL is the maker's address");
        checkEqual (juce::String (info.email), "", "factory e-mail");
        checkEqual ((int) info.flags, (int) Steinberg::PFactoryInfo::kUnicode, "factory flags");
        checkEqual ((int) factory->countClasses(), 2, "class count");

        const auto component = classIdBytes (0xABCDEF01, 0x9182FAEB, "Dwop", "GyRu");
        const auto controller = classIdBytes (0xABCDEF01, 0x1234ABCD, "Dwop", "GyRu");
        struct Expected { std::array<juce::uint8, 16> id; const char* category; };
        const Expected classes[] = { { component, "Audio Module Class" }, { controller, "Component Controller Class" } };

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

        const auto other = classIdBytes (0x12345678, 0x9182FAEB, "Dwop", "GyRu");
        Steinberg::TUID otherId;
        std::memcpy (otherId, other.data(), 16);
        void* object = nullptr;
        const auto r = factory->createInstance (otherId, Steinberg::FUnknown::iid, &object);
        check (r != Steinberg::kResultOk && object == nullptr, "another class id gives no object");

        if (f2 != nullptr) f2->release();
        if (f3 != nullptr) f3->release();
        factory->release();
    }

    exit();
}

//==============================================================================
struct ComponentFinder : juce::ExtensionsVisitor
{
    void visitVST3Client (const VST3Client& c) override { component = c.getIComponentPtr(); }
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
    check ((info.flags & BusInfo::kDefaultActive) != 0, "audio output active by default");

    c->getBusInfo (kEvent, kInput, 0, info);
    checkEqual (fromUtf16 (info.name), "MIDI Input", "event input name");
    checkEqual ((int) info.channelCount, 16, "event input channels");
    checkEqual ((int) info.busType, (int) kMain, "event input is the main bus");
    check ((info.flags & BusInfo::kDefaultActive) != 0, "event input active by default");
}

//==============================================================================
constexpr double rate = 48000.0;
constexpr int block = 512;

void pump (int ms) { juce::MessageManager::getInstance()->runDispatchLoopUntil (ms); }

/** Renders blocks, the first with midi; returns channel 0. */
std::vector<float> render (juce::AudioPluginInstance& p, juce::MidiBuffer midi, int blocks)
{
    std::vector<float> out;
    juce::AudioBuffer<float> audio (2, block);
    for (int b = 0; b < blocks; ++b)
    {
        audio.clear();
        p.processBlock (audio, midi);
        midi.clear();
        out.insert (out.end(), audio.getReadPointer (0), audio.getReadPointer (0) + block);
    }
    return out;
}

/** Plays a probe note until the copies sound, then silences it; false after 15 s. */
bool waitForCopies (juce::AudioPluginInstance& p)
{
    const auto end = juce::Time::getMillisecondCounter() + 15000;
    while (juce::Time::getMillisecondCounter() < end)
    {
        juce::MidiBuffer probe;
        probe.addEvent (juce::MidiMessage::noteOn (1, 69, (juce::uint8) 100), 0);
        const auto s = render (p, probe, 4);
        if (juce::FloatVectorOperations::findMaximum (s.data(), (int) s.size()) > 0.01f)
        {
            juce::MidiBuffer off;
            off.addEvent (juce::MidiMessage::allNotesOff (1), 0);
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
    const double w = juce::MathConstants<double>::twoPi * f / rate;
    const auto n = x.size();
    const std::complex<double> step = std::polar (1.0, -w);
    std::complex<double> phasor = 1.0;
    for (size_t i = 0; i < n; ++i)
    {
        const double hann = 0.5 - 0.5 * std::cos (juce::MathConstants<double>::twoPi * (double) i / (double) (n - 1));
        sum += x[i] * hann * phasor;
        phasor *= step;
        if ((i & 1023) == 0)
            phasor /= std::abs (phasor);
    }
    return std::abs (sum);
}

/** The strongest frequency within 40 cents of expected. */
double peakNear (const std::vector<float>& x, double expected)
{
    auto at = [&] (double cents) { return magnitudeAt (x, expected * std::pow (2.0, cents / 1200.0)); };
    double best = 0.0, bestValue = -1.0;
    for (double c = -40.0; c <= 40.0; c += 1.0)
        if (auto v = at (c); v > bestValue) { bestValue = v; best = c; }

    double lo = best - 1.0, hi = best + 1.0;
    for (int i = 0; i < 40; ++i)
    {
        const double a = lo + (hi - lo) * 0.382, b = lo + (hi - lo) * 0.618;
        if (at (a) < at (b)) lo = a; else hi = b;
    }
    return expected * std::pow (2.0, 0.5 * (lo + hi) / 1200.0);
}

double frequencyOfKey (int key, double cents) { return 440.0 * std::pow (2.0, (key - 69 + cents / 100.0) / 12.0); }

/** A state as JUCE's VST3 hosting gives and takes it: the component's own block inside. */
juce::MemoryBlock asVst3State (const juce::MemoryBlock& component)
{
    juce::XmlElement wrapper ("VST3PluginState");
    wrapper.createNewChildElement ("IComponent")->addTextElement (component.toBase64Encoding());
    juce::MemoryBlock b;
    juce::AudioProcessor::copyXmlToBinary (wrapper, b);
    return b;
}

juce::MemoryBlock componentStateOf (const juce::MemoryBlock& vst3State)
{
    juce::MemoryBlock b;
    if (auto xml = juce::AudioProcessor::getXmlFromBinary (vst3State.getData(), (int) vst3State.getSize()))
        if (auto* c = xml->getChildByName ("IComponent"))
            b.fromBase64Encoding (c->getAllSubText());
    return b;
}

/** Restores state, waits for the copies, plays the chord and checks each note's pitch. */
void playChord (juce::AudioPluginInstance& host, const juce::ValueTree& state,
                const std::vector<std::pair<int, double>>& chord, const juce::String& name)
{
    juce::MemoryBlock ours;
    if (auto xml = state.createXml())
        juce::AudioProcessor::copyXmlToBinary (*xml, ours);
    const auto stateBlock = asVst3State (ours);
    host.setStateInformation (stateBlock.getData(), (int) stateBlock.getSize());
    pump (50);

    const bool ready = waitForCopies (host);
    check (ready, name + ": the copies sound");
    if (! ready)
        return;

    juce::MidiBuffer on;
    for (auto [key, cents] : chord)
        on.addEvent (juce::MidiMessage::noteOn (1, key, (juce::uint8) 100), 0);
    auto samples = render (host, on, (int) (2.0 * rate / block));
    samples.erase (samples.begin(), samples.begin() + (long) (0.1 * rate));

    for (auto [key, cents] : chord)
    {
        const double want = frequencyOfKey (key, cents);
        const double got = peakNear (samples, want);
        const double error = 1200.0 * std::log2 (got / want);
        std::cout << name << ": key " << key << " want " << want << " Hz, got " << got << " Hz (" << error << " cents)" << std::endl;
        check (std::abs (error) <= 0.5, name + ": key " + juce::String (key) + " is " + juce::String (error, 3) + " cents off");
    }

    juce::MidiBuffer off;
    off.addEvent (juce::MidiMessage::allNotesOff (1), 0);
    render (host, off, 8);
}

int run (const juce::File& hostSo, const juce::File& synthSo)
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
    std::vector<std::pair<int, double>> makamChord;
    for (int key : { 62, 65, 69, 72 })
        makamChord.emplace_back (key, makam[(size_t) key]);
    playChord (*host, state, makamChord, builtInMakams()[3].name);

    // A seven-degree scale with a ratio for its period, on tonic 3 (rooted at key 63).
    state.setProperty ("scl", "! host-test.scl\nA test scale\n 7\n 150.0\n 300.0\n 498.04\n 701.96\n 850.0\n 1017.6\n 2/1\n", nullptr);
    state.setProperty ("sclName", "host-test", nullptr);
    state.setProperty ("tonic", 3, nullptr);
    const double degree[] = { 0.0, 150.0, 300.0, 498.04, 701.96, 850.0, 1017.6 };
    std::vector<std::pair<int, double>> scalaChord;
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

    // What it saves now names the same synth, with the sound every copy got.
    juce::MemoryBlock wrapped;
    host->getStateInformation (wrapped);
    const auto saved = componentStateOf (wrapped);
    auto xml = juce::AudioProcessor::getXmlFromBinary (saved.getData(), (int) saved.getSize());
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

    close (host);
    return failures == 0 ? 0 : 1;
}
}

int main (int argc, char** argv)
{
    if (argc != 3)
    {
        std::cerr << "usage: brisqualen_test_host <host library> <test synth library>" << std::endl;
        return 2;
    }

    juce::ScopedJuceInitialiser_GUI juce;
    const int result = run (juce::File (juce::CharPointer_UTF8 (argv[1])), juce::File (juce::CharPointer_UTF8 (argv[2])));
    std::cout << (result == 0 ? "test host: ok" : "test host: " + std::to_string (failures) + " failed") << std::endl;
    return result;
}
