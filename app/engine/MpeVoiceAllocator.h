#pragma once

// MPE lower zone voices: channel 1 (zero-based 0) manages, member channels carry one note
// each with its own pitch bend, so every key sounds exactly at its tuned pitch.
//
//     MpeVoiceAllocator mpe (2.0, 1, 15);
//     mpe.sendZoneSetup (send);
//     mpe.noteOn (60, 100, offsets, send);   // bend and note-on on the first free channel
//     mpe.releaseKey (60, send);
//
// Not thread-safe: the engine calls everything here under its stateLock. No framework.

#include "Makams.h"

#include <cstdint>
#include <functional>
#include <vector>

/** Where the allocator's bytes go: one complete MIDI message per call. */
using MidiSend = std::function<void (const uint8_t* bytes, int size)>;

/** One member channel's voice. */
struct MpeVoice
{
    bool active = false;
    int inputKey = -1;      // the key that was played; -1 = none yet
    int outputNote = 0;     // the note number sent on the channel
    uint64_t stamp = 0;     // allocator counter at the last allocation or release
};

/** The table of member channels and the rules that pick, bend and free them. */
class MpeVoiceAllocator
{
public:
    /** Channels are zero-based; 16 entries are built, only first..last ever hold a voice. */
    MpeVoiceAllocator (double bendRangeSemitones, int firstMemberChannel, int lastMemberChannel);

    /** Note-off for every active voice that holds the key; each is freed. */
    void releaseKey (int key, const MidiSend& send);

    /** Ends the key's earlier note, then picks a channel (stealing the oldest note when all
        are busy) and sends bend and note-on. Velocity 0 only releases. A target outside
        0..127 sounds nothing.
    */
    void noteOn (int key, int velocity, const KeyOffsets& offsets, const MidiSend& send);

    /** The MPE Configuration Message for the lower zone and every member's bend range. */
    void sendZoneSetup (const MidiSend& send) const;

    /** Note-off for channel c's voice, which is freed. The voice must be active. */
    void releaseVoice (int c, const MidiSend& send);

    /** The 14-bit bend that moves note to target (both in semitones). */
    int bendFor (double target, int note) const;

    double bendRange;
    int firstChannel;
    int lastChannel;
    std::vector<MpeVoice> voiceSlots;
    uint64_t stampCounter = 0;
};
