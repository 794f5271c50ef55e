/*
 * Advances animated values by one clock step, easing or springing them towards a target, and
 * records in moved whether anything changed, so a settled value stops reporting movement.
 */
#include "ViewAnimation.h"

#include <algorithm>
#include <cmath>

float animationDt (double t, double lastTickTime)
{
    const double dt = lastTickTime > 0.0 ? t - lastTickTime : 0.0;
    return (float) std::clamp (dt, 0.0, animation::maxDt);
}

void AnimationStep::ease (float& value, float target, float tau, float snap)
{
    if (std::abs (target - value) < snap)
    {
        moved = moved || value != target;
        value = target;
        return;
    }

    value += (1.0f - std::exp (-dt / tau)) * (target - value);
    moved = true;
}

void AnimationStep::spring (float& x, float& v, float target)
{
    using namespace animation;

    // Both tests are needed: a fast pass through the target must not stop there.
    if (std::abs (target - x) < springSnapDistance && std::abs (v) < springSnapSpeed)
    {
        moved = moved || x != target || v != 0.0f;
        x = target;
        v = 0.0f;
        return;
    }

    // The remainder of a float dt can be a rounding residue; no sub-step for that.
    for (float r = dt; r > 1.0e-6f; r -= springStep)
    {
        // Velocity is updated before position; a dt of 0.25 s takes about 60 such sub-steps.
        const float h = std::min (springStep, r);
        v += ((target - x) * springStiffness - v * springDamping) * h;
        x += v * h;
    }

    moved = true;
}
