// The plug-in's saved state: JUCE's XML framing around one DremHost element.
#include "DremHostProcessor.h"
#include "OnMessageThread.h"
#include "SafeXml.h"
#include "SclFile.h"

#include <cstring>

namespace
{
/** JUCE's base-64 form ("<byte count>.<text>"), decoded only when the count is a plain
    decimal that the text can actually hold: a saved state is outside input.
*/
juce::MemoryBlock decodeSynthState (const juce::String& text)
{
    juce::MemoryBlock block;
    const int dot = text.indexOfChar ('.');

    if (dot <= 0 || dot > 10)
        return block;

    const auto count = text.substring (0, dot);

    if (! count.containsOnly ("0123456789"))
        return block;

    const auto bytes = (juce::uint64) count.getLargeIntValue();
    const auto available = (juce::uint64) (text.length() - dot - 1) * 6 / 8;

    if (bytes == 0 || bytes > available)
        return block;

    if (! block.fromBase64Encoding (text))
        block.reset();

    // A copy's state in JUCE's XML framing (every VST3 synth's, as JUCE hosts it) is read by
    // JUCE with juce::parseXML, which recurses once per element level: one that does not
    // parse within bounds counts as none.
    const char magic[] = { 'V', 'C', '2', '!' };
    if (block.getSize() >= 4 && std::memcmp (block.getData(), magic, 4) == 0
        && xmlFromBinaryBounded (block.getData(), (int) block.getSize()) == nullptr)
        block.reset();

    return block;
}
}

void DremHostProcessor::getStateInformation (juce::MemoryBlock& dest)
{
    // Hosts may ask on a thread of their own: the fields and copy 0 are read on the message
    // thread, so they are consistent with each other.
    runOnMessageThread ([&] { writeState (dest); });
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

    if (xml == nullptr)
        return;

    auto tree = juce::ValueTree::fromXml (*xml);

    if (! tree.isValid())
        return;

    std::optional<juce::PluginDescription> synth;

    if (auto synthXml = parseXmlBounded (tree.getProperty ("synth").toString()))
    {
        // Exactly the tag JUCE writes: its reader also takes other letter cases, asserting.
        juce::PluginDescription d;
        if (synthXml->getTagName() == "PLUGIN" && d.loadFromXml (*synthXml))
            synth = d;
    }

    auto synthState = decodeSynthState (tree.getProperty ("synthState").toString());

    if (juce::MessageManager::existsAndIsCurrentThread())
    {
        applyState (tree, synth, synthState);
        return;
    }

    juce::MessageManager::callAsync ([this, flag = alive, tree, synth, synthState]
    {
        if (*flag)
            applyState (tree, synth, synthState);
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
