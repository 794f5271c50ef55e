// The plug-in's saved state: JUCE's XML framing around one DremHost element.
#include "DremHostProcessor.h"
#include "JuceStateTrailer.h"
#include "OnMessageThread.h"
#include "SafeXml.h"
#include "SclFile.h"

#include <cstring>

namespace
{
/** JUCE's base-64 form ("<byte count>.<text>"), decoded only when the count is a plain
    decimal that the text can actually hold: absent otherwise.
*/
std::optional<juce::MemoryBlock> decodeBase64Bounded (const juce::String& text)
{
    const int dot = text.indexOfChar ('.');

    if (dot <= 0 || dot > 10)
        return std::nullopt;

    const auto count = text.substring (0, dot);

    if (! count.containsOnly ("0123456789"))
        return std::nullopt;

    const auto bytes = (juce::uint64) count.getLargeIntValue();
    const auto available = (juce::uint64) (text.length() - dot - 1) * 6 / 8;

    if (bytes > available)
        return std::nullopt;

    juce::MemoryBlock block;

    if (bytes > 0 && ! block.fromBase64Encoding (text))
        return std::nullopt;

    return block;
}

/** A hosted VST3 copy's block as JUCE's VST3 hosting writes it ("VST3PluginState" in JUCE's
    XML framing, the component's and the controller's states as base-64 text), rebuilt from
    its bounded parse: JUCE's own reader of it recurses, and trusts every count. Empty when
    any part does not read.
*/
juce::MemoryBlock rebuildVst3State (const juce::MemoryBlock& outer)
{
    const auto xml = xmlFromBinaryBounded (outer.getData(), (int) outer.getSize());

    if (xml == nullptr)
        return {};

    juce::XmlElement rebuilt ("VST3PluginState");

    for (auto* part : { "IComponent", "IEditController" })
    {
        const juce::XmlElement* child = nullptr;

        for (auto* c : xml->getChildIterator())
            if (c->getTagName() == part)
            {
                child = c;
                break;
            }

        if (child == nullptr)
            continue;

        auto bytes = decodeBase64Bounded (child->getAllSubText());

        if (! bytes.has_value())
            return {};

        // A JUCE-built synth's wrapper trusts the private-data trailer of its component
        // state: one whose size field is off makes the whole sound unreadable, one whose
        // tree does not read is left off (the synth then keeps its bypass default).
        const auto trailer = readJuceStateTrailer (bytes->getData(), bytes->getSize());

        if (! trailer.stateSize.has_value())
            return {};

        if (! trailer.intact)
            bytes->setSize (*trailer.stateSize);

        rebuilt.createNewChildElement (part)->addTextElement (bytes->toBase64Encoding());
    }

    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary (rebuilt, block);
    return block;
}

/** The element's attributes as text properties, as ValueTree::fromXml would give them but
    without decoding "base64:" attributes (that decoding trusts its count; none is ours).
*/
juce::ValueTree treeOfAttributes (const juce::XmlElement& xml)
{
    juce::ValueTree tree (xml.getTagName());

    for (int i = 0; i < xml.getNumAttributes(); ++i)
    {
        const auto name = xml.getAttributeName (i);

        if (! name.startsWith ("base64:"))
            tree.setProperty (name, xml.getAttributeValue (i), nullptr);
    }

    return tree;
}
}

juce::MemoryBlock readSavedSynthState (const juce::String& text)
{
    const auto outer = decodeBase64Bounded (text);

    if (! outer.has_value() || outer->isEmpty())
        return {};

    const char magic[] = { 'V', 'C', '2', '!' };

    if (outer->getSize() >= 4 && std::memcmp (outer->getData(), magic, 4) == 0)
        return rebuildVst3State (*outer);

    return *outer; // another format's own bytes (the in-process test instrument's)
}

void DremHostProcessor::getStateInformation (juce::MemoryBlock& dest)
{
    // Hosts may ask on a thread of their own: the fields and copy 0 are read on the message
    // thread, so they are consistent with each other.
    // A message thread that does not answer in time gets the last state written instead of
    // none, so the host's project keeps the setup.
    juce::MemoryBlock block;

    if (runOnMessageThread ([&] { writeState (block); }) && ! block.isEmpty())
    {
        const juce::ScopedLock sl (lastStateLock);
        lastState = block;
    }
    else
    {
        const juce::ScopedLock sl (lastStateLock);
        block = lastState;
    }

    dest = std::move (block);
}

