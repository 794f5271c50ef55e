#pragma once

// UTF-8 and the UTF-16 of Windows' wide calls, for the Windows sides of the platform layer.

#if defined (_WIN32)
 #ifndef WIN32_LEAN_AND_MEAN
  #define WIN32_LEAN_AND_MEAN
 #endif
 #include <windows.h>

 #include <string>

namespace platform
{

/** The UTF-16 of utf8; empty when utf8 is empty or not valid UTF-8. */
inline std::wstring widen (const std::string& utf8)
{
    if (utf8.empty())
        return {};

    const int n = MultiByteToWideChar (CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), (int) utf8.size(), nullptr, 0);
    if (n <= 0)
        return {};

    std::wstring wide ((size_t) n, L'\0');
    MultiByteToWideChar (CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), (int) utf8.size(), wide.data(), n);
    return wide;
}

/** The UTF-8 of a NUL-ended wide string; empty for null or empty. */
inline std::string narrow (const wchar_t* wide)
{
    if (wide == nullptr)
        return {};

    const int n = WideCharToMultiByte (CP_UTF8, 0, wide, -1, nullptr, 0, nullptr, nullptr);
    if (n <= 1)
        return {};

    std::string utf8 ((size_t) n, '\0');
    WideCharToMultiByte (CP_UTF8, 0, wide, -1, utf8.data(), n, nullptr, nullptr);
    utf8.resize ((size_t) n - 1);
    return utf8;
}

} // namespace platform
#endif
