#pragma once

// A shared library loaded at run time: dlopen on Linux, LoadLibraryW on Windows.
//
//     platform::DynamicLibrary lib ("/path/to/libX.so");
//     if (auto* f = (int (*)()) lib.symbol ("Entry")) f();
//
// Every object holds its own reference; the system counts them, so several objects may
// hold the same file and each closes only its own.

#include <string>

namespace platform
{

class DynamicLibrary
{
public:
    DynamicLibrary() = default;

    /** Opens a library by its path (UTF-8), only when isLoadableLibraryFile passes it (the
        file may still change between that check and the load); on failure isOpen answers false.
    */
    explicit DynamicLibrary (const std::string& utf8Path);
    ~DynamicLibrary();

    DynamicLibrary (const DynamicLibrary&) = delete;
    DynamicLibrary& operator= (const DynamicLibrary&) = delete;

    /** Closes what was open, then opens path. Returns isOpen. */
    bool open (const std::string& utf8Path);
    void close();
    bool isOpen() const { return handle != nullptr; }

    /** The address of an exported entry, or null when the library or the entry is missing. */
    void* symbol (const char* name) const;

    /** The system's handle (dlopen's, or the HMODULE), for entries that want it. */
    void* nativeHandle() const { return handle; }

private:
    void* handle = nullptr;
};

} // namespace platform
