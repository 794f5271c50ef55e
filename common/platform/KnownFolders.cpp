/*
 * Finds the user's home, application-data and documents folders, and falls back step by step when
 * a source gives nothing usable. On Windows each lookup is one shell query converted to UTF-8.
 * Elsewhere the home folder comes first, because both the user-dirs file and the default paths are
 * built from it; without a home the other lookups return empty. Nothing is cached, so each call
 * sees the current environment and file. No folder is created here.
 */
#include "KnownFolders.h"

#include "RegularFile.h"

#if defined (_WIN32)
 #ifndef WIN32_LEAN_AND_MEAN
  #define WIN32_LEAN_AND_MEAN
 #endif
 #include <windows.h>
 #include <shlobj.h>

 #include "WideText.h"
#else
 #include <cstdlib>
 #include <pwd.h>
 #include <sys/stat.h>
 #include <unistd.h>
#endif

namespace platform
{

#if defined (_WIN32)

namespace
{
std::string shellFolder (int csidl)
{
    // Zero-filled and larger than the MAX_PATH characters the shell call may write.
    wchar_t path[MAX_PATH + 256] {};
    // Only S_OK counts: S_FALSE, a success code for a folder that does not exist, gives an empty
    // path too.
    if (SHGetFolderPathW (nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, path) != S_OK)
        return {};
    return narrow (path);
}
} // namespace

std::string homeFolder()         { return shellFolder (CSIDL_PROFILE); }
std::string userAppDataFolder()  { return shellFolder (CSIDL_APPDATA); }
std::string documentsFolder()    { return shellFolder (CSIDL_PERSONAL); }

bool isFolder (const std::string& utf8Path)
{
    const auto wide = widen (utf8Path);
    if (wide.empty())
        return false;
    const DWORD attributes = GetFileAttributesW (wide.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

#else

namespace
{
bool isBlank (char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

std::string trimmed (const std::string& s)
{
    std::size_t b = 0, e = s.size();
    while (b < e && isBlank (s[b]))
        ++b;
    while (e > b && isBlank (s[e - 1]))
        --e;
    return s.substr (b, e - b);
}

// The search resumes after the inserted text, so a replacement that itself contains what cannot
// loop forever.
void replaceAll (std::string& s, const std::string& what, const std::string& with)
{
    for (auto at = s.find (what); at != std::string::npos; at = s.find (what, at + with.size()))
        s.replace (at, what.size(), with);
}

// The folder a line of user-dirs.dirs names for key, read as JUCE 7 reads it: the first line
// that starts with the key (after blanks) and names an existing folder.
std::string userDirsEntry (const std::string& home, const char* key)
{
    std::string text;
    if (readRegularFile (home + "/.config/user-dirs.dirs", userDirsLimit, text) != ReadResult::ok)
        return {};

    const std::string prefix (key);
    std::size_t start = 0;
    while (start < text.size())
    {
        auto end = text.find ('\n', start);
        if (end == std::string::npos)
            end = text.size();
        auto line = text.substr (start, end - start);
        start = end + 1;

        std::size_t b = 0;
        while (b < line.size() && isBlank (line[b]))
            ++b;
        // A commented-out line starts with # and fails here. b is at most line.size(), so compare
        // cannot throw on a blank line.
        if (line.compare (b, prefix.size(), prefix) != 0)
            continue;

        replaceAll (line, "$HOME", home);
        const auto eq = line.find ('=');
        if (eq == std::string::npos)
            continue;
        auto value = trimmed (line.substr (eq + 1));
        // With home /home/u, the value "$HOME/Docs" in quotes is by now "/home/u/Docs" and loses
        // both quotes. An opening quote without its partner is dropped alone; the size test keeps
        // a single quote character from counting as both ends.
        if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
            value = value.substr (1, value.size() - 2);
        else if (! value.empty() && (value.front() == '"' || value.front() == '\''))
            value = value.substr (1);

        // A relative path would depend on the working directory, so it is refused. A rejected
        // value does not end the search: a later line with the same key may still match.
        if (! value.empty() && value.front() == '/' && isFolder (value))
            return value;
    }
    return {};
}
} // namespace

std::string homeFolder()
{
    // An unset, empty or relative HOME falls through to the account entry, which must be absolute
    // as well.
    if (const char* home = std::getenv ("HOME"); home != nullptr && home[0] == '/')
        return home;
    if (const auto* account = getpwuid (getuid()); account != nullptr && account->pw_dir != nullptr
                                                      && account->pw_dir[0] == '/')
        return account->pw_dir;
    return {};
}

std::string userAppDataFolder()
{
    const auto home = homeFolder();
    if (home.empty())
        return {};
    const auto entry = userDirsEntry (home, "XDG_CONFIG_HOME");
    return entry.empty() ? home + "/.config" : entry;
}

std::string documentsFolder()
{
    const auto home = homeFolder();
    if (home.empty())
        return {};
    const auto entry = userDirsEntry (home, "XDG_DOCUMENTS_DIR");
    return entry.empty() ? home + "/Documents" : entry;
}

bool isFolder (const std::string& utf8Path)
{
    struct stat info {};
    return ! utf8Path.empty() && stat (utf8Path.c_str(), &info) == 0 && S_ISDIR (info.st_mode);
}

#endif

std::string existingDocumentsFolder()
{
    // The result is checked only for documents; the home folder is returned even if it does not
    // exist.
    const auto documents = documentsFolder();
    return isFolder (documents) ? documents : homeFolder();
}

} // namespace platform
