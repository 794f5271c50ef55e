#pragma once

// When the view sends "setTuning" and "saveState": 30 ms and 300 ms after the last change,
// and only once the engine is ready (its "state" answer, or 800 ms after "ready").
//
//     SendScheduler scheduler ([] { return juce::Time::getMillisecondCounter(); });
//     scheduler.changed (true);            // an edit
//     auto due = scheduler.poll();         // from the view's 15 ms timer
//     if (due.sendTuning) ...
//
// The clock is a 32-bit millisecond counter that wraps every 49.7 days; due times are
// compared through the unsigned difference, so a wrap neither holds a send back nor keeps
// the timer running. Message thread only.

#include <juce_core/juce_core.h>

#include <functional>

class SendScheduler
{
public:
    using Clock = std::function<juce::uint32()>;

    static constexpr juce::uint32 tuningDelayMs = 30;
    static constexpr juce::uint32 saveDelayMs = 300;
    static constexpr juce::uint32 readyFallbackMs = 800;

    explicit SendScheduler (Clock clockToUse);

    //==============================================================================
    /** A change: once ready, schedules "saveState" and, when sendTuning, "setTuning",
        moving an earlier due time forward. Before that it schedules nothing. */
    void changed (bool sendTuning);

    /** "ready" has just been sent. */
    void readySent();

    /** The engine's "state" answer arrived: ready from now on, both sends scheduled. */
    void stateReceived();

    //==============================================================================
    struct Due
    {
        bool becameReady = false;   // the 800 ms fallback fired in this poll
        bool sendTuning = false;
        bool saveState = false;
    };

    /** One timer step: the ready fallback, then whichever sends are due (each cleared). */
    Due poll();

    /** True once the engine answered or the fallback fired; never false again. */
    bool isReady() const noexcept       { return ready; }

    /** True while the timer must keep running for this scheduler's sake. */
    bool hasPending() const noexcept    { return ! ready || sendTuningAt != 0 || saveStateAt != 0; }

    juce::uint32 tuningDueAt() const noexcept { return sendTuningAt; }
    juce::uint32 saveDueAt() const noexcept   { return saveStateAt; }

private:
    Clock clock;
    bool ready = false;
    juce::uint32 sendTuningAt = 0, saveStateAt = 0, readySentAt = 0;   // 0: none

    void scheduleBoth (juce::uint32 now);
    static juce::uint32 stamp (juce::uint32 t) noexcept     { return t == 0 ? 1 : t; }
    static bool reached (juce::uint32 now, juce::uint32 due) noexcept;
};
