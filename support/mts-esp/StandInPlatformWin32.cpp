#include "StandInPlatform.h"

#ifndef NOMINMAX
 #define NOMINMAX
#endif
#include <windows.h>
#include <aclapi.h>
#include <sddl.h>

#include <cstdlib>
#include <mutex>
#include <utility>
#include <vector>

namespace standin
{

namespace
{
// Each view with its mapping's handle. Built on first use: the first mapping is made while
// the library's globals are still being constructed.
struct Mappings
{
    std::mutex lock;
    std::vector<std::pair<void*, HANDLE>> views;
};

Mappings& mappings()
{
    static Mappings m;
    return m;
}

/** The current user's SID, as a copy we own; empty on failure. */
std::vector<BYTE> currentUserSid()
{
    HANDLE token = nullptr;
    if (! OpenProcessToken (GetCurrentProcess(), TOKEN_QUERY, &token))
        return {};

    DWORD size = 0;
    GetTokenInformation (token, TokenUser, nullptr, 0, &size);
    std::vector<BYTE> buffer (size);
    std::vector<BYTE> sid;
    if (size > 0 && GetTokenInformation (token, TokenUser, buffer.data(), size, &size))
    {
        auto* user = reinterpret_cast<TOKEN_USER*> (buffer.data());
        const DWORD sidLength = GetLengthSid (user->User.Sid);
        sid.resize (sidLength);
        CopySid (sidLength, sid.data(), user->User.Sid);
    }
    CloseHandle (token);
    return sid;
}

std::wstring sidString (const std::vector<BYTE>& sid)
{
    LPWSTR text = nullptr;
    if (sid.empty() || ! ConvertSidToStringSidW ((PSID) sid.data(), &text))
        return {};
    std::wstring result (text);
    LocalFree (text);
    return result;
}

bool ownedBy (HANDLE object, const std::vector<BYTE>& sid)
{
    PSID owner = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (GetSecurityInfo (object, SE_KERNEL_OBJECT, OWNER_SECURITY_INFORMATION,
                         &owner, nullptr, nullptr, nullptr, &descriptor) != ERROR_SUCCESS)
        return false;
    const bool same = owner != nullptr && EqualSid (owner, (PSID) sid.data());
    LocalFree (descriptor);
    return same;
}
} // namespace

std::string sharedStateName()
{
    const char* override = std::getenv ("BRISQUALEN_MTS_SHM");
    if (isValidStateName (override))
        return override;

    const auto sid = sidString (currentUserSid());
    std::string name = "/brisqualen-mts-";
    for (wchar_t c : sid)
        name += (c == L'-' || (c >= L'0' && c <= L'9') || (c >= L'A' && c <= L'Z')) ? (char) c : '_';
    return name;
}

void* mapSharedState (const std::string& name, std::size_t size)
{
    const auto sid = currentUserSid();
    const auto sidText = sidString (sid);
    if (sidText.empty())
        return nullptr;

    // Only the current user may open the mapping: others could spoof or retune our master.
    // The owner is named too: by default it is the token's default owner, which is the
    // Administrators group in an elevated process (and under Wine), and the next process
    // would then refuse the mapping as someone else's.
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    const std::wstring sddl = L"O:" + sidText + L"D:P(A;;GA;;;" + sidText + L")";
    if (! ConvertStringSecurityDescriptorToSecurityDescriptorW (sddl.c_str(), SDDL_REVISION_1,
                                                                &descriptor, nullptr))
        return nullptr;

    SECURITY_ATTRIBUTES attributes { sizeof (attributes), descriptor, FALSE };
    std::wstring wideName = L"Local\\";
    for (char c : name.substr (1))
        wideName += (wchar_t) c;

    HANDLE mapping = CreateFileMappingW (INVALID_HANDLE_VALUE, &attributes, PAGE_READWRITE,
                                         (DWORD) ((unsigned long long) size >> 32),
                                         (DWORD) (size & 0xffffffffu), wideName.c_str());
    LocalFree (descriptor);
    if (mapping == nullptr)
        return nullptr;

    if (GetLastError() == ERROR_ALREADY_EXISTS && ! ownedBy (mapping, sid))
    {
        CloseHandle (mapping);
        return nullptr;
    }

    // A new mapping of the page file is zero-filled, as the shared state expects.
    void* address = MapViewOfFile (mapping, FILE_MAP_ALL_ACCESS, 0, 0, size);
    if (address == nullptr)
    {
        CloseHandle (mapping);
        return nullptr;
    }

    // The handle stays open with the view: a view alone keeps the memory but not the name
    // (it goes with the last handle), and the next process would make a mapping of its own.
    auto& m = mappings();
    const std::lock_guard<std::mutex> lock (m.lock);
    m.views.push_back ({ address, mapping });
    return address;
}

void unmapSharedState (void* address, std::size_t)
{
    if (address == nullptr)
        return;

    UnmapViewOfFile (address);
    auto& m = mappings();
    const std::lock_guard<std::mutex> lock (m.lock);
    for (auto it = m.views.begin(); it != m.views.end(); ++it)
        if (it->first == address)
        {
            CloseHandle (it->second);
            m.views.erase (it);
            break;
        }
}

std::int64_t currentProcessId() { return (std::int64_t) GetCurrentProcessId(); }

bool isProcessAlive (std::int64_t pid)
{
    if (pid <= 0)
        return false;

    HANDLE process = OpenProcess (SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, (DWORD) pid);
    if (process == nullptr)
        return GetLastError() == ERROR_ACCESS_DENIED;   // someone else's process is alive

    const bool running = WaitForSingleObject (process, 0) == WAIT_TIMEOUT;
    CloseHandle (process);
    return running;
}

} // namespace standin
