#pragma once

// What the program's command line asks for, decided before anything is created.
//
//     const auto args = platform::processArguments();
//     auto options = parseLaunchOptions (args);
//     if (options.quit) return quit();
//     selfTestSeconds = options.selfTestSeconds;     // 0 = normal run
//
// Options count only as whole arguments, letter case counting: a file name that merely
// holds "--quit" or "--selftest" is a file name. Pure functions; any thread.

#include <juce_core/juce_core.h>

struct LaunchOptions
{
    bool quit = false;        ///< an argument is "--quit": end at once, create nothing
    int selfTestSeconds = 0;  ///< length of a self-test run (at least 6), 0 = normal run
};

/** The options of a starting process's arguments (program path excluded).
    "--quit" ends the process at once, whatever else is asked. "--selftest" starts a self-test
    run; the argument after it gives the seconds when it is a whole number above 0, else 20.
    "--selftest=N" is the same as "--selftest N". A run is never shorter than 6 s.
*/
LaunchOptions parseLaunchOptions (const juce::StringArray& arguments);

/** The arguments of a command line held as one text: separated by blank, tab, carriage
    return and newline, double-quoted text kept as one argument (quotes included).
*/
juce::StringArray splitCommandLine (const juce::String& commandLine);

/** True when the arguments handed over by a second start ask the running instance to quit:
    one of them is "--quit".
*/
bool asksRunningInstanceToQuit (const juce::StringArray& handedOverArguments);

/** True when a process may run beside a running instance: it asks for a self-test run
    ("--selftest" or "--selftest=N" as an argument of its own).
*/
bool allowsSecondInstance (const juce::StringArray& arguments);
