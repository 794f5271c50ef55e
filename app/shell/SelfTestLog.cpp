/*
 * Writes time-stamped self-test lines to a file and, if asked, to standard output, and words the
 * lines a run reports. beginSelfTestLog chooses the destination, and every later line passes
 * through selfTestLog, which takes the one lock around the shared destination. The functions that
 * format text or decide a step hold no state, so they give the same answer for the same arguments.
 */
#include "SelfTestLog.h"

#include "StdOut.h"
#include "MtsEsp.h"
#include "platform/ExclusiveFile.h"

#include <cmath>
#include <cstdlib>
#include <mutex>

namespace
{
// The state shared by all log calls; its members are read and changed only with lock held.
struct LogDestination
{
    std::mutex lock;
    platform::ExclusiveFile file;   // held for the whole run, so a second run cannot mangle it
    bool toStdOut = false;
    bool exitHandlerRegistered = false;
};

// Built on first use and never destroyed, so logProcessExit still finds it at exit.
LogDestination& destination()
{
    static auto* d = new LogDestination();
    return *d;
}
} // namespace

//==============================================================================
juce::String formatLogLine (juce::uint32 milliseconds, const juce::String& message)
{
    // Integer rounding to hundredths: exact for every counter value.
    const auto hundredths = ((juce::uint64) milliseconds + 5) / 10;
    // The fraction is padded to two digits: 1049 ms becomes 105 hundredths and prints as "[1.05s]
    // ".
    return "[" + juce::String (hundredths / 100) + "." + juce::String (hundredths % 100).paddedLeft ('0', 2)
           + "s] " + message + "\n";
}

juce::String formatPortBytes (const std::vector<uint8_t>& bytes)
{
    juce::StringArray hex;
    for (auto b : bytes)
        hex.add (juce::String::toHexString ((int) b).paddedLeft ('0', 2).toUpperCase());
    return "port <- " + hex.joinIntoString (" ");
}

juce::File selfTestLogFile()
{
    return juce::File::getSpecialLocation (juce::File::currentExecutableFile).getSiblingFile ("selftest.log");
}

juce::File selfTestLogCandidate (const juce::File& logFile, int number)
{
    // Number 1 is the file itself; number 2 of "selftest.log" is "selftest-2.log" in the same
    // folder.
    return number <= 1 ? logFile
                       : logFile.getSiblingFile (logFile.getFileNameWithoutExtension() + "-" + juce::String (number)
                                                 + logFile.getFileExtension());
}

juce::File beginSelfTestLog (const juce::File& logFile, bool toStdOut)
{
    platform::prepareStdOut();
    // Stays the empty File when no log file was given or every candidate name is held. The run
    // then goes on, and the caller can tell from the returned value that no file was taken.
    juce::File taken;
    {
        auto& d = destination();
        const std::lock_guard<std::mutex> guard (d.lock);
        // Releases the file of an earlier call first, so that a repeated start in one process does
        // not find its own log in use.
        d.file.close();
        d.toStdOut = toStdOut;

        // Another self-test holds the log: this run writes one of its own beside it rather
        // than wait out the other run or write into its file.
        if (logFile != juce::File())
            for (int number = 1; number <= selfTestLogNames && taken == juce::File(); ++number)
                if (d.file.open (selfTestLogCandidate (logFile, number).getFullPathName().toStdString()))
                    taken = selfTestLogCandidate (logFile, number);
    }
    // Logged outside the block above because selfTestLog takes the same lock, and locking a
    // std::mutex twice on one thread is not allowed.
    selfTestLog ("selftest start");
    if (taken != juce::File() && taken != logFile)
        selfTestLog ("log: " + taken.getFileName() + " (" + logFile.getFileName() + " is in use by another self-test)");

    auto& d = destination();
    const std::lock_guard<std::mutex> guard (d.lock);
    if (! d.exitHandlerRegistered)
    {
        // Registered once per process, so repeated starts still give a single "process exit" line.
        d.exitHandlerRegistered = true;
        std::atexit (logProcessExit);
    }
    return taken;
}

void selfTestLog (const juce::String& message)
{
    const auto line = formatLogLine (juce::Time::getMillisecondCounter(), message);

    auto& d = destination();
    // File and standard output are written under one lock, so lines from two threads do not mix
    // and both places keep the same order.
    const std::lock_guard<std::mutex> guard (d.lock);
    d.file.append (line.toRawUTF8(), line.getNumBytesAsUTF8());
    if (d.toStdOut)
        platform::writeStdOut (line.toRawUTF8(), line.getNumBytesAsUTF8());
}

void logPortBytes (const std::vector<uint8_t>& bytes)
{
    selfTestLog (formatPortBytes (bytes));
}

void logProcessExit()
{
    selfTestLog ("process exit");
}

//==============================================================================
juce::String portStatusLine (bool hasPort)
{
    return juce::String ("output port: ") + (hasPort ? "open" : "MISSING (no loopMIDI port named \"Brisqualen\")");
}

juce::String mtsStatusLine (const juce::String& state, bool ipc, int clients, double key64Offset)
{
    // Computed from the offset passed in, not read back from MTS.
    const double freq = mtsFrequency (64, key64Offset);
    return "mts: " + state + " ipc=" + (ipc ? "yes" : "no") + " clients=" + juce::String (clients)
           + " key64 offset=" + juce::String (key64Offset, 3) + " cents, freq=" + juce::String (freq, 4) + " Hz";
}

juce::String resultLine (bool hasPort, const juce::String& state, int clients, bool uiReady)
{
    return juce::String ("result: port=") + (hasPort ? "ok" : "error") + " mts=" + state
           + " clients=" + juce::String (clients) + " uiReady=" + (uiReady ? "yes" : "no");
}

SelfTestStep selfTestStep (juce::uint32 elapsedMs, int lastTestNoteSlot, int seconds)
{
    SelfTestStep step;
    // Widened to 64 bits because seconds may be as large as an int allows. Being signed, lengthMs
    // - 1500 also compares correctly when it is negative.
    const auto lengthMs = (juce::int64) seconds * 1000;
    const int slot = (int) (elapsedMs / 3000);
    // Slot 0 is silent, and nothing starts in the last 1.5 seconds, which leaves time for the
    // note-off after 400 ms. With 6 seconds only slot 1 plays, at about 3000 ms, since slot 2
    // begins at 6000, past 4500. With 20 seconds slots 1 to 6 play, the last at 18000, just below
    // 18500.
    if (slot > 0 && slot != lastTestNoteSlot && (juce::int64) elapsedMs < lengthMs - 1500)
    {
        step.playNote = true;
        step.slot = slot;
    }
    else
    {
        step.slot = lastTestNoteSlot;
    }
    // Tested apart from the note, with "at least" rather than "equal", because ticks need not fall
    // exactly on the end.
    step.finish = (juce::int64) elapsedMs >= lengthMs;
    return step;
}

