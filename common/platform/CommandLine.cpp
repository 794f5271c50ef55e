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

juce::StringArray splitNulEnded (const std::string& bytes)
{
    juce::StringArray args;
    for (size_t start = 0;;)
    {
        const auto end = bytes.find ('\0', start);
        if (end == std::string::npos)
            return args;
        args.add (juce::String::fromUTF8 (bytes.data() + start, (int) (end - start)));
        start = end + 1;
    }
}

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
    auto bytes = readProcFile ("/proc/self/cmdline");
    if (bytes.empty())
        return juce::JUCEApplicationBase::getCommandLineParameterArray();

    // Each argument ends in a NUL (a process that rewrote its own may have lost the last
    // one); the first is the program path.
    if (bytes.back() != '\0')
        bytes += '\0';
    auto args = splitNulEnded (bytes);
    args.remove (0);
    return args;
}

#endif

} // namespace platform
