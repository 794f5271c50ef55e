/*
 * Compares the built-in scale catalogue with a copy of the published table, then checks how one
 * scale becomes an offset in cents for each of 128 keys. Both sides index a scale by semitone slot
 * above the tonic, with NaN in a slot the scale leaves out. A key's offset is its slot's cents
 * minus 100 times the slot number, and 0 for a gap. Rows are matched by position, so the table
 * here must keep the order of builtInMakams().
 */
#include "Makams.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

namespace
{
// NaN is unequal even to itself, so a gap has to be found with std::isnan; comparing a slot with X
// is never true.
constexpr double X = NAN;   // "—" in the published table

// Cents count from the equal-tempered pitch of the tonic key, not from each slot's own key. Slot 0
// may therefore differ from zero, as in Segah with -15.094.
struct PublishedMakam
{
    const char* name;
    const char* family;
    double cents[12];
};

// The catalogue as published, Turkish values rounded to three decimals.
const PublishedMakam published[] = {
    { "Rast", "tr", { 0, X, 203.774, X, 384.906, 498.113, X, 701.887, X, 905.660, X, 1086.792 } },
    { "Ussak", "tr", { 0, X, 181.132, 294.340, X, 498.113, X, 701.887, 792.453, X, 996.226, X } },
    { "Hicaz", "tr", { 0, 113.208, X, X, 384.906, 498.113, X, 701.887, X, 883.019, 996.226, X } },
    { "Huseyni", "tr", { 0, X, 181.132, 294.340, X, 498.113, X, 701.887, X, 883.019, 996.226, X } },
    { "Karcigar", "tr", { 0, X, 181.132, 294.340, X, 498.113, 588.679, X, X, 883.019, 996.226, X } },
    { "Humayun", "tr", { 0, 113.208, X, X, 384.906, 498.113, X, 701.887, 792.453, X, 996.226, X } },
    { "Hicazkar", "tr", { 0, 113.208, X, X, 384.906, 498.113, X, 701.887, 815.094, X, X, 1086.792 } },
    { "Saba", "tr", { 0, X, 181.132, 294.340, 407.547, X, X, 701.887, 792.453, X, 996.226, X } },
    { "Segah", "tr", { -15.094, 98.113, X, 301.887, X, 505.660, X, 686.792, 800.000, X, 1003.774, X } },
    { "Huzzam", "tr", { -15.094, 98.113, X, 301.887, 415.094, X, X, 709.434, 800.000, X, 1003.774, X } },
    { "Nihavend", "tr", { 0, X, 203.774, 294.340, X, 498.113, X, 701.887, 792.453, X, X, 1086.792 } },
    { "Kurdilihicazkar", "tr", { 0, 90.566, X, 294.340, X, 498.113, X, 701.887, 792.453, X, 996.226, X } },
    { "Buselik", "tr", { 0, X, 203.774, 294.340, X, 498.113, X, 701.887, 792.453, X, 996.226, X } },
    { "Cargah", "tr", { 0, X, 203.774, X, 407.547, 498.113, X, 701.887, X, 905.660, X, 1109.434 } },
    { "Suzinak", "tr", { 0, X, 203.774, X, 384.906, 498.113, X, 701.887, 815.094, X, X, 1086.792 } },
    { "Rast (Arabic)", "ar", { 0, X, 200, X, 350, 500, X, 700, X, 900, X, 1050 } },
    { "Bayati", "ar", { 0, X, 150, 300, X, 500, X, 700, 800, X, 1000, X } },
    { "Sikah", "ar", { -50, 100, X, 300, X, 500, X, 650, 800, X, 1000, X } },
    { "Huzam", "ar", { -50, 100, X, 300, 400, X, X, 700, 800, X, 1000, X } },
    { "Saba (Arabic)", "ar", { 0, X, 150, 300, 400, X, X, 700, 800, X, 1000, X } },
    { "Hijaz", "ar", { 0, 100, X, X, 400, 500, X, 700, 800, X, 1000, X } },
    { "Hijazkar", "ar", { 0, 100, X, X, 400, 500, X, 700, 800, X, X, 1100 } },
    { "Nahawand", "ar", { 0, X, 200, 300, X, 500, X, 700, 800, X, X, 1100 } },
    { "Kurd", "ar", { 0, 100, X, 300, X, 500, X, 700, 800, X, 1000, X } },
    { "Nikriz", "ar", { 0, X, 200, 300, X, X, 600, 700, X, 900, 1000, X } },
};
} // namespace

