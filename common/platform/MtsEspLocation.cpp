/*
 * Builds the two library paths from a folder plus a fixed tail. On Windows the loader path asks
 * the shell and the test path reads an environment variable, so the two can differ; elsewhere one
 * function serves both. Each has a fixed path to fall back on.
 */
#include "MtsEspLocation.h"

#if defined (_WIN32)
 #ifndef WIN32_LEAN_AND_MEAN
  #define WIN32_LEAN_AND_MEAN
 #endif
 #include <windows.h>
 #include <knownfolders.h>
 #include <shlobj.h>

 #include "WideText.h"
#else
 #include <cstdlib>
#endif

namespace platform
{

#if defined (_WIN32)

static const char* const libraryTail = "\\MTS-ESP\\LIBMTS.dll";

std::string mtsEspLoadPath()
{
    std::string folder;
    PWSTR path = nullptr;
    if (SUCCEEDED (SHGetKnownFolderPath (FOLDERID_ProgramFilesCommon, 0, nullptr, &path)))
        folder = narrow (path);
    // The caller frees the buffer even when the lookup failed; a null pointer is accepted.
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
    // Zero means unset or empty; a value that does not fit returns the needed size instead,
    // leaving nothing usable in the buffer.
    if (n > 0 && n < sizeof (buffer) / sizeof (buffer[0]))
        folder = narrow (buffer);
    return folder + libraryTail;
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

#endif

} // namespace platform
