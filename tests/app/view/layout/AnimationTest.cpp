// The motion rules stepped by a synthetic clock: the same motion at 60 Hz, 144 Hz and on
// the 15 ms timer, springs that settle without overshoot, eases that snap.

#include "ViewAnimation.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// Steps a spring toward target at the given rate until it snaps; the step count, the time
// it first lay within the snap zone, and the largest position it reached.
struct SpringRun
{
    int snapStep = 0;
    double settledAt = 0.0;
    float maxX = 0.0f;
};

SpringRun runSpring (float distance, double hz)
{
    float x = 0.0f, v = 0.0f;
    SpringRun run;
    double t = 1.0, last = 1.0;   // the first step of the motion is a full frame after the previous one

    for (int n = 1; n < 10000; ++n)
    {
        t += 1.0 / hz;
        AnimationStep step (animationDt (t, last));
        last = t;
        const bool wasSettled = std::abs (distance - x) < 0.25f && std::abs (v) < 5.0f;
        step.spring (x, v, distance);
        run.maxX = std::max (run.maxX, x);

        if (wasSettled)
        {
            EXPECT_EQ (x, distance);
            EXPECT_EQ (v, 0.0f);
            run.snapStep = n;
            return run;
        }

        if (run.settledAt == 0.0 && std::abs (distance - x) < 0.25f && std::abs (v) < 5.0f)
            run.settledAt = t - 1.0;
    }

    ADD_FAILURE() << "never settled";
    return run;
}

TEST (AnimationClock, FirstStepIsZeroAndLongPausesCountAsAQuarterSecond)
{
    EXPECT_EQ (animationDt (12.0, 0.0), 0.0f);
    EXPECT_FLOAT_EQ (animationDt (12.5, 12.0), 0.25f);
    EXPECT_FLOAT_EQ (animationDt (14.0, 12.0), 0.25f);
    EXPECT_FLOAT_EQ (animationDt (12.01, 12.0), 0.01f);
    EXPECT_EQ (animationDt (11.0, 12.0), 0.0f) << "a clock going back never steps backwards";
}

TEST (Springs, OneCardAndA32PixelMoveSnapOnTheStepsTheDesignSays)
{
    const auto card = runSpring (144.0f, 60.0);
    EXPECT_EQ (card.snapStep, 28);
    EXPECT_LE (card.maxX, 144.0f) << "never passes its target";

    const auto shortMove = runSpring (32.0f, 60.0);
    EXPECT_EQ (shortMove.snapStep, 23);
    EXPECT_LE (shortMove.maxX, 32.0f);
}

TEST (Springs, SettleWithinOne60HzFrameAtAnyRate)
{
    for (float distance : { 32.0f, 144.0f, 600.0f, -300.0f })
    {
        const auto at60 = runSpring (distance, 60.0);

        for (double hz : { 144.0, 1.0 / 0.015, 1.0 / 0.031, 240.0 })
        {
            const auto other = runSpring (distance, hz);
            EXPECT_NEAR (other.settledAt, at60.settledAt, 1.0 / 60.0) << distance << " px at " << hz << " Hz";

            if (distance > 0.0f)
                EXPECT_LE (other.maxX, distance) << "no overshoot at " << hz << " Hz";
        }
    }
}

TEST (Eases, SameValuesAt60And144Hz)
{
    // Values compared every 1/12 s, where both rates have a step.
    for (const auto [from, to, tau] : { std::tuple { 0.0f, 10.0f, 0.085f }, { 0.0f, 1.0f, 0.07f },
                                        { 1372.0f, 0.0f, 0.11f }, { 1.0f, 0.0f, 0.2f } })
    {
        float a = from, b = from;
        double t60 = 1.0, t144 = 1.0;

        for (int k = 1; k <= 12; ++k)
        {
            for (int i = 0; i < 5; ++i)
            {
                AnimationStep s (animationDt (t60 + 1.0 / 60.0, t60));
                t60 += 1.0 / 60.0;
                s.ease (a, to, tau, 0.0f);
            }
            for (int i = 0; i < 12; ++i)
            {
                AnimationStep s (animationDt (t144 + 1.0 / 144.0, t144));
                t144 += 1.0 / 144.0;
                s.ease (b, to, tau, 0.0f);
            }

            const float exact = to + (from - to) * std::exp (-(float) k / 12.0f / tau);
            const float span = std::abs (to - from);
            EXPECT_NEAR (a, b, 0.01f * span) << "tau " << tau << " at " << k << "/12 s";
            EXPECT_NEAR (a, exact, 0.01f * span);
        }
    }
}

TEST (Eases, SnapAndCoverage)
{
    // 0.009 cents off snaps at the next step and counts as movement.
    float cents = 4.991f;
    AnimationStep snap (1.0f / 60.0f);
    snap.ease (cents, 5.0f, 0.085f, 0.01f);
    EXPECT_EQ (cents, 5.0f);
    EXPECT_TRUE (snap.moved);

    // Already there: no movement.
    AnimationStep idle (1.0f / 60.0f);
    idle.ease (cents, 5.0f, 0.085f, 0.01f);
    EXPECT_FALSE (idle.moved);

    // A 10-cent change covers 63.2 % of the way in one time constant.
    float value = 0.0f;
    AnimationStep tau (0.085f);
    tau.ease (value, 10.0f, 0.085f, 0.01f);
    EXPECT_NEAR (value, 6.321f, 0.001f);

    // At dt 0 a value that still has to move stays and still counts as moving.
    float still = 0.0f;
    AnimationStep first (0.0f);
    first.ease (still, 10.0f, 0.085f, 0.01f);
    EXPECT_EQ (still, 0.0f);
    EXPECT_TRUE (first.moved);

    float x = 100.0f, v = 0.0f;
    AnimationStep placed (0.0f);
    placed.spring (x, v, 100.1f);
    EXPECT_EQ (x, 100.1f);
    EXPECT_TRUE (placed.moved);
}
}
