#pragma once

// Bounded reading of files that come from outside (presets, dropped scales).
//
//     std::string text;
//     if (platform::readRegularFile (path, 65536, text) == platform::ReadResult::ok) ...
//
// Only regular files are opened, and at most limit + 1 bytes are read, so a FIFO, a device
// or a link to /dev/zero cannot block or stall the caller.

#include <cstddef>
#include <string>

namespace platform
{

enum class ReadResult
{
    ok,          ///< out holds the whole file
    tooLarge,    ///< the file holds more than limit bytes
    unreadable   ///< missing, no regular file, or a read error
};

/** Reads the whole regular file at utf8Path into out, when it holds at most limit bytes.
    out is cleared on every result other than ok. Any thread.
*/
ReadResult readRegularFile (const std::string& utf8Path, std::size_t limit, std::string& out);

/** Reads at most headLimit bytes from the start of the regular file at utf8Path into head
    and gives its whole size in fileSize; a larger file is no error here. head is cleared and
    fileSize 0 on every result other than ok. Any thread.
*/
ReadResult readRegularFileHead (const std::string& utf8Path, std::size_t headLimit, std::string& head,
                                unsigned long long& fileSize);

/** True when path names an existing regular file (a link to one counts). */
bool isRegularFile (const std::string& utf8Path);

} // namespace platform
