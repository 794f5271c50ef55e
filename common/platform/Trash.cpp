/*
 * Moves a file or folder to the user's trash instead of deleting it. Windows leaves the work to
 * the shell. Linux compares the device of the item's parent folder with that of the home trash:
 * when they match the item goes there, otherwise into a trash folder at the top of its own mount.
 * Either way it is moved by a rename, which cannot cross file systems, after a record with its old
 * path and the date has been written.
 */
#include "Trash.h"

#if defined (_WIN32)
 #ifndef WIN32_LEAN_AND_MEAN
  #define WIN32_LEAN_AND_MEAN
 #endif
 #include <windows.h>
 #include <shellapi.h>

 #include "WideText.h"
#else
 #include <cerrno>
 #include <cstdio>
 #include <cstdlib>
 #include <ctime>
 #include <fcntl.h>
 #include <pwd.h>
 #include <sys/stat.h>
 #include <unistd.h>
#endif

namespace platform
{

#if defined (_WIN32)

bool moveToTrash (const std::string& utf8Path)
{
    auto list = widen (utf8Path);
    if (list.empty())
        return false;

    // SHFileOperation wants a list ended by two NULs: one here, one from c_str.
    list.push_back (L'\0');

    // Existence is tested first, so that the path being gone afterwards shows the move took place.
    if (GetFileAttributesW (list.c_str()) == INVALID_FILE_ATTRIBUTES)
        return false;

    SHFILEOPSTRUCTW op {};
    op.wFunc = FO_DELETE;
    op.pFrom = list.c_str();
    op.fFlags = FOF_ALLOWUNDO | FOF_NOCONFIRMATION | FOF_SILENT | FOF_NOERRORUI;

    // The return code alone is not enough: an aborted operation or a path that still exists counts
    // as failure too.
    return SHFileOperationW (&op) == 0 && ! op.fAnyOperationsAborted
            && GetFileAttributesW (list.c_str()) == INVALID_FILE_ATTRIBUTES;
}

#else

namespace
{
    // "/a/b" gives "/a", "/a" gives "/" and "a" gives ".". Both "/" and "." are their own parent,
    // which is what ends the climbs in makeDirectories and deviceOf.
    std::string parentOf (const std::string& path)
    {
        const auto slash = path.find_last_of ('/');
        if (slash == std::string::npos)
            return ".";
        return slash == 0 ? std::string ("/") : path.substr (0, slash);
    }

    std::string nameOf (const std::string& path)
    {
        const auto slash = path.find_last_of ('/');
        return slash == std::string::npos ? path : path.substr (slash + 1);
    }

    bool isDirectory (const std::string& path)
    {
        struct stat st {};
        // lstat does not follow links, so a link to a directory answers false.
        return ::lstat (path.c_str(), &st) == 0 && S_ISDIR (st.st_mode);
    }

    // mkdir -p with mode 0700 for the parts it creates.
    bool makeDirectories (const std::string& path)
    {
        if (path.empty() || isDirectory (path))
            return ! path.empty();

        const auto parent = parentOf (path);
        if (parent != path && ! makeDirectories (parent))
            return false;

        // Another process may create the folder between the test and this call; that is fine as
        // long as it is a real directory.
        return ::mkdir (path.c_str(), 0700) == 0 || (errno == EEXIST && isDirectory (path));
    }

    std::string homeFolder()
    {
        if (const char* home = std::getenv ("HOME"); home != nullptr && *home == '/')
            return home;
        if (const auto* pw = ::getpwuid (::getuid()); pw != nullptr && pw->pw_dir != nullptr)
            return pw->pw_dir;
        return {};
    }

    std::string homeTrash()
    {
        // A relative value is ignored, as it would depend on the working directory.
        if (const char* data = std::getenv ("XDG_DATA_HOME"); data != nullptr && *data == '/')
            return std::string (data) + "/Trash";

        const auto home = homeFolder();
        return home.empty() ? std::string() : home + "/.local/share/Trash";
    }

    // The device of path, or of its nearest existing ancestor (the home trash may not exist yet).
    bool deviceOf (std::string path, dev_t& device)
    {
        for (;;)
        {
            struct stat st {};
            if (::stat (path.c_str(), &st) == 0)
            {
                device = st.st_dev;
                return true;
            }

            const auto parent = parentOf (path);
            if (parent == path)
                return false;
            path = parent;
        }
    }

    // The mount point of folder: the highest ancestor on the same device.
    std::string mountTopOf (std::string folder, dev_t device)
    {
        // With a volume mounted at /mnt/usb, "/mnt/usb/a/b" climbs to "/mnt/usb" and stops,
        // because /mnt is on another device.
        while (folder != "/")
        {
            const auto parent = parentOf (folder);
            struct stat st {};
            if (::stat (parent.c_str(), &st) != 0 || st.st_dev != device)
                break;
            folder = parent;
        }
        return folder;
    }

    std::string percentEncoded (const std::string& path)
    {
        static const char* hex = "0123456789ABCDEF";
        std::string out;

        for (const unsigned char c : path)
        {
            // Explicit ranges keep the result independent of the locale. Other bytes are encoded
            // one by one: a space becomes %20, a UTF-8 "é" %C3%A9. The unsigned char keeps the hex
            // index within 0 to 15.
            const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')
                                || c == '/' || c == '-' || c == '_' || c == '.' || c == '~';
            if (plain)
            {
                out += (char) c;
            }
            else
            {
                out += '%';
                out += hex[c >> 4];
                out += hex[c & 15];
            }
        }
        return out;
    }

