#pragma once

// The keys of one octave, by pitch class (0 = C): which are white and which black, and the
// slot of each on a keyboard of seven equal white keys, as both deliverables draw it.
//
//     const float x = area.getX() + slotWidth * (float) octaveKeys::whiteSlot[pc];
//
// Plain constants; any thread.

#include <array>
#include <cstddef>

namespace octaveKeys
{
    /** The white pitch classes, left to right. */
    constexpr std::array<int, 7> whites { 0, 2, 4, 5, 7, 9, 11 };
    /** The black pitch classes, left to right. */
    constexpr std::array<int, 5> blacks { 1, 3, 6, 8, 10 };

    /** The white-key slot 0..6 of a pitch class, -1 for a black one. */
    constexpr std::array<int, 12> whiteSlot { 0, -1, 1, -1, 2, 3, -1, 4, -1, 5, -1, 6 };
    /** The white-key slot left of a black pitch class (the black key sits on its right
        edge), -1 for a white one. */
    constexpr std::array<int, 12> blackLeftSlot { -1, 0, -1, 1, -1, -1, 3, -1, 4, -1, 5, -1 };

    /** True for the pitch classes of black keys; any integer counts modulo 12. */
    constexpr bool isBlack (int pitchClass)
    {
        return whiteSlot[(size_t) (((pitchClass % 12) + 12) % 12)] < 0;
    }
}
