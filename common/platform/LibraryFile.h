#pragma once

// Whether a file is a shared library this process could load, judged from its headers
// before the system loader ever sees it: the loader maps the file's segments as they are
// described, so a cut-off library faults inside dlopen (SIGBUS) instead of failing.
//
//     if (platform::isLoadableLibraryFile (path)) lib.open (path);
//
// Linux: an ELF64 little-endian shared object (ET_DYN) for this build's machine, with its
// program headers in the file's first bytes, a PT_LOAD and a PT_DYNAMIC segment, and every
// segment's bytes inside the file. Windows: a PE32+ DLL for this build's machine, with its
// section table in the first bytes and every section's raw data inside the file.

#include <cstdint>
#include <string>

namespace platform
{

/** Machine codes of the headers (ELF e_machine, PE Machine). */
constexpr std::uint16_t elfMachineX86_64 = 62, elfMachineAarch64 = 183;
constexpr std::uint16_t peMachineAmd64 = 0x8664, peMachineArm64 = 0xaa64;

/** How many bytes from the start of a file the checks read. */
constexpr std::size_t libraryHeadBytes = 64 * 1024;

/** True when head, the first bytes of a file of fileSize bytes, is the start of an ELF64
    little-endian shared object for machine whose segments lie inside the file.
*/
bool elfLibraryFits (const std::string& head, unsigned long long fileSize, std::uint16_t machine);

/** True when head, the first bytes of a file of fileSize bytes, is the start of a PE32+ DLL
    for machine whose sections lie inside the file.
*/
bool peLibraryFits (const std::string& head, unsigned long long fileSize, std::uint16_t machine);

/** The machine code this build runs on, in the header format of this platform; 0 where no
    library can be judged (then none is loadable).
*/
std::uint16_t thisMachine();

/** True when utf8Path is a regular file (read bounded, so a FIFO or a device never blocks)
    that passes this platform's check for this machine. Any thread.
*/
bool isLoadableLibraryFile (const std::string& utf8Path);

} // namespace platform
