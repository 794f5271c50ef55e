#pragma once

// What the stand-in needs from the operating system: one mapping of named shared memory
// that only the current user may open, and process ids that can be checked for life.
// Everything else in the stand-in is the same on every platform.

#include <cstddef>
#include <cstdint>
#include <string>

namespace standin
{

/** The name of the shared state: per user, or the test override "BRISQUALEN_MTS_SHM"
    when that holds a valid name.
*/
std::string sharedStateName();

/** A name of the form "/name" with a plain character set, the same on every platform. */
inline bool isValidStateName (const char* name)
{
    if (name == nullptr || name[0] != '/' || name[1] == '\0')
        return false;

    std::size_t length = 1;
    for (const char* c = name + 1; *c != '\0'; ++c, ++length)
    {
        const bool plain = (*c >= 'a' && *c <= 'z') || (*c >= 'A' && *c <= 'Z')
                        || (*c >= '0' && *c <= '9') || *c == '-' || *c == '_' || *c == '.';
        if (! plain || length > 200)
            return false;
    }
    return true;
}

/** Maps size bytes of the named shared memory, creating it zero-filled when new. Refuses
    (null) an object that belongs to another user or that others may open.
*/
void* mapSharedState (const std::string& name, std::size_t size);
void unmapSharedState (void* address, std::size_t size);

std::int64_t currentProcessId();

/** False once the process has gone; a process we may not signal still counts as alive. */
bool isProcessAlive (std::int64_t pid);

} // namespace standin
