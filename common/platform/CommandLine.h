#pragma once

// The process's own arguments, exactly as the operating system passed them.
//
//     if (allowsSecondInstance (platform::processArguments())) ...

#include <juce_core/juce_core.h>

namespace platform
{

/** The arguments of this process after the program path, one entry per argument.
    Windows: CommandLineToArgvW of GetCommandLineW. Linux: /proc/self/cmdline; JUCE's own
    argument list when /proc cannot be read. Any thread.
*/
juce::StringArray processArguments();

} // namespace platform