TEST (Makams, CatalogueMatchesThePublishedTable)
{
    const auto& makams = builtInMakams();
    // Must stop the test on a mismatch: the loop uses m for both tables and would read past the
    // end of the shorter one.
    ASSERT_EQ (makams.size(), std::size (published));

    for (size_t m = 0; m < makams.size(); ++m)
    {
        const auto& got = makams[m];
        const auto& want = published[m];
        SCOPED_TRACE (want.name);
        EXPECT_STREQ (got.name, want.name);
        EXPECT_STREQ (got.family, want.family);
        EXPECT_EQ (std::string (got.family) == "tr", m < 15);

        int nanSlots = 0;
        // Lies below every first note, even -50. A gap leaves it unchanged, so the rise is checked
        // from note to note across gaps.
        double previous = -1.0e9;
        for (int slot = 0; slot < 12; ++slot)
        {
            SCOPED_TRACE (slot);
            if (std::isnan (want.cents[slot]))
            {
                EXPECT_TRUE (std::isnan (got.cents[slot]));
                ++nanSlots;
                continue;
            }
            ASSERT_FALSE (std::isnan (got.cents[slot]));
            // Half a unit of the third decimal: 384.90566 against the printed 384.906 differs by
            // 0.00034.
            EXPECT_NEAR (got.cents[slot], want.cents[slot], 0.0005);
            EXPECT_GT (got.cents[slot], previous);
            previous = got.cents[slot];
        }
        EXPECT_EQ (nanSlots, 5);
        EXPECT_FALSE (std::isnan (got.cents[0]));
    }
}

// 799.9999999999999 is the double just below 800, so a change in the order of the arithmetic that
// gives 800.0 fails here, though it would pass the tolerance above.
TEST (Makams, SegahAndHuzzamAreBitExact)
{
    for (int index : { 8, 9 })
    {
        const auto& m = builtInMakams()[(size_t) index];
        EXPECT_EQ (m.cents[0], -15.094339622641542) << m.name;
        EXPECT_EQ (m.cents[8], 799.9999999999999) << m.name;
    }
}

TEST (Makams, KeyOffsetsFollowTheTonic)
{
    const auto& makams = builtInMakams();
    KeyOffsets out;

    // Key 61 is slot 1, a gap, hence 0. Key 64 is slot 4: 384.906 - 400 = -15.094.
    makeKeyOffsets (out, makams[0].cents, 0);
    EXPECT_EQ (out[61], 0.0);
    EXPECT_EQ (out[64], 384.90566037735846 - 400.0);
    EXPECT_EQ (out[0], out[120]);
    const int white[] = { 0, 2, 4, 5, 7, 9, 11 };
    const double rastOnC[] = { 0, 3.774, -15.094, -1.887, 1.887, 5.660, -13.208 };
    for (int i = 0; i < 7; ++i)
        for (int octave = 0; octave < 10; ++octave)
            EXPECT_NEAR (out[(size_t) (12 * octave + white[i])], rastOnC[i], 0.0005);

    // Segah on key 4 gives the same keys the same offsets as Rast on key 0: slot 1 on key 65 is
    // 98.113 - 100 = -1.887.
    makeKeyOffsets (out, makams[8].cents, 4);
    EXPECT_EQ (out[64], -15.094339622641542);
    EXPECT_EQ (out[65], 98.11320754716976 - 100.0);

    // A tonic outside 0..11 still picks slot (key - tonic) mod 12.
    KeyOffsets reference;
    // The remainder of a negative int is negative in C++: -13 % 12 is -1, which has to become slot
    // 11.
    struct { int tonic, sameAs; } wrapped[] = { { -1, 11 }, { 12, 0 }, { 25, 1 }, { -13, 11 } };
    for (auto w : wrapped)
    {
        makeKeyOffsets (out, makams[2].cents, w.tonic);
        makeKeyOffsets (reference, makams[2].cents, w.sameAs);
        EXPECT_EQ (out, reference) << "tonic " << w.tonic;
    }
}

TEST (Makams, KeyOffsetsFromArbitraryTwelveValues)
{
    KeyOffsets out;
    double zeros[12] = {};
    makeKeyOffsets (out, zeros, 0);
    // With all slots at 0 cents each key falls back to the pitch of its tonic, so key 11 gets
    // -1100.
    for (int key = 0; key < 128; ++key)
        EXPECT_EQ (out[(size_t) key], -100.0 * (key % 12));

    double noTonic[12];
    std::memcpy (noTonic, builtInMakams()[0].cents, sizeof (noTonic));
    noTonic[0] = NAN;
    makeKeyOffsets (out, noTonic, 3);
    // Keys 3, 15, 27 and so on are slot 0 for tonic 3; a gap there counts as offset 0 like other
    // gaps.
    for (int key = 3; key < 128; key += 12)
        EXPECT_EQ (out[(size_t) key], 0.0);
}
