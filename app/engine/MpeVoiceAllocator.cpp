/*
 * Gives each sounding key a MIDI channel of its own, so that channel's pitch bend can tune it
 * alone. noteOn ends the key's old voice, takes a free channel or steals one, then sends bend and
 * note. Voices live in voiceSlots, indexed by channel, and stampCounter orders them by last use.
 * sendZoneSetup must reach the receiver first, or the bends are read with another range.
 */
#include "MpeVoiceAllocator.h"

#include <algorithm>
#include <cmath>

namespace
{
void send3 (const MidiSend& send, int status, int data1, int data2)
{
    const uint8_t m[3] { (uint8_t) status, (uint8_t) data1, (uint8_t) data2 };
    send (m, 3);
}
} // namespace

MpeVoiceAllocator::MpeVoiceAllocator (double range, int first, int last)
    : bendRange (range), firstChannel (first), lastChannel (last), voiceSlots (16)
{
}

void MpeVoiceAllocator::releaseVoice (int c, const MidiSend& send)
{
    auto& v = voiceSlots[(size_t) c];
    send3 (send, (uint8_t) (0x80 | c), (uint8_t) v.outputNote, 0);
    v.active = false;
    // Stamping the release sends this channel to the back of the queue, giving its note's tail
    // time to fade before reuse.
    v.stamp = ++stampCounter;
}

void MpeVoiceAllocator::releaseKey (int key, const MidiSend& send)
{
    for (int c = firstChannel; c <= lastChannel; ++c)
    {
        const auto& v = voiceSlots[(size_t) c];
        if (v.active && v.inputKey == key)
            releaseVoice (c, send);
    }
}

int MpeVoiceAllocator::bendFor (double target, int note) const
{
    // With a range of 2, target 60.5 on note 60 gives 0.5 / 2 * 8192 + 8192 = 10240. A full bend
    // up would give 16384, one above the 14-bit limit, hence the clamp.
    const auto bend = (int) std::round ((target - note) / bendRange * 8192.0) + 8192;
    return std::clamp (bend, 0, 16383);
}

void MpeVoiceAllocator::noteOn (int key, int velocity, const KeyOffsets& offsets, const MidiSend& send)
{
    releaseKey (key, send);
    if (velocity == 0)
        return;

    // Offsets are in cents: key 64 with -60 gives 63.4, so note 63 is sent and bent up by 0.4.
    const double target = key + offsets[(size_t) (key & 127)] / 100.0;
    const double rounded = std::round (target);
    // Written as a negation so that NaN, which fails both comparisons, is refused too.
    if (! (rounded >= 0.0 && rounded <= 127.0))
        return;
    const int note = (int) rounded;

    // Free channels by oldest stamp first; the strict less-than keeps the lowest channel on ties.
    int chosen = -1;
    for (int c = firstChannel; c <= lastChannel; ++c)
    {
        const auto& v = voiceSlots[(size_t) c];
        if (! v.active && (chosen < 0 || v.stamp < voiceSlots[(size_t) chosen].stamp))
            chosen = c;
    }

    if (chosen < 0)
    {
        chosen = firstChannel;
        for (int c = firstChannel + 1; c <= lastChannel; ++c)
            if (voiceSlots[(size_t) c].stamp < voiceSlots[(size_t) chosen].stamp)
                chosen = c;
        // All channels are busy here, so the smallest stamp belongs to the oldest note, which gets
        // its note-off before the channel is reused.
        releaseKey (voiceSlots[(size_t) chosen].inputKey, send);
    }

    auto& v = voiceSlots[(size_t) chosen];
    v.active = true;
    v.inputKey = key;
    v.outputNote = note;
    v.stamp = ++stampCounter;

    const int bend = bendFor (target, note);
    // The bend goes first, low 7 bits then high, so the note starts in tune instead of sliding
    // there.
    send3 (send, (uint8_t) (0xE0 | chosen), (uint8_t) (bend & 0x7F), (uint8_t) (bend >> 7));
    send3 (send, (uint8_t) (0x90 | chosen), (uint8_t) note, (uint8_t) velocity);
}

void MpeVoiceAllocator::sendZoneSetup (const MidiSend& send) const
{
    send3 (send, 0xB0, 0x65, 0x00);
    send3 (send, 0xB0, 0x64, 0x06);
    send3 (send, 0xB0, 0x06, (uint8_t) (lastChannel - firstChannel + 1));

    // Bend ranges follow the zone message because a receiver resets them when it gets one.
    for (int c = firstChannel; c <= lastChannel; ++c)
    {
        const auto status = (uint8_t) (0xB0 | c);
        send3 (send, status, 0x65, 0x00);
        send3 (send, status, 0x64, 0x00);
        send3 (send, status, 0x06, (uint8_t) (int) bendRange);
        send3 (send, status, 0x26, 0x00);
    }
}
