#include "MtsEspLocation.h"

#if defined (_WIN32)
 #ifndef WIN32_LEAN_AND_MEAN
  #define WIN32_LEAN_AND_MEAN
 #endif
 #include <windows.h>
 #include <knownfolders.h>
 #include <shlobj.h>
#else
 #include <cstdlib>
 #include <sys/stat.h>
#endif

namespace platform
{

#if defined (_WIN32)

static std::string narrow (const wchar_t* wide)
{
    const int n = WideCharToMultiByte (CP_UTF8, 0, wide, -1, nullptr, 0, nullptr, nullptr);
    if (n <= 1)
        return {};

    std::string utf8 ((size_t) n, '\0');
    WideCharToMultiByte (CP_UTF8, 0, wide, -1, utf8.data(), n, nullptr, nullptr);
    utf8.resize ((size_t) n - 1);
    return utf8;
}

static std::wstring widen (const std::string& utf8)
{
    const int n = MultiByteToWideChar (CP_UTF8, 0, utf8.c_str(), -1, nullptr, 0);
    if (n <= 1)
        return {};

    std::wstring wide ((size_t) n, L'\0');
    MultiByteToWideChar (CP_UTF8, 0, utf8.c_str(), -1, wide.data(), n);
    wide.resize ((size_t) n - 1);
    return wide;
}

static const char* const libraryTail = "\\MTS-ESP\\LIBMTS.dll";

std::string mtsEspLoadPath()
{
    std::string folder;
    PWSTR path = nullptr;
    if (SUCCEEDED (SHGetKnownFolderPath (FOLDERID_ProgramFilesCommon, 0, nullptr, &path)))
        folder = narrow (path);
    CoTaskMemFree (path);

    if (folder.empty())
        folder = "C:\\Program Files\\Common Files";
    return folder + libraryTail;
}

std::string mtsEspInstallTestPath()
{
    std::string folder = "C:\\Program Files\\Common Files";
    wchar_t buffer[32768];
    const DWORD n = GetEnvironmentVariableW (L"CommonProgramFiles", buffer, (DWORD) (sizeof (buffer) / sizeof (buffer[0])));
    if (n > 0 && n < sizeof (buffer) / sizeof (buffer[0]))
        folder = narrow (buffer);
    return folder + libraryTail;
}

bool isRegularFile (const std::string& utf8Path)
{
    const auto wide = widen (utf8Path);
    if (wide.empty())
        return false;
    const DWORD attributes = GetFileAttributesW (wide.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

#else

std::string mtsEspLoadPath()
{
    const char* folder = std::getenv ("CommonProgramFiles");
    if (folder != nullptr && *folder != '\0')
        return std::string (folder) + "/MTS-ESP/libMTS.so";
    return "/usr/local/lib/libMTS.so";
}

std::string mtsEspInstallTestPath() { return mtsEspLoadPath(); }

bool isRegularFile (const std::string& utf8Path)
{
    struct stat info {};
    return stat (utf8Path.c_str(), &info) == 0 && S_ISREG (info.st_mode);
}

#endif

} // namespace platform
