#pragma once

// What the program's command line asks for, decided before anything is created.
//
//     auto options = parseLaunchOptions (getCommandLineParameters());
//     if (options.quit) return quit();
//     selfTestSeconds = options.selfTestSeconds;     // 0 = normal run
//
// Pure functions; any thread.

#include <juce_core/juce_core.h>

struct LaunchOptions
{
    bool quit = false;        ///< a token equals "--quit": end at once, create nothing
    int selfTestSeconds = 0;  ///< length of a self-test run (at least 6), 0 = normal run
};

/** The options of a starting process's command line (program path excluded). Tokens are
    separated by blank, tab, carriage return and newline; double-quoted text stays one token.
    "--quit" and "--selftest" count only as whole tokens, letter case counting. The token after
    "--selftest" gives the seconds when it is a number above 0, else 20; never below 6.
*/
LaunchOptions parseLaunchOptions (const juce::String& commandLine);

/** True when a command line handed over by a second start asks the running instance to quit:
    it holds "--quit" anywhere.
*/
bool asksRunningInstanceToQuit (const juce::String& handedOverCommandLine);

/** True when a process may run beside a running instance: its whole command line holds
    "--selftest" anywhere (letter case counts).
*/
bool allowsSecondInstance (const juce::String& wholeCommandLine);
