/*
 * Writes bytes to standard output in a loop until all are out or a write fails, and reports
 * nothing back.
 */
#include "StdOut.h"

#if defined (_WIN32)
 #include <windows.h>
#else
 #include <cerrno>
 #include <csignal>
 #include <unistd.h>
#endif

namespace platform
{

#if defined (_WIN32)

void prepareStdOut() {}

void writeStdOut (const char* data, size_t size)
{
    HANDLE out = GetStdHandle (STD_OUTPUT_HANDLE);
    if (out == nullptr || out == INVALID_HANDLE_VALUE)
        return;

    while (size > 0)
    {
        DWORD written = 0;
        // WriteFile takes a 32-bit length, so larger sizes go out in pieces.
        const auto chunk = (DWORD) (size > 0x10000000 ? 0x10000000 : size);
        // Stopping at zero bytes written keeps the loop from spinning forever.
        if (! WriteFile (out, data, chunk, &written, nullptr) || written == 0)
            return;
        data += written;
        size -= written;
    }
}

#else

void prepareStdOut()
{
    std::signal (SIGPIPE, SIG_IGN);
}

void writeStdOut (const char* data, size_t size)
{
    prepareStdOut();   // cheap, and keeps a late first caller safe too

    while (size > 0)
    {
        const auto n = ::write (1, data, size);
        if (n < 0)
        {
            if (errno == EINTR)
                continue;
            return;   // EPIPE, EBADF and the like: nobody reads
        }
        // After 60 of 100 bytes, the next write starts at byte 60 with 40 left.
        data += n;
        size -= (size_t) n;
    }
}

#endif

} // namespace platform
