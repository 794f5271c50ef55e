// The motion rules stepped by a synthetic clock: the same motion at 60 Hz, 144 Hz and on
// the 15 ms timer, springs that settle without overshoot, eases that snap. Then the whole
// step over the view's animated values, without a view: each value reaches its target, and
// the step keeps asking for repaints while a toast, a ripple or a far held note shows.

#include "ViewAnimation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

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

//==============================================================================
// The whole step, over a layout at 820 x 520 and Rast on C.
struct StepScene
{
    StepScene()
    {
        tuning.applyTuning();
        painted.modeSegmentRects = { FRect (400, 480, 60, 28), FRect (460, 480, 70, 28), FRect (530, 480, 50, 28) };
    }

    using FRect = juce::Rectangle<float>;

    static float sixPerChar (const juce::String& text, float, int) { return 6.0f * (float) text.length(); }

    AnimationTargets targets()
    {
        AnimationTargets to { tuning, layout, painted, heldCount };
        to.cardCount = 15;
        to.selectedCard = selected;
        to.hoverCard = hoverCard;
        to.hoverKarar = hoverKarar;
        to.hoverKey = hoverKey;
        to.turkish = turkish;
        to.outputModeSegment = mode;
        to.statusTime = statusTime;
        return to;
    }

    bool step (double dt = 1.0 / 60.0)   { return stepAnimation (anim, targets(), clock += dt); }

    /** Steps at 60 Hz until the step asks for no repaint; the steps taken, -1 past 600. */
    int stepUntilIdle()
    {
        for (int n = 1; n <= 600; ++n)
            if (! step())
                return n;
        return -1;
    }

    TuningModel tuning;
    ViewLayout layout = computeViewLayout (820, 520, layoutTexts ("en"), sixPerChar);
    PaintedRects painted;
    std::array<int, 128> heldCount {};
    ViewAnimation anim;
    int selected = 2, hoverCard = -1, hoverKarar = -1, hoverKey = -1, mode = 1;
    bool turkish = true;
    double statusTime = -10.0, clock = 50.0;
};

TEST (AnimationSteps, TheFirstStepPlacesEveryPositionAndLaterStepsReachEveryTarget)
{
    StepScene sc;
    sc.hoverCard = 4;
    sc.hoverKarar = 7;
    sc.hoverKey = 12 * 5 + 3;   // Eb4 in the shown octave 4
    sc.tuning.keyOffsets[64] = -14.0;

    EXPECT_TRUE (sc.step (0.0)) << "placing counts as movement";
    const auto& a = sc.anim;
    const auto& L = sc.layout;
    EXPECT_EQ (a.underlineX, L.tabRects[0].getX());
    EXPECT_EQ (a.underlineWidth, L.tabRects[0].getWidth());
    EXPECT_EQ (a.cardMarkerX, 288.0f) << "card 2";
    EXPECT_EQ (a.kararMarkerX, (float) (L.kararSquares[0].getX() + L.kararSquares[0].getWidth() / 2));
    EXPECT_EQ (a.pillThumbX, L.langPillRects[1].getX());
    EXPECT_EQ (a.segmentThumbX, 460.0f);
    EXPECT_EQ (a.segmentThumbWidth, 70.0f);
    EXPECT_EQ (a.cardHighlights.size(), 15u);
    EXPECT_EQ (a.selectionFade, 0.0f) << "dt 0 moves no eased value";

    EXPECT_GT (sc.stepUntilIdle(), 0);
    EXPECT_EQ (a.selectionFade, 1.0f);
    EXPECT_EQ (a.shownCents[64], -14.0f);
    for (size_t j = 0; j < 15; ++j)
        EXPECT_EQ (a.cardHighlights[j], j == 4 ? 1.0f : 0.0f) << j;
    for (size_t j = 0; j < 12; ++j)
    {
        EXPECT_EQ (a.kararHover[j], j == 7 ? 1.0f : 0.0f) << j;
        EXPECT_EQ (a.keyHover[j], j == 3 ? 1.0f : 0.0f) << j;
    }

    // New targets: the marker, the thumbs and the underline follow them.
    sc.selected = 5;
    sc.turkish = false;
    sc.mode = 2;
    sc.anim.currentTab = 1;
    sc.tuning.selectScala ("five", { 240.0, 480.0, 720.0, 960.0, 1200.0 });
    EXPECT_GT (sc.stepUntilIdle(), 0);
    EXPECT_EQ (a.cardMarkerX, 720.0f);
    EXPECT_EQ (a.pillThumbX, L.langPillRects[0].getX());
    EXPECT_EQ (a.segmentThumbX, 530.0f);
    EXPECT_EQ (a.segmentThumbWidth, 50.0f);
    EXPECT_EQ (a.underlineX, L.tabRects[1].getX());
    EXPECT_EQ (a.kararHover[7], 0.0f) << "a Scala source raises no tonic highlight";

    // No card selected: the marker fades and stays where it was.
    sc.selected = -1;
    EXPECT_GT (sc.stepUntilIdle(), 0);
    EXPECT_EQ (a.selectionFade, 0.0f);
    EXPECT_EQ (a.cardMarkerX, 720.0f);
}

