#include "DynamicLibrary.h"

#include "LibraryFile.h"

#if defined (_WIN32)
 #ifndef WIN32_LEAN_AND_MEAN
  #define WIN32_LEAN_AND_MEAN
 #endif
 #include <windows.h>

 #include "WideText.h"
#else
 #include <dlfcn.h>
#endif

namespace platform
{

DynamicLibrary::DynamicLibrary (const std::string& utf8Path) { open (utf8Path); }
DynamicLibrary::~DynamicLibrary() { close(); }

#if defined (_WIN32)

bool DynamicLibrary::open (const std::string& utf8Path)
{
    close();
    const auto wide = widen (utf8Path);
    if (! wide.empty() && isLoadableLibraryFile (utf8Path))
        handle = (void*) LoadLibraryW (wide.c_str());
    return isOpen();
}

void DynamicLibrary::close()
{
    if (handle != nullptr)
        FreeLibrary ((HMODULE) handle);
    // Clearing the handle makes a repeated close harmless, such as the destructor's after an
    // explicit one.
    handle = nullptr;
}

void* DynamicLibrary::symbol (const char* name) const
{
    return handle != nullptr ? (void*) GetProcAddress ((HMODULE) handle, name) : nullptr;
}

#else

bool DynamicLibrary::open (const std::string& utf8Path)
{
    close();
    // A bare file name would make dlopen search the system's library path; a file that is
    // no library of this machine, or is cut short, must never reach the loader.
    if (utf8Path.find ('/') != std::string::npos && isLoadableLibraryFile (utf8Path))
        handle = dlopen (utf8Path.c_str(), RTLD_NOW | RTLD_LOCAL);
    return isOpen();
}

void DynamicLibrary::close()
{
    if (handle != nullptr)
        dlclose (handle);
    handle = nullptr;
}

void* DynamicLibrary::symbol (const char* name) const
{
    // An address obtained here must not be used after close, which may unload the library.
    return handle != nullptr ? dlsym (handle, name) : nullptr;
}

#endif

} // namespace platform
