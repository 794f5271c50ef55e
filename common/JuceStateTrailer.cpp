#include "JuceStateTrailer.h"

#include <cstdint>
#include <cstring>

namespace
{
constexpr char marker[] = "JUCEPrivateData";
constexpr std::size_t markerSize = sizeof (marker) - 1;

/** JUCE's binary ValueTree form, read only as far as its properties go. */
struct TreeCursor
{
    const unsigned char* p;
    std::size_t left;

    bool take (std::size_t n, const unsigned char*& at)
    {
        if (n > left)
            return false;
        at = p;
        p += n;
        left -= n;
        return true;
    }

    /** A zero-ended UTF-8 name; empty names do not read. */
    bool name (const char*& text, std::size_t& length)
    {
        const auto* end = static_cast<const unsigned char*> (std::memchr (p, 0, left));
        if (end == nullptr || end == p)
            return false;
        text = reinterpret_cast<const char*> (p);
        length = (std::size_t) (end - p);
        const unsigned char* unused = nullptr;
        return take (length + 1, unused);
    }

    /** OutputStream::writeCompressedInt's form, as a count: never negative. */
    bool count (std::uint32_t& value)
    {
        const unsigned char* at = nullptr;
        if (! take (1, at))
            return false;
        const unsigned sizeByte = at[0];
        const unsigned n = sizeByte & 0x7f;
        value = 0;

        if (sizeByte == 0)
            return true;
        if (n > 4 || (sizeByte & 0x80) != 0 || ! take (n, at))
            return false;

        for (unsigned i = 0; i < n; ++i)
            value |= (std::uint32_t) at[i] << (8 * i);
        return value <= 0x7fffffffu;
    }
};

std::uint64_t littleEndian (const unsigned char* b, int n)
{
    std::uint64_t v = 0;
    for (int i = n; --i >= 0;)
        v = (v << 8) | b[i];
    return v;
}

/** The "Bypass" property of the tree, as JUCE's wrapper casts it to bool; false when the
    tree does not read.
*/
bool readTree (const unsigned char* data, std::size_t size, std::optional<bool>& bypass)
{
    TreeCursor in { data, size };
    const char* type = nullptr;
    std::size_t typeLength = 0;
    std::uint32_t properties = 0;

    if (! in.name (type, typeLength) || ! in.count (properties))
        return false;

    for (std::uint32_t i = 0; i < properties; ++i)
    {
        const char* name = nullptr;
        std::size_t nameLength = 0;
        std::uint32_t bytes = 0;
        const unsigned char* value = nullptr;

        // Each value is skipped by its own byte count, whatever it holds inside.
        if (! in.name (name, nameLength) || ! in.count (bytes) || ! in.take (bytes, value))
            return false;

        if (nameLength != 6 || std::memcmp (name, "Bypass", 6) != 0 || bytes == 0)
            continue;

        const unsigned kind = value[0];
        if (kind == 2 || kind == 3)
            bypass = kind == 2; // true, false
        else if (kind == 1 && bytes == 5)
            bypass = littleEndian (value + 1, 4) != 0; // int
        else if (kind == 6 && bytes == 9)
            bypass = littleEndian (value + 1, 8) != 0; // int64
        else if (kind == 4 && bytes == 9)
        {
            double d = 0.0;
            const auto bits = littleEndian (value + 1, 8);
            std::memcpy (&d, &bits, sizeof (d));
            bypass = d != 0.0; // double
        }
    }

    // The children that may follow are never read by anyone.
    return true;
}
}

JuceStateTrailer readJuceStateTrailer (const void* data, std::size_t size)
{
    JuceStateTrailer result;
    const auto* bytes = static_cast<const unsigned char*> (data);

    if (bytes == nullptr || size < markerSize + 8 || std::memcmp (bytes + size - markerSize, marker, markerSize) != 0)
    {
        result.stateSize = bytes == nullptr ? 0 : size;
        return result;
    }

    // Room for the leading zeros, the tree, its size and the marker, within the block.
    const auto fixed = markerSize + 8 + 8;
    const auto treeSize = littleEndian (bytes + size - markerSize - 8, 8);

    if (size < fixed || treeSize > size - fixed)
    {
        result.intact = false;
        return result;
    }

    const auto own = size - fixed - (std::size_t) treeSize;
    result.stateSize = own;

    if (treeSize > 0 && ! readTree (bytes + own + 8, (std::size_t) treeSize, result.bypass))
    {
        result.intact = false;
        result.bypass.reset();
    }

    return result;
}
