/*
 * Works out which file the system loader opens for a plug-in path, so that it can be checked
 * before loading, and lays out class ids as bytes. vst3ModuleIsLoadable sends its path through
 * vst3ModuleFile, whose result depends on the platform. No state is kept between calls.
 */
#include "Vst3Module.h"

#include "LibraryFile.h"

#if ! defined (_WIN32)
 #include <sys/utsname.h>
#endif

namespace platform
{

#if defined (_WIN32)

std::string vst3ModuleFile (const std::string& utf8Path)
{
    return utf8Path;
}

#else

std::string vst3ModuleFile (const std::string& utf8Path)
{
    auto bundle = utf8Path;
    // A trailing slash would leave the name below empty; the size test keeps a lone "/".
    while (bundle.size() > 1 && bundle.back() == '/')
        bundle.pop_back();

    const auto slash = bundle.find_last_of ('/');
    auto name = slash == std::string::npos ? bundle : bundle.substr (slash + 1);
    const auto dot = name.find_last_of ('.');
    // Only the last extension goes: "/p/My.Synth.vst3" gives "My.Synth".
    if (dot != std::string::npos)
        name.erase (dot);

    // The machine name as the hosting asks uname for it (x86_64, aarch64, ...).
    struct utsname system {};
    const std::string machine = uname (&system) == 0 ? system.machine : "";

    return bundle + "/Contents/" + machine + "-linux/" + name + ".so";
}

#endif

bool vst3ModuleIsLoadable (const std::string& utf8Path)
{
    return ! utf8Path.empty() && isLoadableLibraryFile (vst3ModuleFile (utf8Path));
}

} // namespace platform

void platform::vst3ClassIdBytes (const unsigned int (&words)[4], char (&bytes)[16])
{
   #if defined (_WIN32)
    for (int i = 0; i < 4; ++i) bytes[i] = (char) (words[0] >> (8 * i));
    // With words[1] = 0x11223344 these four bytes are 22 11 44 33.
    bytes[4] = (char) (words[1] >> 16); bytes[5] = (char) (words[1] >> 24);
    bytes[6] = (char) words[1];         bytes[7] = (char) (words[1] >> 8);
   #else
    for (int i = 0; i < 4; ++i) bytes[i] = (char) (words[0] >> (24 - 8 * i));
    for (int i = 0; i < 4; ++i) bytes[4 + i] = (char) (words[1] >> (24 - 8 * i));
   #endif
    for (int w = 2; w < 4; ++w)
        for (int i = 0; i < 4; ++i)
            bytes[4 * w + i] = (char) (words[w] >> (24 - 8 * i));
}
