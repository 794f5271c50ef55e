/*
 * Turns a scale's degrees into one clamped offset in cents from equal temperament for each of 128
 * keys.
 */
#include "ScalaKeys.h"

#include "MtsEsp.h"

#include <cmath>

void rootScale (KeyOffsets& out, const ScalaScale& scale, int rootKey)
{
    rootDegrees (out, scale.degrees, rootKey);
}

void rootDegrees (KeyOffsets& out, const std::vector<double>& degrees, int rootKey)
{
    const int n = (int) degrees.size();
    if (n == 0)
        return;

    const double period = degrees.back();

    for (int i = 0; i < 128; ++i)
    {
        // floor rather than integer division keeps s in 0..n-1 below the root too: with n = 7 and
        // root 60, key 59 gives o = -1, s = 6.
        const int o = (int) std::floor ((double) (i - rootKey) / (double) n);
        const int s = (i - rootKey) - n * o;
        // o * period may overflow to an infinity for absurd periods; the clamp takes it.
        const double pitch = 100.0 * rootKey + o * period + (s == 0 ? 0.0 : degrees[(size_t) (s - 1)]);
        out[(size_t) i] = clampOffset (pitch - 100.0 * i);
    }
}
