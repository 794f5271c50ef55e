// The shared offset rules: the clamp, the published frequencies and the rooting of a scale.

#include "MtsEsp.h"
#include "Scala.h"
#include "ScalaKeys.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
constexpr double inf = std::numeric_limits<double>::infinity();
constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();

// The ASSERT macros return from this helper only, so a caller goes on with its own checks after a
// failure. If key 69 is 440 Hz, key 0 lowered by 6400 cents still sounds at about 0.2 Hz, above
// the bound of 0.1.
void expectPlayable (const KeyOffsets& k, const char* what)
{
    for (int key = 0; key < 128; ++key)
    {
        ASSERT_TRUE (std::isfinite (k[(size_t) key])) << what << " key " << key;
        ASSERT_LE (std::abs (k[(size_t) key]), offsetLimit) << what << " key " << key;
    }
    for (double f : mtsFrequencies (k))
    {
        ASSERT_TRUE (std::isfinite (f)) << what;
        ASSERT_GT (f, 0.1) << what;
    }
}
} // namespace

// Infinities go to the nearer limit, while NaN, which has no side, becomes 0. The array form and
// the single-value form must agree.
TEST (Offsets, ClampKeepsEveryValueFiniteWithinTheLimit)
{
    struct Case { double in, out; };
    const Case cases[] = { { 12.5, 12.5 }, { -4800, -4800 }, { 6400, 6400 }, { 6400.5, 6400 }, { -7000, -6400 },
                           { 1e300, 6400 }, { -1e300, -6400 }, { inf, 6400 }, { -inf, -6400 }, { notANumber, 0 } };
    KeyOffsets k {};
    for (size_t i = 0; i < std::size (cases); ++i)
        k[i] = cases[i].in;
    clampOffsets (k);
    for (size_t i = 0; i < std::size (cases); ++i)
    {
        EXPECT_EQ (k[i], cases[i].out) << "case " << i;
        EXPECT_EQ (clampOffset (cases[i].in), cases[i].out) << "case " << i;
    }
}

TEST (Offsets, PublishedFrequenciesAreNeverInfiniteOrZero)
{
    KeyOffsets k {};
    const double hostile[] = { inf, -inf, notANumber, 1e300, -1e300, 1e6, -1e6 };
    for (int key = 0; key < 128; ++key)
        k[(size_t) key] = hostile[(size_t) key % std::size (hostile)];
    // Clamps a copy, so that k still holds the raw values when mtsFrequencies gets it below and
    // has to apply the limit itself.
    expectPlayable ([&] { auto c = k; clampOffsets (c); return c; }(), "clamped");

    const auto f = mtsFrequencies (k);
    EXPECT_DOUBLE_EQ (f[0], mtsFrequency (0, offsetLimit));
    EXPECT_DOUBLE_EQ (f[1], mtsFrequency (1, -offsetLimit));
    EXPECT_DOUBLE_EQ (f[2], mtsFrequency (2, 0.0));
    EXPECT_DOUBLE_EQ (mtsFrequency (69, 7000.0), mtsFrequency (69, 6400.0));
}

TEST (Offsets, RootKeyKeepsItsPitchAndThePeriodRepeats)
{
    ScalaScale twelve { "12-TET", {} };
    for (int i = 1; i <= 12; ++i)
        twelve.degrees.push_back (100.0 * i);

    for (int root : { 60, 61, 71, 0, 127 })
    {
        KeyOffsets k;
        // A value no key should end with, so a key that rootScale skips shows up as 99.
        k.fill (99.0);
        rootScale (k, twelve, root);
        for (int key = 0; key < 128; ++key)
            ASSERT_NEAR (k[(size_t) key], 0.0, 1e-9) << "root " << root << " key " << key;
    }

    // Five equal steps of a 1200-cent period on key 60; a non-octave one on key 62.
    KeyOffsets k {};
    // A key n steps from the root gets its scale pitch minus 100 * n. Key 62 is step 2: 480 - 200.
    // Key 55 is one whole period down: -1200 + 500 = -700.
    rootDegrees (k, { 240.0, 480.0, 720.0, 960.0, 1200.0 }, 60);
    EXPECT_DOUBLE_EQ (k[60], 0.0);
    EXPECT_DOUBLE_EQ (k[62], 480.0 - 200.0);
    EXPECT_DOUBLE_EQ (k[55], -1200.0 + 500.0);
    EXPECT_DOUBLE_EQ (k[0], -offsetLimit);    // 12 periods below key 60: -8400 cents

    // Three degrees make a period of 1100 cents. Key 61 is one step down, so it takes the second
    // degree of the period below: 700 - 1100 = -400, against -100 for the key, which leaves -300.
    rootDegrees (k, { 150.0, 700.0, 1100.0 }, 62);
    EXPECT_DOUBLE_EQ (k[62], 0.0);
    EXPECT_DOUBLE_EQ (k[61], -1100.0 + 700.0 + 100.0);
    EXPECT_DOUBLE_EQ (k[65], 1100.0 - 300.0);

    // Without degrees nothing is written.
    k.fill (3.0);
    rootDegrees (k, {}, 60);
    EXPECT_EQ (k[0], 3.0);
}

TEST (Offsets, ScalesWithHugeDegreesRootToPlayableOffsets)
{
    // Both are valid scales; rooted, every key stays finite within the limit.
    struct Case { const char* text; double key61; };
    // Key 61 takes the first degree, hence the sign of the expected limit. Values near 1.7e308
    // overflow to infinity once a period is added: in the last case key 59 needs -1.7e308 -
    // 1.7e308.
    const Case cases[] = { { "x\n2\n1.e300\n2/1\n", offsetLimit },
                           { "x\n1\n1e300/1\n", offsetLimit },
                           { "x\n1\n1.7e308\n", offsetLimit },
                           { "x\n2\n-1.7e308\n1.7e308\n", -offsetLimit } };
    for (const auto& c : cases)
    {
        const auto scale = parseScl (c.text);
        ASSERT_TRUE (scale) << c.text;
        KeyOffsets k {};
        rootScale (k, *scale, 60);
        expectPlayable (k, c.text);
        EXPECT_EQ (k[60], 0.0) << c.text;
        EXPECT_EQ (k[61], c.key61) << c.text;
    }
}
