// JUCE's private-data trailer, as the bundle's VST3 client and the synth-state reader take it.
#include "JuceStateTrailer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace
{
using Bytes = std::string;

// Bytes (s) stops at the terminating NUL, so it is put back: the trailer's names are
// NUL-terminated.
Bytes text (const char* s) { return Bytes (s) + '\0'; }

/** OutputStream::writeCompressedInt's form. */
Bytes compressed (std::int64_t v)
{
    // The first byte holds the count of value bytes in its low bits and the sign in its top bit;
    // the magnitude follows, lowest byte first. So 1 gives 01 01, -1 gives 81 01, 0x7fffffff gives
    // 04 ff ff ff 7f, and 0 is the single byte 00.
    const bool negative = v < 0;
    auto n = (std::uint32_t) (negative ? -v : v);
    Bytes digits;
    while (n != 0) { digits += (char) (n & 0xff); n >>= 8; }
    return Bytes (1, (char) (digits.size() | (negative ? 0x80 : 0))) + digits;
}

Bytes le64 (std::uint64_t v)
{
    Bytes b;
    for (int i = 0; i < 8; ++i) b += (char) (v >> (8 * i));
    return b;
}

// The length counts the marker byte, and a bool has no bytes after it: true is 01 01 02, false 01
// 01 03.
Bytes boolVar (bool b) { return compressed (1) + Bytes (1, b ? 2 : 3); }

// count is written as given and not derived from properties, so a case can announce more than it
// holds.
Bytes tree (const Bytes& properties, int count, const Bytes& children = compressed (0))
{
    return text ("JUCEPrivateData") + compressed (count) + properties + children;
}

// sizeField is free as well, for cases where it disagrees with the tree's real size.
Bytes withTrailer (const Bytes& own, const Bytes& t, std::uint64_t sizeField)
{
    return own + Bytes (8, '\0') + t + le64 (sizeField) + "JUCEPrivateData";
}

Bytes withTrailer (const Bytes& own, const Bytes& t) { return withTrailer (own, t, t.size()); }
}

TEST (JuceStateTrailer, SplitsTheBlockAndReadsOnlyWhatLiesWithinIt)
{
    const Bytes own = "VC2!own state";
    const auto bypassed = tree (text ("Bypass") + boolVar (true), 1);
    // The value's length of 6 is true: one marker byte and five for the compressed count. What
    // lies is the element count inside it.
    const auto hugeArray = tree (text ("Bypass") + compressed (6) + Bytes (1, 7) + compressed (0x7fffffff), 1);
    Bytes deep = compressed (0);
    for (int i = 0; i < 40; ++i)
        deep = compressed (1) + text ("c") + compressed (0) + deep;
    deep = text ("JUCEPrivateData") + deep;

    struct Case
    {
        const char* name;
        Bytes block;
        bool hasSize;
        // Compared when hasSize is true. With the 13 bytes of own and the 29 of bypassed, a size
        // field of 42 leaves a state of 0 bytes, and 43 no longer fits.
        std::size_t stateSize;
        int bypass; // -1 none, else 0 or 1
        // False with a known stateSize means that the split worked but the tree is malformed.
        // Bypass is then expected as none, even if a good Bypass came before the fault, as in the
        // case of 2^31 - 1 properties.
        bool intact;
    };
    const Case cases[] = {
        { "no trailer", own, true, own.size(), -1, true },
        { "empty block", Bytes(), true, 0, -1, true },
        { "sound trailer", withTrailer (own, bypassed), true, own.size(), 1, true },
        { "bypass as an int", withTrailer (own, tree (text ("Bypass") + compressed (5) + Bytes (1, 1) + Bytes ("\0\0\0\0", 4), 1)),
          true, own.size(), 0, true },
        { "empty tree", withTrailer (own, Bytes()), true, own.size(), -1, true },
        { "other properties before Bypass",
          withTrailer (own, tree (text ("x") + compressed (4) + Bytes (1, 5) + "ab" + Bytes (1, 0) + text ("Bypass") + boolVar (true), 2)),
          true, own.size(), 1, true },
        { "size field past the block", withTrailer (own, bypassed, 0xffffffffffff0000ull), false, 0, -1, false },
        { "size field one byte too large", withTrailer (own, bypassed, bypassed.size() + own.size() + 1), false, 0, -1, false },
        { "size field taking all of the block", withTrailer (own, bypassed, bypassed.size() + own.size()), true, 0, -1, true },
        { "marker alone", "01234567JUCEPrivateData", false, 0, -1, false },
        { "2^31 - 1 properties", withTrailer (own, tree (text ("Bypass") + boolVar (true), 0x7fffffff)), true, own.size(), -1, false },
        { "negative property count", withTrailer (own, tree ({}, -1)), true, own.size(), -1, false },
        { "empty property name", withTrailer (own, tree (Bytes (1, '\0') + boolVar (true), 1)), true, own.size(), -1, false },
        { "Bypass an array of 2^31 - 1 elements", withTrailer (own, hugeArray), true, own.size(), -1, false },
        { "binary value longer than its bytes", withTrailer (own, tree (text ("b") + compressed (1000) + Bytes (1, 8) + "x", 1)),
          true, own.size(), -1, false },
        { "2^31 - 1 children", withTrailer (own, tree ({}, 0, compressed (0x7fffffff))), true, own.size(), -1, false },
        { "children nested 41 deep", withTrailer (own, deep), true, own.size(), -1, false },
        { "unterminated type", withTrailer (own, Bytes ("JUCEPrivateData")), true, own.size(), -1, false },
    };

    for (const auto& c : cases)
    {
        const auto t = readJuceStateTrailer (c.block.data(), c.block.size());
        EXPECT_EQ (t.stateSize.has_value(), c.hasSize) << c.name;
        if (c.hasSize && t.stateSize.has_value())
            EXPECT_EQ (*t.stateSize, c.stateSize) << c.name;
        // Folds the optional into the table's int, so that an absent value and false stay
        // distinct.
        EXPECT_EQ (t.bypass.has_value() ? (int) *t.bypass : -1, c.bypass) << c.name;
        EXPECT_EQ (t.intact, c.intact) << c.name;
    }
}
