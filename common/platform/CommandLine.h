#pragma once

// The process's own arguments, exactly as the operating system passed them.
//
//     if (allowsSecondInstance (platform::processArguments())) ...

#include <juce_core/juce_core.h>

#include <string>

namespace platform
{

/** The arguments of this process after the program path, one entry per argument.
    Windows: CommandLineToArgvW of GetCommandLineW. Linux: /proc/self/cmdline; JUCE's own
    argument list when /proc cannot be read. Any thread.
*/
juce::StringArray processArguments();

/** The NUL-ended UTF-8 arguments held in bytes, in order (the form of /proc/self/cmdline and
    of the instance channel's messages); a last piece without its NUL is dropped. Any thread.
*/
juce::StringArray splitNulEnded (const std::string& bytes);

} // namespace platform
