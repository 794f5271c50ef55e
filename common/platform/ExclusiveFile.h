#pragma once

// A file that one process at a time writes, held for as long as it is open: a second process
// (or a second open in this one) that asks for it is refused instead of writing into it.
//
//     platform::ExclusiveFile log;
//     if (log.open ("/path/selftest.log"))       // emptied, ours until closed
//         log.append (line.data(), line.size());
//
// Linux: an flock(2) lock on the open file (advisory: writers that take no lock are not
// stopped); Windows: the handle shares reading only, so other opens for writing or deleting
// fail. Special files (FIFOs, devices) are refused without waiting on them.

#include <cstddef>
#include <cstdint>
#include <string>

namespace platform
{

class ExclusiveFile
{
public:
    ExclusiveFile() = default;
    ~ExclusiveFile();

    ExclusiveFile (const ExclusiveFile&) = delete;
    ExclusiveFile& operator= (const ExclusiveFile&) = delete;

    /** Opens (creating it when missing) the regular file at utf8Path for this holder alone
        and empties it. False, with the file left as it was, when another holder has it or it
        cannot be opened. An open file is closed first.
    */
    bool open (const std::string& utf8Path);

    bool isOpen() const noexcept { return handle != none; }

    /** Appends the bytes; true when all were written. Callers serialise their writes. */
    bool append (const char* data, std::size_t size);

    /** Gives the file up; another holder may then open it. */
    void close();

private:
    static constexpr std::intptr_t none = -1;
    std::intptr_t handle = none;   // a descriptor on Linux, a HANDLE on Windows
};

} // namespace platform
