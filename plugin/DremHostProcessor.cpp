#include "DremHostProcessor.h"

#include "DremHostEditor.h"
#include "OnMessageThread.h"
#include "ProductInfo.h"
#include "SafeXml.h"
#include "Scala.h"
#include "SclFile.h"
#include "SynthWindow.h"
#include "platform/KnownFolders.h"
#include "platform/Vst3Module.h"

#include <cmath>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace
{
juce::String utf8 (const char* text) { return juce::String::fromUTF8 (text); }

juce::uint32 fourCharCode (const char* c)
{
    return (juce::uint32) (juce::uint8) c[0] << 24 | (juce::uint32) (juce::uint8) c[1] << 16
         | (juce::uint32) (juce::uint8) c[2] << 8 | (juce::uint32) (juce::uint8) c[3];
}

/** JUCE's hash of a range, as its VST3 hosting makes uniqueId and deprecatedUid. */
template <typename Range>
int hashOf (const Range& range)
{
    juce::uint32 value = 0;
    for (const auto& item : range)
        value = value * 31 + (juce::uint32) item;
    return (int) value;
}

/** The two ids JUCE's VST3 hosting gives this plug-in's component class: uniqueId hashes
    the class id's four words, deprecatedUid its 16 bytes in this platform's layout.
*/
std::pair<int, int> thisPlugInIds()
{
    const juce::uint32 words[4] = { 0xABCDEF01, 0x9182FAEB, fourCharCode (BRISQUALEN_MANUFACTURER_CODE),
                                    fourCharCode (BRISQUALEN_PLUGIN_CODE) };
    char bytes[16];
    platform::vst3ClassIdBytes (words, bytes);

    return { hashOf (words), hashOf (bytes) };
}

/** This plug-in's own bundle (or, on Windows, the module inside it, which has the same name),
    by its name or as the bundle that holds the running module. */
bool isThisPlugInsFile (const juce::String& fileOrIdentifier)
{
    // <name>.vst3/Contents/<architecture>/<module>; in tests the module is the test program.
    static const auto ownBundle = []
    {
        const auto module = juce::File::getSpecialLocation (juce::File::currentExecutableFile);
        const auto bundle = module.getParentDirectory().getParentDirectory().getParentDirectory();
        return bundle.hasFileExtension (".vst3") ? bundle : juce::File();
    }();

    const auto f = juce::File::createFileWithoutCheckingPath (fileOrIdentifier);
    return f.getFileName().equalsIgnoreCase (juce::String (hostProductName) + ".vst3")
        || (ownBundle != juce::File() && (f == ownBundle || f.isAChildOf (ownBundle)));
}

/** VST3 as JUCE hosts it, except that this plug-in's own bundle is no plug-in file to it. A
    scan then never opens the bundle: were it opened and its class dropped, JUCE would report
    the file as one that failed to load. A bundle dropped on the list is skipped the same way.
*/
struct Vst3SkippingThisPlugIn : juce::VST3PluginFormat
{
    bool fileMightContainThisPluginType (const juce::String& fileOrIdentifier) override
    {
        return ! isThisPlugInsFile (fileOrIdentifier) && juce::VST3PluginFormat::fileMightContainThisPluginType (fileOrIdentifier);
    }
};

/** Scans as the format does, but never lists this plug-in (a renamed copy of its bundle). */
struct ScannerSkippingThisPlugIn : juce::KnownPluginList::CustomScanner
{
    bool findPluginTypesFor (juce::AudioPluginFormat& format, juce::OwnedArray<juce::PluginDescription>& result,
                             const juce::String& fileOrIdentifier) override
    {
        if (format.getName() == juce::VST3PluginFormat::getFormatName()
            && ! platform::vst3ModuleIsLoadable (fileOrIdentifier.toStdString()))
            return true; // nothing to list, and nothing handed to the loader

        format.findAllTypesForFile (result, fileOrIdentifier);

        for (int i = result.size(); --i >= 0;)
            if (describesThisPlugIn (*result[i]))
                result.remove (i);

        return true;
    }
};
}

const char* const unloadablePluginText = "Unable to load VST-3 plug-in file";

