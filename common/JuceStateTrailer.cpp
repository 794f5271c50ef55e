#include "JuceStateTrailer.h"

#include <cstdint>
#include <cstring>

namespace
{
constexpr char marker[] = "JUCEPrivateData";
constexpr std::size_t markerSize = sizeof (marker) - 1;

/** Deepest nesting of arrays and child trees accepted: JUCE's reader recurses per level. */
constexpr int maxNesting = 32;

std::uint64_t littleEndian (const unsigned char* b, int n)
{
    std::uint64_t v = 0;
    for (int i = n; --i >= 0;)
        v = (v << 8) | b[i];
    return v;
}

/** JUCE's binary ValueTree and var forms, consumed exactly as ValueTree::readFromStream and
    var::readFromStream consume them, with every count held against the bytes left: an item
    takes at least one byte, so a count above the bytes left cannot be honest (and JUCE would
    loop, allocate or assert that many times).
*/
struct TreeReader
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

    bool skip (std::size_t n)
    {
        const unsigned char* unused = nullptr;
        return take (n, unused);
    }

    /** A zero-ended UTF-8 text; an empty one does not read. */
    bool name (const char*& text, std::size_t& length)
    {
        const auto* end = static_cast<const unsigned char*> (std::memchr (p, 0, left));
        if (end == nullptr || end == p)
            return false;
        text = reinterpret_cast<const char*> (p);
        length = (std::size_t) (end - p);
        return skip (length + 1);
    }

    /** OutputStream::writeCompressedInt's form; a negative number does not read here. */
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

    /** One var; its marker and payload when it has a byte count above 0. */
    bool var (int depth, const unsigned char*& marker)
    {
        std::uint32_t bytes = 0;
        marker = nullptr;

        if (! count (bytes))
            return false;
        if (bytes == 0)
            return true; // a void value
        if (! take (1, marker))
            return false;

        switch (marker[0])
        {
            case 1:  return skip (4);                                     // int
            case 2:  case 3: return true;                                 // bool
            case 4:  case 6: return skip (8);                             // double, int64
            case 5:  case 8: return skip (bytes - 1);                     // text, binary
            case 7:                                                       // array
            {
                std::uint32_t items = 0;
                if (depth >= maxNesting || ! count (items) || items > left)
                    return false;
                for (std::uint32_t i = 0; i < items; ++i)
                {
                    const unsigned char* unused = nullptr;
                    if (! var (depth + 1, unused))
                        return false;
                }
                return true;
            }
            default: return skip (bytes - 1);                             // skipped by JUCE too
        }
    }

    /** One tree; the top level's "Bypass" as JUCE's wrapper casts it to bool. */
    bool tree (int depth, std::optional<bool>* bypass)
    {
        const char* type = nullptr;
        std::size_t typeLength = 0;
        std::uint32_t properties = 0, children = 0;

        if (depth >= maxNesting || ! name (type, typeLength) || ! count (properties) || properties > left)
            return false;

        for (std::uint32_t i = 0; i < properties; ++i)
        {
            const char* key = nullptr;
            std::size_t keyLength = 0;
            const unsigned char* value = nullptr;

            if (! name (key, keyLength) || ! var (depth + 1, value))
                return false;

            if (bypass == nullptr || value == nullptr || keyLength != 6 || std::memcmp (key, "Bypass", 6) != 0)
                continue;

            switch (value[0])
            {
                case 2:  *bypass = true; break;
                case 3:  *bypass = false; break;
                case 1:  *bypass = littleEndian (value + 1, 4) != 0; break;
                case 6:  *bypass = littleEndian (value + 1, 8) != 0; break;
                case 4:
                {
                    double d = 0.0;
                    const auto bits = littleEndian (value + 1, 8);
                    std::memcpy (&d, &bits, sizeof (d));
                    *bypass = d != 0.0;
                    break;
                }
                default: break; // another kind: left as it is
            }
        }

        if (! count (children) || children > left)
            return false;

        for (std::uint32_t i = 0; i < children; ++i)
            if (! tree (depth + 1, nullptr))
                return false;

        return true;
    }
};

bool readTree (const unsigned char* data, std::size_t size, std::optional<bool>& bypass)
{
    TreeReader in { data, size };
    return in.tree (0, &bypass);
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
