#pragma once

// The file of a VST3 plug-in that the system loader opens, checked before anything loads it.
//
//     if (! platform::vst3ModuleIsLoadable (description.fileOrIdentifier.toStdString()))
//         ... refuse: a FIFO would block dlopen, a device would stall it, a cut-off
//         library would fault inside it ...
//
// JUCE 7's VST3 hosting opens, for a plug-in at path P: on Linux the bundle's inner library
// P/Contents/<machine>-linux/<P's name without extension>.so; on Windows the file P itself.

#include <string>

namespace platform
{

/** The file that JUCE's VST3 hosting hands to the loader for the plug-in at utf8Path. */
std::string vst3ModuleFile (const std::string& utf8Path);

/** True when that file is a regular file (a link to one counts) that passes
    isLoadableLibraryFile. Any thread.
*/
bool vst3ModuleIsLoadable (const std::string& utf8Path);

/** A VST3 class id of four 32-bit words as its 16 bytes in this platform's layout: on
    Windows COM's (the first word little-endian, the second as two swapped halves), else
    every word big-endian.
*/
void vst3ClassIdBytes (const unsigned int (&words)[4], char (&bytes)[16]);

} // namespace platform
