#pragma once

// The audio processor of Brisqualen Host: hosts one chosen VST3 instrument in 1..16 copies,
// one per sounding note with its own pitch bend, and owns the tuning (a makam on a tonic,
// a Scala scale, or the tuning of an MTS-ESP master it follows or replaces).
//
//     DremHostProcessor p;                  // Rast on C, 8 voices, bend range 2
//     p.setMakam (3); p.setTonic (2);
//     p.loadSynth (description);            // copies are created asynchronously
//     p.processBlock (audio, midi);         // audio thread, lock-free
//
// Threads: every operation runs on the message thread except processBlock (audio thread)
// and prepareToPlay, releaseResources, getStateInformation, setStateInformation and the
// destructor, which a host may call on a thread of its own; those do their work on the
// message thread (waiting for it) or post it there.

#include "Makams.h"
#include "MtsEsp.h"
#include "SynthCopyEngine.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <memory>
#include <optional>

class SynthWindow;

/** A bend range clamped to 0.01..96 semitones; NaN gives the default 2. */
double clampBendRange (double semitones);

/** The sound in a saved state's "synthState" text, as the copies are to receive it: a
    VST3 copy's block is rebuilt from its bounded parse with every count checked, another
    format's block is decoded as it stands. Empty when it does not read. Any thread.
*/
juce::MemoryBlock readSavedSynthState (const juce::String& base64Text);

/** False when d is a VST3 plug-in whose library is no regular file (a FIFO would block the
    loader on the message thread, a device would stall it); true for anything else.
*/
bool loaderMayOpen (const juce::PluginDescription& d);

/** The loader's own error text, for a plug-in that loaderMayOpen refuses. */
extern const char* const unloadablePluginText;

/** True when d is this plug-in's own VST3 class, whatever name or file it carries. It is
    never listed, loaded or restored as the synth: every copy would host copies of itself.
*/
bool describesThisPlugIn (const juce::PluginDescription& d);

/** The most plug-in types and blacklisted files the known-plugin list takes from outside:
    a large VST3 collection lists a few thousand types, and a scan blacklists only the files
    it crashed in. More come only from a damaged or hostile "plugins.xml" or crash marker.
    JUCE's list adds one entry in time linear in its size, so these bounds also bound the
    time to build it.
*/
constexpr int knownPluginTypesLimit = 4096;
constexpr int blacklistedFilesLimit = 1024;

/** Fills list from a "plugins.xml" document in one pass: the first knownPluginTypesLimit
    distinct types (a later duplicate replaces the earlier one, as JUCE does), never this
    plug-in, and the first blacklistedFilesLimit distinct blacklisted files.
*/
void restoreKnownPlugins (juce::KnownPluginList& list, const juce::XmlElement& xml);

/** Adds the non-empty lines of a scan's crash marker to the blacklist, each once, while it
    holds fewer than blacklistedFilesLimit files.
*/
void blacklistCrashedPlugins (juce::KnownPluginList& list, const juce::StringArray& lines);

