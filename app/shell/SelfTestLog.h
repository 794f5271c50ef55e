#pragma once

// The self-test's log and pacing. A run logs to "selftest.log" beside the executable and to
// standard output, one line per event, each stamped with the millisecond counter:
//
//     [12345.68s] selftest start
//
//     beginSelfTestLog (selfTestLogFile());          // the log emptied and held, "selftest start"
//     selfTestLog ("output port: open");
//
// The run itself, on the engine, is SelfTest.h's.
//
// selfTestLog is safe from any thread: whole lines are appended under one lock, so the
// message thread and a MIDI thread (through logPortBytes) never interleave. A run holds its
// log file exclusively, so two runs from one folder never write into one file.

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

/** How many names a run tries for its log: logFile, then "selftest-2.log" and so on. */
constexpr int selfTestLogNames = 9;

/** The log file a run takes when the names before it are held: logFile for number 1, else
    its name with "-<number>" before the extension.
*/
juce::File selfTestLogCandidate (const juce::File& logFile, int number);

/** Starts a run's log: takes logFile for this run alone (emptied, held until the next call
    or the process's end), logs "selftest start" and registers logProcessExit with atexit
    (once per process). When another run holds logFile, the first free selfTestLogCandidate
    is taken and a line "log: <its name> (<logFile's name> is in use by another self-test)"
    follows. Lines go to that file and, when `toStdOut`, to standard output, byte for byte
    the same. Returns the file taken; none when logFile is none or no name can be had (then
    lines go to standard output only).
*/
juce::File beginSelfTestLog (const juce::File& logFile, bool toStdOut = true);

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

