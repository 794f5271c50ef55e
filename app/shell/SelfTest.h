#pragma once

// A self-test run on the engine: Rast on C, the two status lines, a test note every three
// seconds and the result line. The log itself is SelfTestLog.h's.
//
//     startSelfTestRun (engine, mts);                // tap, Rast on C, lock, two status lines
//     // every 100 ms:
//     if (selfTestTick (engine, seconds, now - startMs, lastSlot, scheduleRelease)) quit();

#include "Engine.h"
#include "SelfTestLog.h"

#include <functional>

//==============================================================================
/** Steps 1..5 of a run's start, on an engine that exists: installs the log as the engine's
    sink and byte tap, plays Rast on C, sets the engine's self-test lock and logs the two
    status lines. Message thread.
*/
void startSelfTestRun (Engine& engine, MtsEsp& mts);

/** One pacing tick: plays the test note (key 64, velocity 100) when due and then calls
    `scheduleRelease`, whose job is its note-off 400 ms later; on the last tick logs the
    result line and answers true. Message thread.
*/
bool selfTestTick (Engine& engine, int seconds, juce::uint32 elapsedMs, int& lastTestNoteSlot,
                   const std::function<void()>& scheduleRelease);
