#pragma once

// Standard output for the program's own text (the self-test log), which must never stop or
// kill the program, whether standard output is a console, a file, a closed pipe or absent.
//
//     platform::writeStdOut (line.toRawUTF8(), line.getNumBytesAsUTF8());

#include <cstddef>

namespace platform
{

/** Makes writes to a closed pipe fail instead of ending the process (`--selftest | head`).
    Linux: ignores SIGPIPE for the whole process; Windows: nothing to do. Call once, early.
*/
void prepareStdOut();

/** Writes the bytes to standard output when the process has one; failures are ignored.
    Windows: WriteFile on the STD_OUTPUT_HANDLE, when it is neither null nor invalid.
    Linux: write(2) on descriptor 1, retried after interruptions and partial writes.
    Any thread; callers serialise whole lines themselves.
*/
void writeStdOut (const char* data, size_t size);

} // namespace platform
