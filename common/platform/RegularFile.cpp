#include "RegularFile.h"

#include <algorithm>
#include <climits>
#include <cstdint>

#if defined (_WIN32)
 #ifndef WIN32_LEAN_AND_MEAN
  #define WIN32_LEAN_AND_MEAN
 #endif
 #include <windows.h>

 #include "WideText.h"
#else
 #include <cerrno>
 #include <fcntl.h>
 #include <sys/stat.h>
 #include <unistd.h>
#endif

namespace platform
{

#if defined (_WIN32)

namespace
{
/** At most maxBytes of the regular file at utf8Path, and its size when opened; a file larger
    than sizeCap is tooLarge before anything is read.
*/
ReadResult readStart (const std::string& utf8Path, std::size_t maxBytes, unsigned long long sizeCap,
                      std::string& out, unsigned long long& fileSize)
{
    out.clear();
    fileSize = 0;
    const auto wide = widen (utf8Path);
    if (wide.empty())
        return ReadResult::unreadable;

    // Directories do not open without FILE_FLAG_BACKUP_SEMANTICS; pipes and consoles are
    // refused by the file-type test.
    HANDLE h = CreateFileW (wide.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return ReadResult::unreadable;

    ReadResult result = ReadResult::ok;
    LARGE_INTEGER size {};

    if (GetFileType (h) != FILE_TYPE_DISK || ! GetFileSizeEx (h, &size) || size.QuadPart < 0)
        result = ReadResult::unreadable;
    else if ((unsigned long long) size.QuadPart > sizeCap)
        result = ReadResult::tooLarge;
    else
    {
        fileSize = (unsigned long long) size.QuadPart;
        char buffer[16384];

        while (out.size() < maxBytes)
        {
            DWORD got = 0;
            const auto want = (DWORD) std::min (sizeof (buffer), maxBytes - out.size());
            if (! ReadFile (h, buffer, want, &got, nullptr))
            {
                result = ReadResult::unreadable;
                break;
            }
            if (got == 0)
                break;
            out.append (buffer, got);
        }
    }

    CloseHandle (h);
    if (result != ReadResult::ok)
    {
        out.clear();
        fileSize = 0;
    }
    return result;
}
} // namespace

bool isRegularFile (const std::string& utf8Path)
{
    const auto wide = widen (utf8Path);
    if (wide.empty())
        return false;
    const DWORD attributes = GetFileAttributesW (wide.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

#else

namespace
{
/** At most maxBytes of the regular file at utf8Path, and its size when opened; a file larger
    than sizeCap is tooLarge before anything is read.
*/
ReadResult readStart (const std::string& utf8Path, std::size_t maxBytes, unsigned long long sizeCap,
                      std::string& out, unsigned long long& fileSize)
{
    out.clear();
    fileSize = 0;

    // O_NONBLOCK: opening a FIFO without a writer would otherwise wait forever.
    const int fd = ::open (utf8Path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return ReadResult::unreadable;

    ReadResult result = ReadResult::ok;
    struct stat st {};

    if (::fstat (fd, &st) != 0 || ! S_ISREG (st.st_mode) || st.st_size < 0)
        result = ReadResult::unreadable;
    else if ((unsigned long long) st.st_size > sizeCap)
        result = ReadResult::tooLarge;
    else
    {
        fileSize = (unsigned long long) st.st_size;
        char buffer[16384];

        while (out.size() < maxBytes)
        {
            const auto got = ::read (fd, buffer, std::min (sizeof (buffer), maxBytes - out.size()));
            if (got < 0)
            {
                if (errno == EINTR)
                    continue;
                result = ReadResult::unreadable;
                break;
            }
            if (got == 0)
                break;
            out.append (buffer, (std::size_t) got);
        }
    }

    ::close (fd);
    if (result != ReadResult::ok)
    {
        out.clear();
        fileSize = 0;
    }
    return result;
}
} // namespace

bool isRegularFile (const std::string& utf8Path)
{
    struct stat info {};
    // stat follows links, so a link is judged by its target.
    return stat (utf8Path.c_str(), &info) == 0 && S_ISREG (info.st_mode);
}

#endif

ReadResult readRegularFile (const std::string& utf8Path, std::size_t limit, std::string& out)
{
    // The size may change while reading: one byte past limit tells a file grown beyond it.
    unsigned long long size = 0;
    const auto result = readStart (utf8Path, limit == SIZE_MAX ? limit : limit + 1, limit, out, size);
    if (result == ReadResult::ok && out.size() > limit)
    {
        out.clear();
        return ReadResult::tooLarge;
    }
    return result;
}

ReadResult readRegularFileHead (const std::string& utf8Path, std::size_t headLimit, std::string& head,
                                unsigned long long& fileSize)
{
    return readStart (utf8Path, headLimit, ULLONG_MAX, head, fileSize);
}

} // namespace platform
