#pragma once

// The copy engine of Brisqualen Host: sets of hosted synth copies, one note per copy with
// its own pitch bend on channel 1, summed into the host's output.
//
//     SynthCopyEngine engine;
//     engine.prepare (48000.0, 512);            // message thread (or host thread, see below)
//     engine.installCopies (std::move (copies)); // published to the audio thread lock-free
//     engine.setTuningTable (offsets);
//     engine.process (buffer, midi);            // audio thread
//     engine.collectRetiredSets();              // message thread, from a timer
//
// Usable on its own: nothing here needs a message loop.

#include "Makams.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <memory>
#include <vector>

/** The voice record of one copy. A slot is free when it is neither held nor sustained;
    inputNote and key keep their last values after release.
*/
struct VoiceSlot
{
    int inputNote = -1;      // incoming note number, -1 = never used
    int key = 0;             // note number sent to the copy
    bool held = false;
    bool sustained = false;
    juce::uint64 age = 0;
    int bendOffset = 0;      // -8192..8191, added to the incoming wheel
};

/** One generation of copies with their MIDI buffers, scratch buffer and voices.
    Built and deleted on the message thread only; once published, its voices, MIDI buffers
    and scratch belong to the audio thread.
*/
struct CopySet
{
    static constexpr int maxCopies = 16;

    /** Takes over 1..16 instances (any beyond 16 are dropped); reserves the MIDI buffers. */
    explicit CopySet (std::vector<std::unique_ptr<juce::AudioPluginInstance>> instances);

    std::vector<std::unique_ptr<juce::AudioPluginInstance>> copies;
    std::vector<juce::MidiBuffer> midiBuffers;
    juce::AudioBuffer<float> scratch;
    std::array<VoiceSlot, maxCopies> slots {};
    int numCopies = 0;
    juce::uint64 ageCounter = 0;
    int wheel = 8192;
    bool sustainPedal = false;
    int maxLatency = 0;
    bool routedPerVoice = true; // how the notes now sounding were routed; audio thread

    JUCE_DECLARE_NON_COPYABLE (CopySet)
};

/** Owns the copy sets and routes, renders and mixes them.

    Threads: process runs on the audio thread and takes no lock, waits for nothing and
    allocates nothing of its own. Every other operation belongs to the message thread: the
    copies are called there, and sets are deleted only there.
*/
class SynthCopyEngine
{
public:
    SynthCopyEngine();
    ~SynthCopyEngine();

    //==============================================================================
    // Message thread.

    /** Stores the rate and block size, keeps only the newest set, publishes it directly and
        prepares its copies. The host calls this while no block is processed.
    */
    void prepare (double sampleRate, int blockSize);

    /** Keeps only the newest set, publishes it directly and releases its copies' resources. */
    void release();

    /** Builds a set around the instances (an empty list does nothing), prepares it when the
        engine is prepared, appends it and publishes it to the audio thread.
    */
    void installCopies (std::vector<std::unique_ptr<juce::AudioPluginInstance>> instances);

    /** Deletes every set; the audio thread must not be processing. */
    void clear();

    /** Deletes every set but the newest once the audio thread has taken the newest. */
    void collectRetiredSets();

    /** The newest installed set or null. Use it at once; sets are deleted on this thread. */
    CopySet* newestSet() const;

    /** Number of sets still held (newest included). */
    int numSets() const;

    double getSampleRate() const;
    int getBlockSize() const;

    /** The tuning applied to later note-ons, cents per incoming note. No lock; any thread. */
    void setTuningTable (const KeyOffsets& table);

    //==============================================================================
    // Audio thread.

    /** Routes the block's MIDI to the copies, renders them and sums them into buffer
        (cleared first). The incoming MIDI is consumed: the plug-in outputs none. A block
        longer than the prepared size is rendered in pieces of at most that size, so no copy
        gets more than it was prepared for. When the routing mode has changed since the
        set's notes began, they are ended first: no copy keeps a note its note-off cannot
        reach.
    */
    void process (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi);

    //==============================================================================
    /** Guards the set list and the prepared values; re-entrant. Never taken by process. */
    juce::CriticalSection lock;

    std::atomic<double> bendRange { 2.0 };   // semitones, read at note-on
    std::atomic<bool> perVoiceMode { true }; // false in MTS-ESP master mode
    std::array<std::atomic<double>, 128> noteCents;

private:
    void prepareSet (CopySet&);
    void keepOnlyNewestAndPublish();

    void routeEvent (CopySet&, const juce::MidiMessageMetadata&, int pos, bool perVoice);
    void renderCopies (CopySet&, juce::AudioBuffer<float>& buffer, int start, int length);
    static void endSoundingNotes (CopySet&);
    void routeShortMessage (CopySet&, const juce::MidiMessage&, int pos);
    void releaseVoice (CopySet&, int note, int pos, bool force);
    static int findVoiceForNote (const CopySet&, int note);
    static int pickVoice (const CopySet&);

    std::vector<std::unique_ptr<CopySet>> sets;
    std::atomic<CopySet*> pendingSet { nullptr };
    std::atomic<CopySet*> inUseSet { nullptr };
    CopySet* currentSet = nullptr;
    double sampleRate = 44100.0;
    int blockSize = 512;
    bool prepared = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SynthCopyEngine)
};