bool loaderMayOpen (const juce::PluginDescription& d)
{
    return d.pluginFormatName != juce::VST3PluginFormat::getFormatName()
        || platform::vst3ModuleIsLoadable (d.fileOrIdentifier.toStdString());
}

bool describesThisPlugIn (const juce::PluginDescription& d)
{
    static const auto ids = thisPlugInIds();
    return d.uniqueId == ids.first || d.deprecatedUid == ids.second;
}

void restoreKnownPlugins (juce::KnownPluginList& list, const juce::XmlElement& xml)
{
    list.clear();
    list.clearBlacklistedFiles();

    if (! xml.hasTagName ("KNOWNPLUGINS"))
        return;

    // What JUCE's isDuplicateOf compares, as one key.
    const auto keyOf = [] (const juce::PluginDescription& d)
    {
        return (d.fileOrIdentifier + "\n" + juce::String (d.deprecatedUid) + "\n" + juce::String (d.uniqueId)).toStdString();
    };

    std::vector<juce::PluginDescription> types;
    std::unordered_map<std::string, size_t> typeIndex;
    std::vector<const juce::XmlElement*> blacklisted;
    std::unordered_set<std::string> blacklistedIds;

    for (auto* e : xml.getChildIterator())
    {
        if (e->hasTagName ("BLACKLISTED"))
        {
            if ((int) blacklisted.size() < blacklistedFilesLimit
                && blacklistedIds.insert (e->getStringAttribute ("id").toStdString()).second)
                blacklisted.push_back (e);
            continue;
        }

        juce::PluginDescription d;

        if (! d.loadFromXml (*e) || describesThisPlugIn (d))
            continue;

        auto key = keyOf (d);

        if (auto found = typeIndex.find (key); found != typeIndex.end())
            types[found->second] = d;
        else if ((int) types.size() < knownPluginTypesLimit)
        {
            typeIndex.emplace (std::move (key), types.size());
            types.push_back (d);
        }
    }

    // The blacklist through JUCE's own reader (one append each), then the types, which are
    // all distinct now, in the order JUCE's reader gives them.
    juce::XmlElement blacklist ("KNOWNPLUGINS");
    for (auto it = blacklisted.rbegin(); it != blacklisted.rend(); ++it)
        blacklist.prependChildElement (new juce::XmlElement (**it));
    list.recreateFromXml (blacklist);

    for (const auto& d : types)
        list.addType (d);
}

void blacklistCrashedPlugins (juce::KnownPluginList& list, const juce::StringArray& lines)
{
    const auto current = list.getBlacklistedFiles();
    std::unordered_set<std::string> known;
    for (const auto& b : current)
        known.insert (b.toStdString());

    for (const auto& line : lines)
    {
        if ((int) known.size() >= blacklistedFilesLimit)
            return;

        if (line.isNotEmpty() && known.insert (line.toStdString()).second)
            list.addToBlacklist (line);
    }
}

double clampBendRange (double x)
{
    if (std::isnan (x))
        return 2.0; // no range at all: the usual default rather than a NaN in every bend
    return x < 0.01 ? 0.01 : (x > 96.0 ? 96.0 : x);
}

//==============================================================================
DremHostProcessor::DremHostProcessor()
    : juce::AudioProcessor (BusesProperties().withOutput ("Output", juce::AudioChannelSet::stereo(), true))
{
    formatManager.addFormat (new Vst3SkippingThisPlugIn());

    // A damaged, hostile or unreadable list counts as none, and its file stays as it is
    // until the list changes.
    // A list written before this plug-in was left out of scans may still name it; it is
    // left out here.
    if (auto xml = readXmlFileBounded (dataFolder().getChildFile ("plugins.xml"), pluginListLimit))
        restoreKnownPlugins (knownPluginList, *xml);

    knownPluginList.setCustomScanner (std::make_unique<ScannerSkippingThisPlugIn>());

    mts = std::make_unique<MtsEsp>();
    mtsClient = mts->registerClient();

    retune();

    // A VST3 host may construct the plug-in on a thread of its own; a message thread that
    // does not answer leaves it to this one.
    const auto start = [this]
    {
        knownPluginList.addChangeListener (this);
        startTimerHz (4);
    };

    if (! runOnMessageThread (start))
        start();
}

