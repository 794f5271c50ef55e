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
    while (bundle.size() > 1 && bundle.back() == '/')
        bundle.pop_back();

    const auto slash = bundle.find_last_of ('/');
    auto name = slash == std::string::npos ? bundle : bundle.substr (slash + 1);
    const auto dot = name.find_last_of ('.');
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