    std::string deletionDate()
    {
        const std::time_t now = std::time (nullptr);
        std::tm local {};
        ::localtime_r (&now, &local);
        char text[32] {};
        std::strftime (text, sizeof (text), "%Y-%m-%dT%H:%M:%S", &local);
        return text;
    }

    bool writeAll (int fd, const std::string& text)
    {
        std::size_t done = 0;
        while (done < text.size())
        {
            // A write may take only part of the text, so each round continues at the first
            // unwritten byte.
            const auto n = ::write (fd, text.data() + done, text.size() - done);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return false;
            done += (std::size_t) n;
        }
        return true;
    }

    // The name in the bin: the original one, else "stem.2.ext", "stem.3.ext", ...
    std::string candidateName (const std::string& name, int attempt)
    {
        if (attempt <= 1)
            return name;

        auto dot = name.find_last_of ('.');
        // Only the last dot splits the name: "a.tar.gz" becomes "a.tar.2.gz". A leading dot is no
        // extension, so ".bashrc" becomes ".bashrc.2", as does a name with no dot: "notes.2".
        if (dot == 0 || dot == std::string::npos)
            dot = name.size();
        return name.substr (0, dot) + "." + std::to_string (attempt) + name.substr (dot);
    }

    // Moves path into trash (which holds files/ and info/). infoPath is what the record names.
    bool moveInto (const std::string& trash, const std::string& path, const std::string& infoPath)
    {
        const auto files = trash + "/files";
        const auto info = trash + "/info";
        if (! makeDirectories (files) || ! makeDirectories (info))
            return false;

        const auto name = nameOf (path);
        // The record keeps the original path, whatever numbered name the item gets in the bin.
        const auto record = "[Trash Info]\nPath=" + percentEncoded (infoPath)
                          + "\nDeletionDate=" + deletionDate() + "\n";

        for (int attempt = 1; attempt < 10000; ++attempt)
        {
            const auto candidate = candidateName (name, attempt);
            const auto infoFile = info + "/" + candidate + ".trashinfo";
            const auto target = files + "/" + candidate;

            // The record is made first and exclusively: it reserves the name against others.
            const int fd = ::open (infoFile.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
            if (fd < 0)
            {
                // A taken name leads to the next candidate; any other error would recur, so it
                // ends the attempt.
                if (errno == EEXIST)
                    continue;
                return false;
            }

            struct stat st {};
            // rename would silently replace an existing file, hence this test; lstat also notices
            // a dangling link.
            if (::lstat (target.c_str(), &st) == 0)
            {
                // A stray file without a record holds this name; leave it alone.
                ::close (fd);
                ::unlink (infoFile.c_str());
                continue;
            }

            const bool written = writeAll (fd, record);
            const bool closed = ::close (fd) == 0;

            // The item moves only once its record is completely written and closed. If any step
            // fails, the record is removed again, so none is left without its item.
            if (written && closed && ::rename (path.c_str(), target.c_str()) == 0)
                return true;

            ::unlink (infoFile.c_str());
            return false;
        }
        return false;
    }

    // $topdir/.Trash/$uid when the administrator made a sticky .Trash there, else $topdir/.Trash-$uid.
    bool moveToTopTrash (const std::string& top, const std::string& path)
    {
        const auto uid = std::to_string (::getuid());
        const auto base = top == "/" ? std::string() : top;
        // The record holds a path relative to the mount: for top "/mnt/usb", "/mnt/usb/a/b.txt"
        // gives "a/b.txt". For "/" the base is empty, so that just the leading slash is cut.
        const auto relative = path.substr (base.size() + 1);

        struct stat st {};
        const auto shared = base + "/.Trash";
        // lstat rules out a link posing as .Trash. If the shared folder is unsuitable or the move
        // into it fails, the user's own folder below is tried.
        if (::lstat (shared.c_str(), &st) == 0 && S_ISDIR (st.st_mode) && (st.st_mode & S_ISVTX) != 0
             && moveInto (shared + "/" + uid, path, relative))
            return true;

        return moveInto (base + "/.Trash-" + uid, path, relative);
    }
}

bool moveToTrash (const std::string& utf8Path)
{
    // The path must be absolute for the climb to the mount point, and a trailing slash would leave
    // nameOf with an empty name.
    if (utf8Path.empty() || utf8Path[0] != '/' || utf8Path.back() == '/')
        return false;

    struct stat st {};
    // lstat lets a dangling link be trashed as an item of its own.
    if (::lstat (utf8Path.c_str(), &st) != 0)
        return false;

    dev_t fileDevice {};
    // The parent's device counts, not the item's: rename works on the folder entry, and a link's
    // target may lie on another device.
    if (! deviceOf (parentOf (utf8Path), fileDevice))
        return false;

    const auto home = homeTrash();
    dev_t homeDevice {};
    if (! home.empty() && deviceOf (home, homeDevice) && homeDevice == fileDevice)
        return moveInto (home, utf8Path, utf8Path);

    return moveToTopTrash (mountTopOf (parentOf (utf8Path), fileDevice), utf8Path);
}

#endif

} // namespace platform
