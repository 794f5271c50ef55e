#pragma once

// Running processes and the folders programs are installed in.
//
//     if (! platform::isProcessRunning ("loopMIDI.exe")) ...

#include <juce_core/juce_core.h>

namespace platform
{

/** True when a running process's executable name equals `exeName`, letter case ignored.
    Windows: a Toolhelp process snapshot. Linux: the program names under /proc.
    False when the process list cannot be read. Any thread.
*/
bool isProcessRunning (const juce::String& exeName);

/** The folders programs are installed in, 32-bit one first: on Windows the two program-files
    folders; on Linux none, since no Windows program is installed there.
*/
juce::Array<juce::File> programFilesFolders();

} // namespace platform