DremHostProcessor::~DremHostProcessor()
{
    *alive = false;
    stopTimer();

    const auto tearDown = [this]
    {
        // A change message still pending would otherwise be cancelled from the host's thread.
        removeAllChangeListeners();
        dispatchPendingMessages();
        knownPluginList.removeChangeListener (this);
        synthWindow.reset(); // with copy 0's editor, before any copy
        engine.clear();

        if (mtsMaster)
            mts->deregisterMaster();

        mtsClient.reset();
    };

    // Never left undone: a message thread that does not answer leaves it to this one.
    if (! runOnMessageThread (tearDown))
        runGuarded (tearDown);
}

//==============================================================================
const juce::String DremHostProcessor::getName() const { return hostProductName; }

// Single program with a name: a VST3 validator rejects an unnamed one.
const juce::String DremHostProcessor::getProgramName (int) { return "Default"; }

void DremHostProcessor::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    // The copies are prepared on the message thread, however the host calls this.
    const auto prepare = [&]
    {
        engine.prepare (sampleRate, samplesPerBlock);

        if (auto* s = engine.newestSet())
            setLatencySamples (s->maxLatency);
    };

    if (! runOnMessageThread (prepare))
        runGuarded (prepare);
}

void DremHostProcessor::releaseResources()
{
    const auto release = [this] { engine.release(); };

    if (! runOnMessageThread (release))
        runGuarded (release);
}

void DremHostProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    const juce::ScopedNoDenormals noDenormals;

    if (followingMaster.load())
        for (const auto meta : midi)
            if (meta.numBytes == 3 && (meta.data[0] & 0xf0) == 0x90 && meta.data[2] > 0)
            {
                const int note = meta.data[1] & 0x7f;
                // Within the offsets this plug-in and the program ever play or publish.
                engine.noteCents[(size_t) note].store (clampOffset (mtsClient->retuningInSemitones (note) * 100.0));
            }

    engine.process (buffer, midi);
}

juce::AudioProcessorEditor* DremHostProcessor::createEditor() { return new DremHostEditor (*this); }
bool DremHostProcessor::hasEditor() const { return true; }

bool DremHostProcessor::isBusesLayoutSupported (const BusesLayout& layout) const
{
    return layout.getMainOutputChannelSet() == juce::AudioChannelSet::stereo()
        && layout.getMainInputChannelSet().isDisabled();
}

//==============================================================================
juce::File DremHostProcessor::dataFolder()
{
    // Without a home (no HOME, no account entry) the list lives in the temporary folder.
    const auto appData = platform::userAppDataFolder();
    const auto base = appData.empty() ? juce::File::getSpecialLocation (juce::File::tempDirectory)
                                      : juce::File (juce::String::fromUTF8 (appData.c_str()));
    auto f = base.getChildFile (hostProductName);
    f.createDirectory();
    return f;
}

void DremHostProcessor::changeListenerCallback (juce::ChangeBroadcaster*)
{
    if (auto xml = knownPluginList.createXml())
        xml->writeTo (dataFolder().getChildFile ("plugins.xml"));
}

void DremHostProcessor::timerCallback()
{
    engine.collectRetiredSets();

    const bool f = ! mtsMaster && mtsClient != nullptr && mtsClient->hasMaster();

    if (f == followingMaster.load())
        return;

    followingMaster.store (f);

    if (f)
        sendChangeMessage();
    else
        retune();
}

void DremHostProcessor::setStatus (const juce::String& english, const juce::String& turkishText)
{
    status = turkish ? turkishText : english;
    sendChangeMessage();
}

void DremHostProcessor::refuse (const StatusText& reason)
{
    // A restore may refuse more than once, and must not hide the first.
    if (restoring && refusal.has_value() && (status == refusal->english || status == refusal->turkish))
    {
        const auto separator = utf8 ("  ·  ");
        refusal = StatusText { refusal->english + separator + reason.english, refusal->turkish + separator + reason.turkish };
    }
    else
    {
        refusal = reason;
    }

    setStatus (refusal->english, refusal->turkish);
}

