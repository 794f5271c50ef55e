/*
 * Checks the text and timing behind the self-test log: single lines, port bytes, status lines,
 * note pacing and the log file. The format tests compare returned strings with fixed text. The
 * pacing tests call selfTestStep as a 100 ms timer would and hand the returned slot back in, since
 * the caller keeps that state between ticks. The file test writes from four threads at once and
 * detaches the log before deleting its file.
 */
#include "SelfTestLog.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
struct StampRow
{
    juce::uint32 ms;
    const char* line;
};

void PrintTo (const StampRow& row, std::ostream* os) { *os << row.ms << " ms"; }

class LogLine : public ::testing::TestWithParam<StampRow> {};

TEST_P (LogLine, StampsSecondsWithTwoDecimals)
{
    EXPECT_EQ (formatLogLine (GetParam().ms, "selftest start"), juce::String (GetParam().line));
}

// Milliseconds are rounded to the nearest hundredth, not cut: 4 ms gives 0.00, 5 ms gives 0.01,
// and 999995 ms carries all the way to 1000.00. The last row is the largest uint32, 4294967.295 s.
INSTANTIATE_TEST_SUITE_P (Rows, LogLine, ::testing::Values (
    StampRow { 12345678u, "[12345.68s] selftest start\n" },
    StampRow { 0u, "[0.00s] selftest start\n" },
    StampRow { 4u, "[0.00s] selftest start\n" },
    StampRow { 5u, "[0.01s] selftest start\n" },
    StampRow { 1000u, "[1.00s] selftest start\n" },
    StampRow { 999995u, "[1000.00s] selftest start\n" },
    StampRow { 4294967295u, "[4294967.30s] selftest start\n" }));

TEST (PortBytes, AreUpperCaseHexPairsWithSingleBlanks)
{
    EXPECT_EQ (formatPortBytes ({ 0x90, 0x40, 0x64 }), "port <- 90 40 64");
    EXPECT_EQ (formatPortBytes ({ 0xB0, 0x65, 0x00 }), "port <- B0 65 00");
    EXPECT_EQ (formatPortBytes ({ 0xE1, 0x0A, 0x4F }), "port <- E1 0A 4F");
    EXPECT_EQ (formatPortBytes ({ 0xF8 }), "port <- F8");
}

// Key 64 without an offset is 329.6276 Hz, and -13.5849 cents gives 329.6276 x 2^(-13.5849/1200) =
// 327.0511, though the text shows the offset with three decimals. At the clamp, -6400 cents is 64
// semitones down, which lands on key 0 at 8.1758 Hz.
TEST (StatusLines, ReadAsTheLogShowsThem)
{
    EXPECT_EQ (portStatusLine (true), "output port: open");
    EXPECT_EQ (portStatusLine (false), "output port: MISSING (no loopMIDI port named \"Brisqualen\")");
    EXPECT_EQ (mtsStatusLine ("master", true, 2, 0.0),
               "mts: master ipc=yes clients=2 key64 offset=0.000 cents, freq=329.6276 Hz");
    EXPECT_EQ (mtsStatusLine ("unavailable", false, 0, -13.5849),
               "mts: unavailable ipc=no clients=0 key64 offset=-13.585 cents, freq=327.0511 Hz");
    // The frequency is the published one: the offset clamped to -6400 cents.
    EXPECT_TRUE (mtsStatusLine ("master", true, 0, -1.0e9).endsWith ("freq=8.1758 Hz"));
    EXPECT_EQ (resultLine (true, "master", 1, true), "result: port=ok mts=master clients=1 uiReady=yes");
    EXPECT_EQ (resultLine (false, "other-master", 0, false),
               "result: port=error mts=other-master clients=0 uiReady=no");
}

//==============================================================================
struct PacingRow
{
    int seconds;
    std::vector<juce::uint32> noteTimes;   // ms after the start, on a 100 ms tick
};

void PrintTo (const PacingRow& row, std::ostream* os) { *os << row.seconds << " s"; }

class Pacing : public ::testing::TestWithParam<PacingRow> {};

TEST_P (Pacing, PlaysOneNotePerSlotAndEndsOnTime)
{
    const auto& row = GetParam();
    std::vector<juce::uint32> notes;
    juce::uint32 finishedAt = 0;
    int lastSlot = 0;
    // The bound only stops a step function that never finishes; finishedAt then stays 0 and fails
    // below.
    for (juce::uint32 t = 100; t < 100000; t += 100)
    {
        const auto step = selfTestStep (t, lastSlot, row.seconds);
        if (step.playNote)
            notes.push_back (t);
        lastSlot = step.slot;
        if (step.finish)
        {
            finishedAt = t;
            break;
        }
    }
    EXPECT_EQ (notes, row.noteTimes);
    EXPECT_EQ (finishedAt, (juce::uint32) row.seconds * 1000);
}

// Slots are 3000 ms long and a note must start before the last 1500 ms: with 8 seconds 6000 is
// below 6500 and plays, with 20 seconds 18000 is below 18500.
INSTANTIATE_TEST_SUITE_P (Rows, Pacing, ::testing::Values (
    PacingRow { 6, { 3000 } },
    PacingRow { 7, { 3000 } },          // 6000 is not before 7000 - 1500
    PacingRow { 8, { 3000, 6000 } },
    PacingRow { 20, { 3000, 6000, 9000, 12000, 15000, 18000 } }));

TEST (Pacing, LateTickStillPlaysItsSlotOnce)
{
    // Ticks that skip ahead (a busy message thread) play each slot at most once.
    auto step = selfTestStep (3350, 0, 20);
    EXPECT_TRUE (step.playNote);
    EXPECT_EQ (step.slot, 1);
    EXPECT_FALSE (selfTestStep (3450, step.slot, 20).playNote);
    EXPECT_TRUE (selfTestStep (9100, step.slot, 20).playNote);   // slot 2 was missed, 3 plays
}

//==============================================================================
TEST (SelfTestLogFile, StartsFreshAndKeepsConcurrentLinesWhole)
{
    const auto file = juce::File::createTempFile ("log");
    file.replaceWithText ("old run\n");

    beginSelfTestLog (file, false);
    constexpr int threads = 4, perThread = 250;
    std::vector<std::thread> writers;
    for (int t = 0; t < threads; ++t)
        writers.emplace_back ([t]
        {
            for (int i = 0; i < perThread; ++i)
                logPortBytes ({ (uint8_t) (0x90 + t), (uint8_t) i, 0x64 });
        });
    for (auto& w : writers)
        w.join();

    juce::StringArray lines;
    lines.addLines (file.loadFileAsString());
    lines.removeEmptyStrings();
    // One start line plus 4 x 250 port lines makes 1001, so a lost or merged line changes the
    // count.
    ASSERT_EQ (lines.size(), 1 + threads * perThread);
    EXPECT_TRUE (lines[0].endsWith ("] selftest start"));
    EXPECT_FALSE (file.loadFileAsString().contains ("old run"));
    EXPECT_FALSE (file.loadFileAsString().contains ("\r"));
    for (const auto& line : lines)
        EXPECT_TRUE (line.matchesWildcard ("[*s] *", false)) << line;
    for (int i = 1; i < lines.size(); ++i)
        EXPECT_EQ (lines[i].fromFirstOccurrenceOf ("] ", false, false).length(), 16) << lines[i];

    beginSelfTestLog ({}, false);   // detach the log from the file before it goes
    file.deleteFile();
}
} // namespace
