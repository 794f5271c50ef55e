// Feeds arbitrary bytes to the plug-in's setStateInformation, as a host restoring a project
// would, with the test instrument format in-process. The bytes first pass the bundle's VST3
// client's reader of JUCE's private-data trailer (common/JuceStateTrailer), as in the real
// bundle. Besides the sanitizers' own checks: the trailer's parts lie within the bytes, the
// restored fields stay in range, the tuning is finite and within the offset limit, the
// plug-in never chooses itself, what it then saves plays the same when restored again, and
// the synth state that a VST3 copy would be handed reads through JUCE's own VST3 hosting
// steps to exactly the parts that were checked.

#include "DremHostProcessor.h"
#include "JuceStateTrailer.h"
#include "SafeXml.h"
#include "TestInstrument.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace juce { bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages); }

namespace
{
void require (bool ok)
{
    if (! ok)
        std::abort();
}

/** Runs every message already posted (the copies are created through the message loop). */
void drainMessages()
{
    for (int i = 0; i < 10000 && juce::dispatchNextMessageOnSystemQueue (true); ++i) {}
}

std::unique_ptr<DremHostProcessor> makeProcessor()
{
    auto p = std::make_unique<DremHostProcessor>();
    p->formatManager.addFormat (new TestPluginFormat());
    return p;
}

void restore (DremHostProcessor& p, const void* data, size_t size)
{
    p.setStateInformation (data, (int) size);
    drainMessages();
}

juce::MemoryBlock save (DremHostProcessor& p)
{
    juce::MemoryBlock b;
    p.getStateInformation (b);
    return b;
}

void checkFields (DremHostProcessor& p)
{
    require (p.tonic >= 0 && p.tonic <= 11);
    require (p.voices >= 1 && p.voices <= 16);
    require (p.bendRange >= 0.01 && p.bendRange <= 96.0);
    require (p.makamIndex >= -1 && p.makamIndex < (int) builtInMakams().size());
    require (! p.synthDescription.has_value() || ! describesThisPlugIn (*p.synthDescription));

    for (size_t i = 0; i < 128; ++i)
    {
        require (std::isfinite (p.keyOffsets[i]) && std::abs (p.keyOffsets[i]) <= 6400.0);
        require (p.engine.noteCents[i].load() == p.keyOffsets[i]);
    }
}
}

/** What JUCE's VST3 hosting does with a copy's state (getXmlFromBinary, then each part's
    base-64 text), on the block the plug-in would hand to its copies: it must read, every
    part within its text, and a JUCE trailer in the component's bytes must be intact.
*/
void checkHandedSynthState (const juce::XmlElement& state)
{
    const auto handed = readSavedSynthState (state.getStringAttribute ("synthState"));

    if (handed.getSize() < 4 || std::memcmp (handed.getData(), "VC2!", 4) != 0)
        return;

    const auto xml = juce::AudioProcessor::getXmlFromBinary (handed.getData(), (int) handed.getSize());
    require (xml != nullptr && xml->getTagName() == "VST3PluginState");

    for (auto* part : xml->getChildIterator())
    {
        const auto text = part->getAllSubText();
        require (part->getTagName() == "IComponent" || part->getTagName() == "IEditController");
        require (text.upToFirstOccurrenceOf (".", false, false).getLargeIntValue() <= text.length());

        juce::MemoryBlock bytes;
        require (bytes.fromBase64Encoding (text));

        if (part->getTagName() == "IComponent")
            require (readJuceStateTrailer (bytes.getData(), bytes.getSize()).intact);
    }
}

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    // A private home for "plugins.xml", and no MTS-ESP library.
    char home[] = "/tmp/brisqualen-fuzz-home-XXXXXX";
    require (mkdtemp (home) != nullptr);
    setenv ("HOME", home, 1);
    setenv ("CommonProgramFiles", home, 1);
    setenv ("DISPLAY", ":99999", 1);

    // Never shut down: libFuzzer ends with exit(), after JUCE's own statics are gone.
    static auto* juce = new juce::ScopedJuceInitialiser_GUI();
    juce::ignoreUnused (juce);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    // As the bundle's VST3 client takes a component state apart before the processor sees it.
    const auto trailer = readJuceStateTrailer (data, size);
    require (! trailer.stateSize.has_value() || *trailer.stateSize <= size);
    require (trailer.stateSize.has_value() || ! trailer.intact);
    require (trailer.intact || ! trailer.bypass.has_value());
    const size_t own = trailer.stateSize.value_or (0);

    if (auto xml = xmlFromBinaryBounded (data, (int) own))
        checkHandedSynthState (*xml);

    auto p = makeProcessor();
    if (own > 0)
        restore (*p, data, own);
    checkFields (*p);

    // What it saves is what plays: restored again, it tunes the same and saves the same.
    const auto saved = save (*p);
    auto q = makeProcessor();
    restore (*q, saved.getData(), saved.getSize());
    checkFields (*q);
    require (q->keyOffsets == p->keyOffsets);
    require (save (*q) == saved);

    p.reset();
    q.reset();
    drainMessages();
    return 0;
}