class DremHostProcessor : public juce::AudioProcessor,
                          public juce::ChangeBroadcaster,
                          public juce::ChangeListener,
                          public juce::Timer
{
public:
    DremHostProcessor();
    ~DremHostProcessor() override;

    //==============================================================================
    const juce::String getName() const override;
    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    using juce::AudioProcessor::processBlock;
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return true; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override;
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock&) override;
    void setStateInformation (const void* data, int sizeInBytes) override;
    bool isBusesLayoutSupported (const BusesLayout&) const override;

    /** Writes the known-plugin list to "plugins.xml" when it changes. */
    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    /** 4 Hz: collects retired copy sets and follows a master appearing or going away. */
    void timerCallback() override;

    //==============================================================================
    // Message thread.

    /** "Brisqualen Host" in the user's application-data folder, created when missing. */
    static juce::File dataFolder();

    /** Chooses a synth and rebuilds its copies with their default sound; refuses an effect. */
    void loadSynth (const juce::PluginDescription&);
    /** 1..16 copies outside master mode; rebuilds them with copy 0's sound. */
    void setVoices (int n);
    /** The hosted synth's bend range in semitones, 0.01..96; counts from the next note-on. */
    void setBendRange (double semitones);
    void setMakam (int index);
    void setTonic (int pitchClass);
    /** Reads a .scl file of at most 1 MiB; false (and a status text) when it is no scale. */
    bool loadScl (const juce::File&);
    /** Switches MTS-ESP master mode and rebuilds the copies (one copy in master mode). */
    void setMtsMaster (bool on);
    /** The switch itself, without a rebuild; false when refused. */
    bool switchMtsMaster (bool on);
    /** Recomputes keyOffsets from the tuning source and hands them to the engine (and to
        MTS-ESP in master mode).
    */
    void retune();

    //==============================================================================
    // Copy set lifecycle, message thread.

    /** Starts creating a new set of copies, each to receive state (empty = default sound). */
    void rebuild (const juce::MemoryBlock& state);
    /** Copy 0's current state; empty without copies. */
    juce::MemoryBlock masterCopyState();
    /** Gives copy 0's state to every other copy. */
    void syncCopies();
    /** Shows copy 0's editor in the synth window. */
    void openSynthEditor();
    /** Deletes the synth window, copying copy 0's sound to the others when sync is true. */
    void closeSynthEditor (bool sync);

    //==============================================================================
    /** Measures the chosen synth's real bend range with a test note on a separate instance
        of it (copy 0's sound) and stores it; reports in status. Blocks the message thread
        for the measurement (about 4.5 s of audio rendered offline). Without a synth nothing.
    */
    void autoCalibrate();

    /** Restores a parsed state; message thread. */
    void applyState (const juce::ValueTree& tree, std::optional<juce::PluginDescription> synth,
                     const juce::MemoryBlock& synthState);

    //==============================================================================
    juce::AudioPluginFormatManager formatManager;
    juce::KnownPluginList knownPluginList;
    bool turkish = false;
    KeyOffsets keyOffsets {};
    int makamIndex = 0;
    int tonic = 0;
    juce::String sclName;
    juce::String sclText;
    juce::String status;
    SynthCopyEngine engine;
    std::optional<juce::PluginDescription> synthDescription;
    int voices = 8;
    int generation = 0;
    double bendRange = 2.0;
    bool mtsMaster = false;
    std::unique_ptr<MtsEsp> mts;
    std::unique_ptr<MtsEspClient> mtsClient;
    std::atomic<bool> followingMaster { false };
    std::unique_ptr<SynthWindow> synthWindow;
    std::shared_ptr<bool> alive = std::make_shared<bool> (true);

    /** The largest "plugins.xml" read; a list of thousands of plug-ins holds a few MiB. */
    static constexpr std::size_t pluginListLimit = 16 << 20;

private:
    using Batch = std::vector<std::unique_ptr<juce::AudioPluginInstance>>;

    struct StatusText
    {
        juce::String english, turkish;
    };

    void writeState (juce::MemoryBlock&);
    void setStatus (const juce::String& english, const juce::String& turkishText);
    /** A rebuild's closing status, followed by the refusal it carries, if any. */
    void setClosingStatus (const juce::String& english, const juce::String& turkishText);
    /** Shows why something was refused; in a restore, after the refusals before it. */
    void refuse (const StatusText& reason);
    /** The status of a scale that does not read, shown under shownName. */
    void refuseScl (const juce::String& shownName);
    /** Reports why d cannot be the synth (an effect, or this plug-in), else false. */
    bool refusesSynth (const juce::PluginDescription& d);
    void onCopyCreated (std::unique_ptr<juce::AudioPluginInstance>, const juce::String& error,
                        int gen, int n, const std::shared_ptr<Batch>&, const std::shared_ptr<juce::MemoryBlock>&);
    void adoptCopies (Batch, const juce::MemoryBlock& state, int gen);
    juce::String synthName() const;
    /** The sound saved with the chosen synth. */
    juce::MemoryBlock chosenSynthSound();

    // The newest rebuild's generation and state, and the generation of the installed set:
    // while they differ (loading) a saved state carries the requested sound, so a
    // description is never saved with another synth's sound. A rebuild that fails while a
    // set plays gives the choice back to that set's synth and sound.
    int requestedGeneration = 0;
    int installedGeneration = 0;
    juce::MemoryBlock requestedState;
    std::optional<juce::PluginDescription> installedDescription;

    // What the operation in progress refused (a restore joins all it refused), while that is
    // the status. A rebuild started then carries it to its closing status, so the user still
    // sees why once the copies are in.
    std::optional<StatusText> refusal;

    // The last state getStateInformation wrote, for a host asking while the message thread
    // does not answer.
    juce::CriticalSection lastStateLock;
    juce::MemoryBlock lastState;
    std::optional<StatusText> refusalToRepeat;
    bool restoring = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DremHostProcessor)
};
