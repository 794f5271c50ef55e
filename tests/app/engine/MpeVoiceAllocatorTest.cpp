// The voice table on its own: bends at the limits of a narrow bend range, releases by
// velocity 0 and the stamps that order the free channels.

#include "MpeVoiceAllocator.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
struct Recorder
{
    std::vector<std::vector<int>> sent;
    MidiSend send = [this] (const uint8_t* b, int n) { sent.emplace_back (b, b + n); };
};
} // namespace

TEST (MpeVoiceAllocator, bendsAreLimitedToFourteenBits)
{
    // A quarter-tone bend range cannot reach half a semitone: the bend stops at the limit.
    struct Case { double cents; int note; int bend; };
    const Case cases[] = {
        { 49.0, 60, 16383 }, { -49.0, 60, 0 }, { 12.5, 60, 12288 }, { 0.0, 60, 8192 }, { 51.0, 61, 0 },
    };
    for (const auto& c : cases)
    {
        MpeVoiceAllocator mpe (0.25, 1, 15);
        Recorder r;
        KeyOffsets k {};
        k[60] = c.cents;
        mpe.noteOn (60, 100, k, r.send);
        ASSERT_EQ (r.sent.size(), 2u) << c.cents;
        EXPECT_EQ (r.sent[0][1] | (r.sent[0][2] << 7), c.bend) << c.cents;
        EXPECT_EQ (r.sent[1], (std::vector<int> { 0x91, c.note, 100 })) << c.cents;
    }
}

TEST (MpeVoiceAllocator, velocityZeroOnlyReleases)
{
    MpeVoiceAllocator mpe (2.0, 1, 15);
    Recorder r;
    KeyOffsets k {};
    mpe.noteOn (60, 0, k, r.send);
    EXPECT_TRUE (r.sent.empty());

    mpe.noteOn (60, 100, k, r.send);
    mpe.noteOn (60, 0, k, r.send);
    ASSERT_EQ (r.sent.size(), 3u);
    EXPECT_EQ (r.sent[2], (std::vector<int> { 0x81, 60, 0 }));
    EXPECT_FALSE (mpe.voiceSlots[1].active);
    EXPECT_EQ (mpe.voiceSlots[1].stamp, 2u);   // allocation 1, release 2
}

TEST (MpeVoiceAllocator, freedChannelsComeBackOldestReleaseFirst)
{
    MpeVoiceAllocator mpe (2.0, 1, 3);   // three member channels
    Recorder r;
    KeyOffsets k {};
    for (int key : { 60, 61, 62 })
        mpe.noteOn (key, 100, k, r.send);
    mpe.releaseKey (62, r.send);   // channel 3 freed first
    mpe.releaseKey (60, r.send);   // then channel 1
    r.sent.clear();
    mpe.noteOn (70, 100, k, r.send);
    mpe.noteOn (71, 100, k, r.send);
    mpe.noteOn (72, 100, k, r.send);   // all busy: steals channel 2 (key 61), the oldest
    EXPECT_EQ (r.sent, (std::vector<std::vector<int>> {
        { 0xE3, 0, 64 }, { 0x93, 70, 100 },
        { 0xE1, 0, 64 }, { 0x91, 71, 100 },
        { 0x82, 61, 0 }, { 0xE2, 0, 64 }, { 0x92, 72, 100 } }));
    EXPECT_EQ (mpe.voiceSlots[0].stamp, 0u);   // the manager channel never holds a voice
    EXPECT_FALSE (mpe.voiceSlots[0].active);
}
