/*
 * Turns a scale's degrees into an offset in cents from equal temperament for each of the 128 keys;
 * a scale without degrees leaves the output untouched.
 */
#include "HostTuning.h"

#include <cmath>

void rootScale (KeyOffsets& out, const ScalaScale& scale, int tonic)
{
    const auto& d = scale.degrees;
    const int n = (int) d.size();

    if (n == 0)
        return;

    const double period = d.back();
    const int root = 60 + tonic;

    for (int i = 0; i < 128; ++i)
    {
        // Rounding down, not towards zero, keeps s in 0..n-1 below the root too: with 7 degrees
        // and root 60, key 59 gives o = -1, s = 6.
        const double o = std::floor ((double) (i - root) / n);
        const int s = i - (int) o * n - root;
        const double c = s == 0 ? 0.0 : d[(size_t) s - 1];
        out[(size_t) i] = o * period + c + 100.0 * root - 100.0 * i;
    }
}
