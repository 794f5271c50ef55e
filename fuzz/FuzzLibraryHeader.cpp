// Feeds arbitrary bytes to the library-file checks, as the first bytes of a file: the input's
// first 4 bytes (little-endian) say how much longer the whole file is than those bytes.
// Besides the sanitizers' own checks, a file that passes must start with its format's magic.

#include "platform/LibraryFile.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    if (size < 4)
        return 0;
    const unsigned long long extra = data[0] | data[1] << 8 | data[2] << 16 | (unsigned long long) data[3] << 24;
    const std::string head (reinterpret_cast<const char*> (data) + 4, size - 4);
    const auto fileSize = head.size() + extra;

    for (auto machine : { platform::elfMachineX86_64, platform::elfMachineAarch64 })
        if (platform::elfLibraryFits (head, fileSize, machine) && head.compare (0, 4, "\x7f" "ELF") != 0)
            std::abort();
    for (auto machine : { platform::peMachineAmd64, platform::peMachineArm64 })
        if (platform::peLibraryFits (head, fileSize, machine) && head.compare (0, 2, "MZ") != 0)
            std::abort();
    return 0;
}
