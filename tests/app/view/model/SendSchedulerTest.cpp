#include "SendScheduler.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// A scheduler on a hand-driven clock, polled every 15 ms like the view's timer.
struct Harness
{
    juce::uint32 now = 0;
    SendScheduler scheduler { [this] { return now; } };
    std::vector<juce::uint32> tunings, saves;
    bool becameReady = false;

    void pollOnce()
    {
        const auto due = scheduler.poll();
        becameReady = becameReady || due.becameReady;
        if (due.sendTuning) tunings.push_back (now);
        if (due.saveState)  saves.push_back (now);
    }

    // Advances to `until`, polling on every 1 ms so send times are exact to the millisecond.
    void runUntil (juce::uint32 until)
    {
        while (now != until)
        {
            ++now;
            pollOnce();
        }
    }
};
} // namespace

TEST (SendScheduler, NothingIsScheduledBeforeTheEngineIsReady)
{
    Harness h;
    h.now = 1000;
    h.scheduler.changed (true);
    h.scheduler.changed (false);
    EXPECT_EQ (h.scheduler.tuningDueAt(), 0u);
    EXPECT_EQ (h.scheduler.saveDueAt(), 0u);
    EXPECT_TRUE (h.scheduler.hasPending());   // the timer waits for readiness

    h.runUntil (5000);                        // "ready" never sent: no fallback either
    EXPECT_TRUE (h.tunings.empty());
    EXPECT_TRUE (h.saves.empty());
    EXPECT_FALSE (h.scheduler.isReady());
}

TEST (SendScheduler, StateAnswerSendsTuningAfter30AndStateAfter300)
{
    Harness h;
    h.now = 5000;
    h.scheduler.readySent();
    h.scheduler.stateReceived();
    EXPECT_TRUE (h.scheduler.isReady());

    h.runUntil (6000);
    EXPECT_EQ (h.tunings, std::vector<juce::uint32> { 5030 });
    EXPECT_EQ (h.saves, std::vector<juce::uint32> { 5300 });
    EXPECT_FALSE (h.scheduler.hasPending());
    EXPECT_FALSE (h.becameReady);
}

TEST (SendScheduler, BurstOfEditsSendsOnceAfterTheLast)
{
    Harness h;
    h.now = 100;
    h.scheduler.stateReceived();
    h.runUntil (1000);
    h.tunings.clear();
    h.saves.clear();

    for (int i = 0; i < 10; ++i)
    {
        h.scheduler.changed (true);
        h.runUntil (h.now + 10);
    }
    const auto lastEdit = h.now - 10;

    h.runUntil (3000);
    EXPECT_EQ (h.tunings, std::vector<juce::uint32> { lastEdit + 30 });
    EXPECT_EQ (h.saves, std::vector<juce::uint32> { lastEdit + 300 });
}

TEST (SendScheduler, StateOnlyChangesLeaveTheTuningAlone)
{
    Harness h;
    h.scheduler.stateReceived();
    h.runUntil (1000);
    h.tunings.clear();
    h.saves.clear();

    h.scheduler.changed (false);
    h.runUntil (2000);
    EXPECT_TRUE (h.tunings.empty());
    EXPECT_EQ (h.saves, std::vector<juce::uint32> { 1300 });
}

TEST (SendScheduler, ReadyFallbackAfter800ms)
{
    Harness h;
    h.now = 20000;
    h.scheduler.readySent();
    h.scheduler.changed (true);               // before readiness: not on its own

    h.runUntil (20800);
    EXPECT_FALSE (h.scheduler.isReady());
    EXPECT_TRUE (h.tunings.empty());

    h.runUntil (21500);
    EXPECT_TRUE (h.becameReady);
    EXPECT_EQ (h.tunings, std::vector<juce::uint32> { 20801 + 30 });
    EXPECT_EQ (h.saves, std::vector<juce::uint32> { 20801 + 300 });
    EXPECT_FALSE (h.scheduler.hasPending());
}

TEST (SendScheduler, DueTimesSurviveTheCounterWrap)
{
    // Scheduled before the wrap, due before and after it.
    Harness h;
    h.now = 0xFFFFFFE0u;
    h.scheduler.stateReceived();               // tuning due 0xFFFFFFFE, state due 0x10C

    h.runUntil (0xFFFFFFF0u);
    EXPECT_TRUE (h.saves.empty()) << "sent early across the wrap";

    h.runUntil (0x400u);
    EXPECT_EQ (h.tunings, std::vector<juce::uint32> { 0xFFFFFFFEu });
    EXPECT_EQ (h.saves, std::vector<juce::uint32> { 0x10Cu });
    EXPECT_FALSE (h.scheduler.hasPending()) << "the timer would never stop";

    // An edit whose tuning lands on the wrap itself, and one polled only after the wrap.
    h.tunings.clear();
    h.now = 0xFFFFFFE2u;                      // + 30 gives exactly 0, the "none" value
    h.scheduler.changed (true);
    EXPECT_NE (h.scheduler.tuningDueAt(), 0u);
    h.now = 0x20u;                            // a stalled loop: the first poll after the wrap
    h.pollOnce();
    EXPECT_EQ (h.tunings, std::vector<juce::uint32> { 0x20u });

    // The fallback counts across the wrap, too, also from a "ready" sent at counter 0.
    Harness f;
    f.now = 0;
    f.scheduler.readySent();
    f.runUntil (802);
    EXPECT_TRUE (f.becameReady);

    Harness g;
    g.now = 0xFFFFFF00u;
    g.scheduler.readySent();
    g.runUntil (0x300u);
    EXPECT_TRUE (g.becameReady);
    EXPECT_EQ (g.tunings.size(), 1u);
}
