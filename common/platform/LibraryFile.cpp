/*
 * Judges a shared library from its first bytes and its total size, without loading it. The
 * platform check reads the head once, then passes it with the file size and this build's machine
 * code to the ELF or PE test. Both tests work alike: fixed header fields first, then the table
 * those fields locate, then each entry's byte range. Tables must lie inside the head, since they
 * are read from it, while the ranges they describe need only lie inside the file.
 */
#include "LibraryFile.h"

#include "RegularFile.h"

namespace platform
{

namespace
{
// Little-endian fields at an offset the caller has checked to lie inside the bytes.
std::uint64_t le (const std::string& b, std::size_t at, int bytes)
{
    // Goes from the highest byte down, so the bytes 3e 00 give 0x003e, which is 62. The unsigned
    // char cast stops bytes from 0x80 up being sign-extended into the higher bits. Up to 8 bytes
    // fit.
    std::uint64_t v = 0;
    for (int i = bytes; i-- > 0;)
        v = (v << 8) | (unsigned char) b[at + (std::size_t) i];
    return v;
}

/** True when [offset, offset + size) lies inside a file of `total` bytes. */
bool inside (std::uint64_t offset, std::uint64_t size, unsigned long long total)
{
    // Subtracts instead of adding, because offset + size could wrap: offset 2^64 - 16 with size 32
    // would sum to 16 and seem to fit. The first test keeps the subtraction from going below zero.
    return offset <= total && size <= total - offset;
}
} // namespace

bool elfLibraryFits (const std::string& head, unsigned long long fileSize, std::uint16_t machine)
{
    constexpr std::size_t headerSize = 64, entrySize = 56;
    if (machine == 0 || head.size() < headerSize || fileSize < head.size())
        return false;
    if (head.compare (0, 4, "\x7f" "ELF") != 0
        || head[4] != 2        // ELFCLASS64
        || head[5] != 1        // ELFDATA2LSB
        || head[6] != 1)       // EV_CURRENT
        return false;
    // The entry size must be exactly 56, since the loop below steps through the table by that
    // amount.
    if (le (head, 16, 2) != 3  // ET_DYN
        || le (head, 18, 2) != machine
        || le (head, 20, 4) != 1
        || le (head, 52, 2) != headerSize
        || le (head, 54, 2) != entrySize)
        return false;

    const auto tableOffset = le (head, 32, 8);
    const auto count = le (head, 56, 2);
    // The product cannot overflow, as count has 16 bits. Nine entries at offset 64 end at byte
    // 568, which must be within head.
    if (count == 0 || count == 0xffff   // PN_XNUM: the count would live in a section header
        || ! inside (tableOffset, count * entrySize, head.size()))
        return false;

    bool load = false, dynamic = false;
    for (std::uint64_t i = 0; i < count; ++i)
    {
        const auto at = (std::size_t) (tableOffset + i * entrySize);
        const auto type = le (head, at, 4);
        // Takes the segment's size in the file, not in memory, which may be larger for zero-filled
        // data. Every entry is tested, whatever its type.
        if (! inside (le (head, at + 8, 8), le (head, at + 32, 8), fileSize))
            return false;
        load = load || type == 1;        // PT_LOAD
        dynamic = dynamic || type == 2;  // PT_DYNAMIC
    }
    return load && dynamic;
}

bool peLibraryFits (const std::string& head, unsigned long long fileSize, std::uint16_t machine)
{
    if (machine == 0 || head.size() < 64 || fileSize < head.size() || head.compare (0, 2, "MZ") != 0)
        return false;

    const auto pe = le (head, 0x3c, 4);
    constexpr std::size_t coffSize = 24;   // "PE\0\0" and the file header
    // These 24 bytes cover every file-header field read below, the last ending at pe + 24.
    if (! inside (pe, coffSize, head.size()) || head.compare ((std::size_t) pe, 4, std::string ("PE\0\0", 4)) != 0)
        return false;

    const auto coff = (std::size_t) pe + 4;
    const auto sections = le (head, coff + 2, 2);
    const auto optionalSize = le (head, coff + 16, 2);
    const auto characteristics = le (head, coff + 18, 2);
    constexpr std::uint64_t executableImage = 0x0002, dll = 0x2000;
    if (le (head, coff, 2) != machine || sections == 0 || sections > 96
        || (characteristics & executableImage) == 0 || (characteristics & dll) == 0)
        return false;

    const auto optional = coff + 20;
    constexpr std::size_t sizeOfHeadersAt = 60, sectionSize = 40;
    // At least 64 bytes are required so that the 4-byte field at offset 60 lies within the
    // optional header.
    if (optionalSize < sizeOfHeadersAt + 4 || ! inside (optional, optionalSize, head.size())
        || le (head, optional, 2) != 0x20b   // PE32+
        || le (head, optional + sizeOfHeadersAt, 4) > fileSize)
        return false;

    // The section table starts where the declared optional header ends. With pe at 128 and an
    // optional header of 240 bytes, optional is 152 and table 392; three sections then end at 512.
    const auto table = optional + optionalSize;
    if (! inside (table, sections * sectionSize, head.size()))
        return false;
    for (std::uint64_t i = 0; i < sections; ++i)
    {
        const auto at = (std::size_t) (table + i * sectionSize);
        const auto rawSize = le (head, at + 16, 4), rawOffset = le (head, at + 20, 4);
        // A section without raw data, such as uninitialised data, occupies no file bytes, so its
        // offset is not tested.
        if (rawSize > 0 && ! inside (rawOffset, rawSize, fileSize))
            return false;
    }
    return true;
}

std::uint16_t thisMachine()
{
#if defined (_WIN32)
 #if defined (_M_X64) || defined (__x86_64__)
    return peMachineAmd64;
 #elif defined (_M_ARM64) || defined (__aarch64__)
    return peMachineArm64;
 #else
    return 0;
 #endif
#else
 #if defined (__x86_64__) && defined (__LP64__)
    return elfMachineX86_64;
 #elif defined (__aarch64__) && defined (__LP64__)
    return elfMachineAarch64;
 #else
    return 0;   // the checks know 64-bit little-endian libraries only
 #endif
#endif
}

bool isLoadableLibraryFile (const std::string& utf8Path)
{
    std::string head;
    unsigned long long size = 0;
    // A file shorter than the limit still gives ok with a shorter head; the checks below test its
    // length before reading fields.
    if (readRegularFileHead (utf8Path, libraryHeadBytes, head, size) != ReadResult::ok)
        return false;
#if defined (_WIN32)
    return peLibraryFits (head, size, thisMachine());
#else
    return elfLibraryFits (head, size, thisMachine());
#endif
}

} // namespace platform