TEST (AnimationSteps, AnOutputModeThumbWaitsForTheFirstPaintedSegments)
{
    StepScene sc;
    sc.painted = {};
    sc.step (0.0);
    sc.stepUntilIdle();
    EXPECT_LT (sc.anim.segmentThumbX, 0.0f);

    sc.painted.modeSegmentRects[1] = { 460, 480, 70, 28 };
    EXPECT_TRUE (sc.step());
    EXPECT_EQ (sc.anim.segmentThumbX, 460.0f) << "placed, not slid";
}

TEST (AnimationSteps, WhatKeepsTheViewRepaintingWhenNothingMoves)
{
    struct Case
    {
        const char* name;
        std::function<void (StepScene&)> start;
        double stillAfter, idleAfter;   // seconds after the start
    };

    const Case cases[] = {
        { "toast",           [] (StepScene& s) { s.statusTime = s.clock; },                          2.79, 2.81 },
        { "ripple",          [] (StepScene& s) { s.anim.ripples.push_back ({ 60, s.clock }); },      0.449, 0.451 },
        { "held far below",  [] (StepScene& s) { s.heldCount[30] = 1; },                             60.0, -1.0 },
        { "held far above",  [] (StepScene& s) { s.heldCount[100] = 1; },                            60.0, -1.0 },
    };

    for (const auto& c : cases)
    {
        StepScene sc;
        sc.step (0.0);
        ASSERT_GT (sc.stepUntilIdle(), 0) << c.name;

        const double start = sc.clock;
        c.start (sc);
        EXPECT_TRUE (stepAnimation (sc.anim, sc.targets(), start + c.stillAfter)) << c.name;

        if (c.idleAfter > 0.0)
        {
            EXPECT_FALSE (stepAnimation (sc.anim, sc.targets(), start + c.idleAfter)) << c.name;
        }
    }

    // A note held in the shown octave keeps its glow but not the repaints.
    StepScene sc;
    sc.step (0.0);
    sc.anim.keyPressed (62, sc.clock);
    sc.heldCount[62] = 1;
    EXPECT_GT (sc.stepUntilIdle(), 0);
    EXPECT_TRUE (sc.anim.ripples.empty());
    EXPECT_EQ (sc.anim.glow[62], 1.0f);
}

TEST (AnimationSteps, WritersStartTheirMotions)
{
    ViewAnimation a;
    a.underlineX = a.cardMarkerX = a.kararMarkerX = 30.0f;
    a.underlineVelocity = a.cardMarkerVelocity = a.kararMarkerVelocity = 5.0f;
    a.cardScrollTarget = 900.0f;
    a.layoutChanged (400.0f);
    EXPECT_EQ (a.underlineX, -1.0f);
    EXPECT_EQ (a.cardMarkerX, -1.0f);
    EXPECT_EQ (a.kararMarkerX, -1.0f);
    EXPECT_EQ (a.underlineVelocity + a.cardMarkerVelocity + a.kararMarkerVelocity, 0.0f);
    EXPECT_EQ (a.cardScroll, 400.0f) << "clamped, and no slide";
    EXPECT_EQ (a.cardScrollTarget, 400.0f);

    a.showTab (2);
    EXPECT_EQ (a.currentTab, 2);
    EXPECT_EQ (a.tabChangeProgress, 0.0f);
    EXPECT_EQ (a.cardScroll + a.cardScrollTarget, 0.0f);

    a.slideOctaveFrom (3);
    EXPECT_EQ (a.previousOctave, 3);
    EXPECT_EQ (a.octaveProgress, 0.0f);
    a.showOctave (6);
    EXPECT_EQ (a.previousOctave, 6);
    EXPECT_EQ (a.octaveProgress, 1.0f);
}
}
