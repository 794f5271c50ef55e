#include "ExclusiveFile.h"

#if defined (_WIN32)
 #ifndef WIN32_LEAN_AND_MEAN
  #define WIN32_LEAN_AND_MEAN
 #endif
 #include <windows.h>

 #include "WideText.h"
#else
 #include <cerrno>
 #include <fcntl.h>
 #include <sys/file.h>
 #include <sys/stat.h>
 #include <unistd.h>
#endif

namespace platform
{

ExclusiveFile::~ExclusiveFile()
{
    close();
}

#if defined (_WIN32)

bool ExclusiveFile::open (const std::string& utf8Path)
{
    close();
    const auto wide = widen (utf8Path);
    if (wide.empty())
        return false;

    // Sharing reading only: while we hold it, nobody else can write, empty or delete it.
    // OPEN_ALWAYS empties nothing, so a refused open leaves another holder's file whole.
    HANDLE h = CreateFileW (wide.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return false;

    LARGE_INTEGER start {};
    if (GetFileType (h) != FILE_TYPE_DISK || ! SetFilePointerEx (h, start, nullptr, FILE_BEGIN) || ! SetEndOfFile (h))
    {
        CloseHandle (h);
        return false;
    }

    handle = reinterpret_cast<std::intptr_t> (h);
    return true;
}

bool ExclusiveFile::append (const char* data, std::size_t size)
{
    if (! isOpen())
        return false;

    auto h = reinterpret_cast<HANDLE> (handle);
    while (size > 0)
    {
        DWORD written = 0;
        const auto chunk = (DWORD) (size > 1u << 30 ? 1u << 30 : size);
        if (! WriteFile (h, data, chunk, &written, nullptr) || written == 0)
            return false;
        data += written;
        size -= written;
    }
    return true;
}

void ExclusiveFile::close()
{
    if (isOpen())
        CloseHandle (reinterpret_cast<HANDLE> (handle));
    handle = none;
}

#else

bool ExclusiveFile::open (const std::string& utf8Path)
{
    close();

    // O_NONBLOCK: a FIFO must not make the open wait for a reader; it is refused below.
    const int fd = ::open (utf8Path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0644);
    if (fd < 0)
        return false;

    struct stat st {};
    const bool ok = fstat (fd, &st) == 0 && S_ISREG (st.st_mode)
                    && fcntl (fd, F_SETFL, O_APPEND) == 0
                    && flock (fd, LOCK_EX | LOCK_NB) == 0   // emptied only once it is ours
                    && ftruncate (fd, 0) == 0;
    if (! ok)
    {
        ::close (fd);
        return false;
    }

    handle = fd;
    return true;
}

bool ExclusiveFile::append (const char* data, std::size_t size)
{
    if (! isOpen())
        return false;

    while (size > 0)
    {
        const auto n = ::write ((int) handle, data, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        size -= (std::size_t) n;
    }
    return true;
}

void ExclusiveFile::close()
{
    if (isOpen())
        ::close ((int) handle);   // releases the lock
    handle = none;
}

#endif

} // namespace platform
