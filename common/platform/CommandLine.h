#pragma once

// The process's own command line, as the operating system holds it.
//
//     if (platform::processCommandLine().contains ("--selftest")) ...

#include <juce_core/juce_core.h>

namespace platform
{

/** The whole command line of this process, program path included, as one text.
    Windows: GetCommandLineW. Linux: /proc/self/cmdline, arguments joined by blanks (those
    holding a blank in double quotes); JUCE's own parameters when /proc cannot be read.
    Any thread.
*/
juce::String processCommandLine();

} // namespace platform
