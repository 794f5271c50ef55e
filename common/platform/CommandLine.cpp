#include "CommandLine.h"

#include <juce_events/juce_events.h>

#if defined (_WIN32)
 #include <windows.h>
 #include <shellapi.h>
#else
 #include <fcntl.h>
 #include <unistd.h>
#endif

namespace platform
{

#if defined (_WIN32)

juce::StringArray processArguments()
{
    juce::StringArray args;
    int count = 0;
    if (auto** argv = CommandLineToArgvW (GetCommandLineW(), &count))
    {
        for (int i = 1; i < count; ++i)
            args.add (juce::String (argv[i]));
        LocalFree (argv);
    }
    return args;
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

juce::StringArray processArguments()
{
    const auto bytes = readProcFile ("/proc/self/cmdline");
    if (bytes.empty())
        return juce::JUCEApplicationBase::getCommandLineParameterArray();

    // Each argument ends in a NUL; the first is the program path.
    juce::StringArray args;
    size_t start = 0;
    for (bool first = true; start < bytes.size(); first = false)
    {
        auto end = bytes.find ('\0', start);
        if (end == std::string::npos)
            end = bytes.size();
        if (! first)
            args.add (juce::String::fromUTF8 (bytes.data() + start, (int) (end - start)));
        start = end + 1;
    }
    return args;
}

#endif

} // namespace platform
