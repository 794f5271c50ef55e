/*
 * Looks for a running program by its bare file name and lists the program folders. Windows walks a
 * process snapshot, Linux the numbered folders under /proc; both stop at the first match and
 * answer false when the list cannot be had.
 */
#include "Processes.h"

#if defined (_WIN32)
 #include <windows.h>
 #include <tlhelp32.h>
#else
 #include <fcntl.h>
 #include <unistd.h>
#endif

namespace platform
{

#if defined (_WIN32)

bool isProcessRunning (const juce::String& exeName)
{
    HANDLE snapshot = CreateToolhelp32Snapshot (TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE)
        return false;

    PROCESSENTRY32W entry {};
    // Process32FirstW fails unless the size is set beforehand.
    entry.dwSize = sizeof (entry);
    bool found = false;
    for (BOOL ok = Process32FirstW (snapshot, &entry); ok && ! found; ok = Process32NextW (snapshot, &entry))
        found = juce::String (entry.szExeFile).equalsIgnoreCase (exeName);

    CloseHandle (snapshot);
    return found;
}

juce::Array<juce::File> programFilesFolders()
{
    return { juce::File::getSpecialLocation (juce::File::globalApplicationsDirectoryX86),
             juce::File::getSpecialLocation (juce::File::globalApplicationsDirectory) };
}

#else

bool isProcessRunning (const juce::String& exeName)
{
    juce::File proc ("/proc");
    if (! proc.isDirectory())
        return false;

    for (const auto& entry : juce::RangedDirectoryIterator (proc, false, "*", juce::File::findDirectories))
    {
        const auto dir = entry.getFile();
        // Processes are the folders named by their number; the rest of /proc is skipped.
        if (! dir.getFileName().containsOnly ("0123456789"))
            continue;

        // argv[0] rather than comm, which the kernel cuts at 15 characters. Only its start
        // is needed; /proc files report size 0, so read them directly.
        char buffer[4096];
        const int fd = ::open (dir.getChildFile ("cmdline").getFullPathName().toRawUTF8(), O_RDONLY | O_CLOEXEC);
        // A process may end between the listing and this open, so a failure only skips it.
        if (fd < 0)
            continue;
        const auto n = ::read (fd, buffer, sizeof (buffer) - 1);
        ::close (fd);
        // Kernel threads have an empty command line.
        if (n <= 0)
            continue;
        // The read left one byte spare for this NUL. Arguments are NUL-separated, so the string
        // ends after argv[0]: "/usr/bin/foo" gives "foo", and a name without a slash stays whole.
        buffer[n] = 0;
        const auto name = juce::String::fromUTF8 (buffer).fromLastOccurrenceOf ("/", false, false);
        if (name.equalsIgnoreCase (exeName))
            return true;
    }
    return false;
}

juce::Array<juce::File> programFilesFolders()
{
    return {};
}

#endif

} // namespace platform
