#include "CommandLine.h"

#include <juce_events/juce_events.h>

#if ! defined (_WIN32)
 #include <fcntl.h>
 #include <unistd.h>
#endif

#if defined (_WIN32)
 #include <windows.h>
#endif

namespace platform
{

#if defined (_WIN32)

juce::String processCommandLine()
{
    if (auto* line = GetCommandLineW())
        return juce::String (line);
    return {};
}

#else

static std::string readProcFile (const char* path)
{
    // Files under /proc report size 0, so read until the end.
    std::string bytes;
    const int fd = ::open (path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return bytes;
    char buffer[4096];
    for (;;)
    {
        const auto n = ::read (fd, buffer, sizeof (buffer));
        if (n <= 0)
            break;
        bytes.append (buffer, (size_t) n);
    }
    ::close (fd);
    return bytes;
}

static juce::StringArray splitNulSeparated (const std::string& bytes)
{
    juce::StringArray parts;
    size_t start = 0;
    while (start < bytes.size())
    {
        auto end = bytes.find ('\0', start);
        if (end == std::string::npos)
            end = bytes.size();
        parts.add (juce::String::fromUTF8 (bytes.data() + start, (int) (end - start)));
        start = end + 1;
    }
    return parts;
}

juce::String processCommandLine()
{
    auto args = splitNulSeparated (readProcFile ("/proc/self/cmdline"));
    if (args.isEmpty())
        return juce::JUCEApplicationBase::getCommandLineParameters();

    for (auto& a : args)
        if (a.containsAnyOf (" \t\r\n"))
            a = a.quoted();
    return args.joinIntoString (" ");
}

#endif

} // namespace platform
