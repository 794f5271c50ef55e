#include "FileReplace.h"

#include <algorithm>
#include <atomic>

#if defined (_WIN32)
 #ifndef WIN32_LEAN_AND_MEAN
  #define WIN32_LEAN_AND_MEAN
 #endif
 #include <windows.h>

 #include "WideText.h"
#else
 #include <cerrno>
 #include <climits>
 #include <cstdlib>
 #include <fcntl.h>
 #include <sys/stat.h>
 #include <unistd.h>
#endif

namespace platform
{

#if defined (_WIN32)

ReplaceResult replaceFileContents (const std::string& utf8Path, const std::string& bytes)
{
    const auto target = widen (utf8Path);
    if (target.empty())
        return ReplaceResult::failed;

    const DWORD attributes = GetFileAttributesW (target.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES)
    {
        if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
            return ReplaceResult::failed;
        if ((attributes & FILE_ATTRIBUTE_READONLY) != 0)
            return ReplaceResult::readOnly;
    }

    const auto temp = target + L".saving";
    HANDLE h = CreateFileW (temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return ReplaceResult::failed;

    bool written = true;
    std::size_t done = 0;
    while (written && done < bytes.size())
    {
        DWORD wrote = 0;
        const auto chunk = (DWORD) std::min<std::size_t> (bytes.size() - done, 1 << 20);
        written = WriteFile (h, bytes.data() + done, chunk, &wrote, nullptr) != 0 && wrote > 0;
        done += wrote;
    }
    written = written && FlushFileBuffers (h) != 0;
    CloseHandle (h);

    if (! written || MoveFileExW (temp.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) == 0)
    {
        DeleteFileW (temp.c_str());
        return ReplaceResult::failed;
    }
    return ReplaceResult::ok;
}

#else

namespace
{
std::string folderOf (const std::string& path)
{
    const auto slash = path.rfind ('/');
    return slash == std::string::npos ? std::string (".") : (slash == 0 ? std::string ("/") : path.substr (0, slash));
}

// The path that links lead to in the end; the path itself when it is no link. Empty for a
// loop or a chain too long to follow.
std::string finalTarget (std::string path)
{
    for (int hops = 0; hops < 40; ++hops)
    {
        struct stat info {};
        if (lstat (path.c_str(), &info) != 0 || ! S_ISLNK (info.st_mode))
            return path;

        char buffer[PATH_MAX];
        const auto n = readlink (path.c_str(), buffer, sizeof (buffer) - 1);
        if (n <= 0)
            return {};
        const std::string link (buffer, (std::size_t) n);
        path = link.front() == '/' ? link : folderOf (path) + "/" + link;
    }
    return {};
}

bool writeAll (int fd, const std::string& bytes)
{
    std::size_t done = 0;
    while (done < bytes.size())
    {
        const auto n = ::write (fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += (std::size_t) n;
    }
    return true;
}
} // namespace

ReplaceResult replaceFileContents (const std::string& utf8Path, const std::string& bytes)
{
    const auto target = finalTarget (utf8Path);
    if (target.empty())
        return ReplaceResult::failed;

    struct stat info {};
    const bool exists = stat (target.c_str(), &info) == 0;
    if (exists)
    {
        if (! S_ISREG (info.st_mode))
            return ReplaceResult::failed;
        // No write bit counts as read-only also for root, whom access() lets write anything.
        if ((info.st_mode & 0222) == 0 || access (target.c_str(), W_OK) != 0)
            return ReplaceResult::readOnly;
    }

    // Created with 0666 so that the user's umask decides a new file's permissions; an old
    // file's own are given back below.
    static std::atomic<unsigned> counter { 0 };
    std::string temp;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt)
    {
        temp = target + ".saving-" + std::to_string ((long) getpid()) + "-" + std::to_string (++counter);
        fd = ::open (temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
        if (fd < 0 && errno != EEXIST)
            break;
    }
    if (fd < 0)
        return ReplaceResult::failed;

    const bool written = (! exists || fchmod (fd, info.st_mode & 07777) == 0) && writeAll (fd, bytes) && fsync (fd) == 0;
    const bool closed = ::close (fd) == 0;

    if (! written || ! closed || rename (temp.c_str(), target.c_str()) != 0)
    {
        unlink (temp.c_str());
        return ReplaceResult::failed;
    }
    return ReplaceResult::ok;
}

#endif

} // namespace platform