//==============================================================================
bool DremHostProcessor::refusesSynth (const juce::PluginDescription& d)
{
    if (describesThisPlugIn (d))
    {
        refuse ({ getName() + " cannot host itself", getName() + utf8 (" kendi içinde çalıştırılamaz") });
        return true;
    }

    if (! d.isInstrument)
    {
        refuse ({ d.name + " is not an instrument", d.name + utf8 (" bir enstrüman değil") });
        return true;
    }

    // Refused before anything: handed to the loader, it would block the message thread.
    if (! loaderMayOpen (d))
    {
        const juce::String error (unloadablePluginText);
        setStatus ("Could not load: " + error, utf8 ("Yüklenemedi: ") + error);
        return true;
    }

    return false;
}

void DremHostProcessor::loadSynth (const juce::PluginDescription& d)
{
    if (refusesSynth (d))
    {
        refusal.reset(); // no rebuild follows: the refusal is the last word
        return;
    }

    synthDescription = d;
    rebuild ({});
}

void DremHostProcessor::setVoices (int n)
{
    voices = juce::jlimit (1, 16, n);

    if (synthDescription.has_value() && ! mtsMaster)
        rebuild (masterCopyState());
    else
        sendChangeMessage();
}

void DremHostProcessor::setBendRange (double x)
{
    const double v = clampBendRange (x);
    bendRange = v;
    engine.bendRange.store (v);
    sendChangeMessage();
}

void DremHostProcessor::setMakam (int i)
{
    makamIndex = i < 0 ? 0 : juce::jmin (i, (int) builtInMakams().size() - 1);
    sclName.clear();
    sclText.clear();
    retune();
}

void DremHostProcessor::setTonic (int t)
{
    tonic = juce::jlimit (0, 11, t);
    retune();
}

bool DremHostProcessor::loadScl (const juce::File& f)
{
    auto read = readSclFile (f);

    if (read.status != SclFileRead::Status::ok)
    {
        refuseScl (f.getFileName());
        refusal.reset();
        return false;
    }

    sclText = read.text;
    sclName = f.getFileNameWithoutExtension();
    makamIndex = -1;
    retune();
    return true;
}

void DremHostProcessor::refuseScl (const juce::String& shownName)
{
    refuse ({ "Could not read .scl: " + shownName, utf8 (".scl okunamadı: ") + shownName });
}

void DremHostProcessor::setMtsMaster (bool on)
{
    if (! switchMtsMaster (on))
        refusal.reset(); // no rebuild follows: the refusal is the last word
    else if (synthDescription.has_value())
        rebuild (masterCopyState());

    sendChangeMessage();
}

bool DremHostProcessor::switchMtsMaster (bool on)
{
    if (on == mtsMaster)
        return true;

    if (on)
    {
        // A library file that is not MTS-ESP, or does not load, counts as not installed.
        if (! isMtsEspInstalled() || ! mts->isLoaded())
        {
            refuse ({ "MTS-ESP is not installed", utf8 ("MTS-ESP kurulu değil") });
            return false;
        }

        if (! mts->canRegisterMaster())
        {
            refuse ({ "Another MTS-ESP master is running", utf8 ("Başka bir MTS-ESP master çalışıyor") });
            return false;
        }

        mts->registerMaster();
    }
    else
    {
        mts->deregisterMaster();
    }

    mtsMaster = on;
    engine.perVoiceMode.store (! on);
    retune();
    return true;
}

void DremHostProcessor::retune()
{
    if (makamIndex < 0)
    {
        if (auto scale = parseSclText (sclText))
            rootScale (keyOffsets, *scale, 60 + tonic);
    }
    else
    {
        makeKeyOffsets (keyOffsets, builtInMakams()[(size_t) makamIndex].cents, tonic);
    }

    engine.setTuningTable (keyOffsets);

    if (mtsMaster)
    {
        mts->setNoteTunings (mtsFrequencies (keyOffsets));
        mts->setScaleName (makamIndex < 0 ? sclName.toStdString()
                                          : std::string (builtInMakams()[(size_t) makamIndex].name));
    }

    sendChangeMessage();
}
