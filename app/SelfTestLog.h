#pragma once

// The self-test's log and pacing. A run logs to "selftest.log" beside the executable and to
// standard output, one line per event, each stamped with the millisecond counter:
//
//     [12345.68s] selftest start
//
//     beginSelfTestLog (selfTestLogFile());          // old log deleted, "selftest start"
//     selfTestLog ("output port: open");
//
// The run itself, on the engine, is SelfTest.h's.
//
// selfTestLog is safe from any thread: whole lines are appended under one lock, so the
// message thread and a MIDI thread (through logPortBytes) never interleave.

#include <juce_core/juce_core.h>

#include <cstdint>
#include <functional>
#include <vector>

//==============================================================================
/** "[<ms / 1000 with 2 decimals>s] <message>\n". */
juce::String formatLogLine (juce::uint32 milliseconds, const juce::String& message);

/** "port <- " and the bytes as upper-case hex pairs separated by single blanks. */
juce::String formatPortBytes (const std::vector<uint8_t>& bytes);

/** "selftest.log" in the folder of the running executable. */
juce::File selfTestLogFile();

/** Starts a run's log: deletes the old file, logs "selftest start" and registers
    logProcessExit with atexit (once per process). Lines go to `logFile` and, when
    `toStdOut`, to standard output.
*/
void beginSelfTestLog (const juce::File& logFile, bool toStdOut = true);

/** Appends one stamped line; a file that cannot be written is skipped. Any thread. */
void selfTestLog (const juce::String& message);

/** Logs formatPortBytes; the engine's raw output tap. Any thread. */
void logPortBytes (const std::vector<uint8_t>& bytes);

/** Logs "process exit"; registered with atexit in self-test runs. */
void logProcessExit();

//==============================================================================
/** "output port: open" or the missing-port text. */
juce::String portStatusLine (bool hasPort);

/** "mts: <state> ipc=<yes|no> clients=<n> key64 offset=<x.xxx> cents, freq=<f.ffff> Hz". */
juce::String mtsStatusLine (const juce::String& state, bool ipc, int clients, double key64Offset);

/** "result: port=<ok|error> mts=<state> clients=<n> uiReady=<yes|no>". */
juce::String resultLine (bool hasPort, const juce::String& state, int clients, bool uiReady);

/** What one 100 ms tick of a run of `seconds` does at `elapsedMs` after its start. */
struct SelfTestStep
{
    bool playNote = false;   ///< a new three-second slot, early enough to be heard out
    bool finish = false;     ///< the run is over
    int slot = 0;            ///< the slot to remember as played
};

SelfTestStep selfTestStep (juce::uint32 elapsedMs, int lastTestNoteSlot, int seconds);