void DremHostProcessor::writeState (juce::MemoryBlock& dest)
{
    juce::ValueTree tree ("DremHost");
    tree.setProperty ("makam", makamIndex, nullptr);
    tree.setProperty ("tonic", tonic, nullptr);
    tree.setProperty ("scl", sclText, nullptr);
    tree.setProperty ("sclName", sclName, nullptr);
    tree.setProperty ("voices", voices, nullptr);
    tree.setProperty ("bend", bendRange, nullptr);
    tree.setProperty ("mts", mtsMaster, nullptr);
    tree.setProperty ("lang", turkish ? "tr" : "en", nullptr);

    if (synthDescription.has_value())
    {
        if (auto xml = synthDescription->createXml())
            tree.setProperty ("synth", xml->toString(), nullptr);

        const auto b = chosenSynthSound();

        if (! b.isEmpty())
            tree.setProperty ("synthState", b.toBase64Encoding(), nullptr);
    }

    if (auto xml = tree.createXml())
        copyXmlToBinary (*xml, dest);
}

juce::MemoryBlock DremHostProcessor::chosenSynthSound()
{
    // Copy 0's once its set is installed, else the sound its pending (or failed) rebuild
    // was given: never another synth's sound.
    const auto installed = requestedGeneration != 0 && installedGeneration == requestedGeneration;
    return installed ? masterCopyState() : requestedState;
}

void DremHostProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    // The block is outside input: read without recursion and depth-bounded.
    auto xml = xmlFromBinaryBounded (data, sizeInBytes);

    // Only our own element: any other block (another plug-in's state) changes nothing.
    if (xml == nullptr || xml->getTagName() != "DremHost")
        return;

    const auto tree = treeOfAttributes (*xml);

    std::optional<juce::PluginDescription> synth;

    if (auto synthXml = parseXmlBounded (tree.getProperty ("synth").toString()))
    {
        // Exactly the tag JUCE writes: its reader also takes other letter cases, asserting.
        juce::PluginDescription d;
        if (synthXml->getTagName() == "PLUGIN" && d.loadFromXml (*synthXml))
            synth = d;
    }

    auto synthState = readSavedSynthState (tree.getProperty ("synthState").toString());

    if (juce::MessageManager::existsAndIsCurrentThread())
    {
        applyState (tree, synth, synthState);
        return;
    }

    juce::MessageManager::callAsync ([this, flag = alive, tree, synth, synthState]
    {
        if (*flag)
            runGuarded ([&] { applyState (tree, synth, synthState); });
    });
}

void DremHostProcessor::applyState (const juce::ValueTree& tree, std::optional<juce::PluginDescription> synth,
                                    const juce::MemoryBlock& synthState)
{
    refusal.reset();
    restoring = true;
    turkish = tree.getProperty ("lang").toString() == "tr";
    tonic = juce::jlimit (0, 11, (int) tree.getProperty ("tonic", 0));

    // What a later save writes is always what plays: a scale that does not parse is refused
    // as loadScl refuses its file, and the tuning source in force stays.
    const auto scl = tree.getProperty ("scl").toString();
    const auto name = tree.getProperty ("sclName").toString();

    if (scl.isNotEmpty() && ! parseSclText (scl).has_value())
    {
        refuseScl (name);
    }
    else
    {
        sclText = scl;
        sclName = name;
        const int lastMakam = (int) builtInMakams().size() - 1;
        makamIndex = sclText.isNotEmpty() ? -1 : juce::jlimit (0, lastMakam, (int) tree.getProperty ("makam", 0));
    }

    const int oldCopies = mtsMaster ? 1 : voices;
    voices = juce::jlimit (1, 16, (int) tree.getProperty ("voices", 8));

    bendRange = clampBendRange (tree.getProperty ("bend", 2.0));
    engine.bendRange.store (bendRange);

    switchMtsMaster ((bool) tree.getProperty ("mts", false));
    retune();

    // A state without a usable synth, or one naming a synth that is refused, leaves the
    // chosen synth and its playing copies as they are, so a save still names what plays.
    if (synth.has_value() && ! refusesSynth (*synth))
    {
        synthDescription = synth;
        rebuild (synthState);
    }
    else if (synthDescription.has_value() && (mtsMaster ? 1 : voices) != oldCopies)
    {
        rebuild (chosenSynthSound()); // as setVoices and setMtsMaster do
    }

    restoring = false;
    refusal.reset(); // a rebuild above has taken it to its closing status
    sendChangeMessage();
}
