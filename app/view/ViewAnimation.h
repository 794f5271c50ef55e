#pragma once

// The two motion rules of the view's animation step and the step's clock.
//
//     AnimationStep step (animationDt (t, lastTickTime));
//     step.ease (shownCents[k], target, 0.085f, 0.01f);
//     step.spring (markerX, markerVelocity, 144.0f);
//     dirty = step.moved || ...;
//
// Both rules are frame-rate independent: the ease factor is 1 - e^(-dt/tau) and the spring
// is integrated in fixed sub-steps of 1/240 s, so a motion takes the same time at 60 Hz,
// 144 Hz or on the 15 ms timer. Plain arithmetic; message thread only, like the view.

namespace animation
{
    /** The longest step integrated at once; a longer pause resumes smoothly. */
    constexpr double maxDt = 0.25;
    constexpr float springStep = 1.0f / 240.0f;
    constexpr float springStiffness = 420.0f;   // per s²
    constexpr float springDamping = 41.0f;      // per s; damping ratio about 1.0003
    constexpr float springSnapDistance = 0.25f, springSnapSpeed = 5.0f;
    constexpr double rippleLifetime = 0.45, toastLifetime = 2.8;
    constexpr float octaveSlide = 0.26f;
    /** The timer steps only when the display refresh has not done so for this long. */
    constexpr double timerFallbackAfter = 0.03;
}

/** The step length at clock t, in seconds: 0 for the first step (lastTickTime 0), else the
    time since the last step clamped to 0..maxDt. */
float animationDt (double t, double lastTickTime);

/** One animation step: its dt and whether anything moved. */
class AnimationStep
{
public:
    explicit AnimationStep (float dtSeconds) noexcept : dt (dtSeconds) {}

    /** Exponential smoothing toward target with time constant tau; snaps onto the target
        once closer than snap. Counts as movement whenever it does not snap, even at dt 0. */
    void ease (float& value, float target, float tau, float snap);

    /** A critically damped spring (position x, velocity v) toward target; snaps once within
        0.25 px and slower than 5 px/s. */
    void spring (float& x, float& v, float target);

    const float dt;
    bool moved = false;
};
