// DremView's animation step on a synthetic clock: what each writer starts, when the view
// stops repainting, and that the timer ends once nothing is pending.

#include "ViewFixture.h"

#include <gtest/gtest.h>

namespace
{
constexpr double frame = 1.0 / 60.0;

// The suite's name; the view's animation values are ::ViewAnimation.
class ViewAnimation : public LayoutViewTest
{
protected:
    // Steps at 60 Hz until the view is idle; the number of steps taken.
    int stepUntilIdle (int limit = 2000)
    {
        for (int n = 1; n <= limit; ++n)
        {
            step (frame);
            if (! probe->dirty)
                return n;
        }
        return -1;
    }

    // The real timer, the synthetic clock running ahead of the wall clock.
    bool pumpUntilTimerStops (double realMs)
    {
        const auto end = juce::Time::getMillisecondCounterHiRes() + realMs;
        while (view->isTimerRunning() && juce::Time::getMillisecondCounterHiRes() < end)
        {
            clock += 0.05;
            juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
        }
        return ! view->isTimerRunning();
    }
};

TEST_F (ViewAnimation, TheFirstStepPlacesMarkersAndThumbsWithoutSliding)
{
    step (0.0);
    EXPECT_TRUE (probe->dirty) << "placing counts as movement";
    EXPECT_EQ (probe->anim.underlineX, view->getLayout().tabRects[0].getX());
    EXPECT_EQ (probe->anim.underlineWidth, view->getLayout().tabRects[0].getWidth());
    EXPECT_EQ (probe->anim.cardMarkerX, 0.0f) << "Rast is card 0";
    EXPECT_EQ (probe->anim.kararMarkerX, (float) (view->getLayout().kararSquares[0].getX() + 14));
    EXPECT_EQ (probe->anim.pillThumbX, view->getLayout().langPillRects[0].getX());
    EXPECT_LT (probe->anim.segmentThumbX, 0.0f) << "no footer painted yet";

    EXPECT_GT (stepUntilIdle(), 0);

    // The first step after the footer's first paint places the thumb; a later change slides it.
    probe->painted.modeSegmentRects = { juce::Rectangle<float> (400, 480, 60, 28), { 460, 480, 70, 28 }, { 530, 480, 50, 28 } };
    step (frame);
    EXPECT_EQ (probe->anim.segmentThumbX, 400.0f);
    EXPECT_EQ (probe->anim.segmentThumbWidth, 60.0f);
    view->chooseOutputMode ("mpe");
    step (frame);
    EXPECT_GT (probe->anim.segmentThumbX, 400.0f);
    EXPECT_LT (probe->anim.segmentThumbX, 530.0f);
    EXPECT_LT (probe->anim.segmentThumbWidth, 60.0f);
    EXPECT_GT (probe->anim.segmentThumbWidth, 50.0f);
}

TEST_F (ViewAnimation, TheCardMarkerGlidesOneCardWithoutOvershootAndTheViewThenIdles)
{
    step (0.0);
    stepUntilIdle();
    ASSERT_FALSE (probe->dirty);

    view->selectMakam (1);   // the next card: the marker moves 144 px
    float highest = 0.0f;
    int snappedAt = 0;

    for (int n = 1; n <= 60 && snappedAt == 0; ++n)
    {
        step (frame);
        highest = std::max (highest, probe->anim.cardMarkerX);
        if (probe->anim.cardMarkerX == 144.0f)
            snappedAt = n;
    }

    EXPECT_EQ (snappedAt, 28);
    EXPECT_LE (highest, 144.0f);
}

TEST_F (ViewAnimation, SameTimingAt60And144Hz)
{
    // A second view on a clock of its own, stepped at 144 Hz.
    DremView other ([] (const juce::var&) {});
    DremViewProbe otherProbe (other);
    double otherClock = clock;
    otherProbe.animNow = [&otherClock] { return otherClock; };
    auto stepOther = [&] (double dt) { other.tickAnimation (otherClock += dt); };

    step (0.0);
    stepUntilIdle();
    view->selectMakam (6);   // Hicazkar: other cents, and the marker moves six cards

    stepOther (0.0);
    for (int n = 0; n < 2000 && otherProbe.dirty; ++n)
        stepOther (frame);
    other.selectMakam (6);

    // Compared every 1/12 s, where both rates have a step.
    for (int k = 1; k <= 12; ++k)
    {
        for (int i = 0; i < 5; ++i)   step (1.0 / 60.0);
        for (int i = 0; i < 12; ++i)  stepOther (1.0 / 144.0);

        for (int key : { 61, 63, 66, 68 })
        {
            const float target = (float) view->getTuning().keyOffsets[(size_t) key];
            EXPECT_NEAR (probe->anim.shownCents[(size_t) key], otherProbe.anim.shownCents[(size_t) key], 0.01f * std::abs (target) + 1e-4f) << key;
        }
        EXPECT_NEAR (probe->anim.cardMarkerX, otherProbe.anim.cardMarkerX, 0.01f * 864.0f) << k;
        EXPECT_NEAR (probe->anim.kararMarkerX, otherProbe.anim.kararMarkerX, 0.01f * 64.0f) << k;
    }
}

TEST_F (ViewAnimation, AQuarterSecondAtMostAfterALongPause)
{
    step (0.0);
    stepUntilIdle();
    view->setSelectedCents (10.0);
    const int sel = view->getTuning().selectedNote;
    const float from = probe->anim.shownCents[(size_t) sel];

    step (2.0);
    const float expected = 10.0f + (from - 10.0f) * std::exp (-0.25f / 0.085f);
    EXPECT_NEAR (probe->anim.shownCents[(size_t) sel], expected, 1e-3f);
}

TEST_F (ViewAnimation, OctaveSlideGlowAndRipples)
{
    step (0.0);
    stepUntilIdle();

    view->shiftOctave (1);
    EXPECT_EQ (probe->anim.previousOctave, 4);
    int steps = 0;
    while (probe->anim.octaveProgress < 1.0f && steps < 100)
    {
        step (frame);
        ++steps;
    }
    EXPECT_EQ (steps, 16);

    // A ripple lives 0.45 s; the glow stays while the key is held and fades after.
    const double pressedAt = clock;
    view->pressScreenKey (72, 100, false);
    ASSERT_EQ (probe->anim.ripples.size(), 1u);
    EXPECT_EQ (probe->anim.ripples[0].startTime, pressedAt);

    for (int i = 0; i < 60; ++i)
        step (frame);
    EXPECT_EQ (probe->anim.glow[72], 1.0f) << "held";
    EXPECT_TRUE (probe->anim.ripples.empty());

    view->releaseScreenKey (72, false);
    double zeroAfter = -1.0;
    const double releasedAt = clock;
    for (int i = 0; i < 200 && zeroAfter < 0.0; ++i)
    {
        step (frame);
        if (probe->anim.glow[72] == 0.0f)
            zeroAfter = clock - releasedAt;
    }
    EXPECT_NEAR (zeroAfter, 0.92, 0.03);
}

TEST_F (ViewAnimation, RipplesAndToastsKeepTheViewRepaintingForTheirLifetime)
{
    clock = 10.0;
    step (0.0);
    stepUntilIdle();

    clock = 10.0;
    view->pressScreenKey (60, 100, false);
    view->releaseScreenKey (60, false);
    clock = 10.449;
    view->tickAnimation (clock);
    EXPECT_EQ (probe->anim.ripples.size(), 1u);
    clock = 10.451;
    view->tickAnimation (clock);
    EXPECT_TRUE (probe->anim.ripples.empty()) << "removed by the first step past 10.45 s";

    stepUntilIdle();
    clock = 20.0;
    view->setStatus ("hello", false);
    EXPECT_EQ (probe->statusTime, 20.0);
    for (double t : { 20.5, 21.5, 22.79 })
    {
        clock = t;
        view->tickAnimation (t);
        EXPECT_TRUE (probe->dirty) << t;
    }
    clock = 22.81;
    view->tickAnimation (22.81);
    EXPECT_FALSE (probe->dirty);
}

TEST_F (ViewAnimation, AToastOrRippleStartedLongAfterTheLastStepStillShows)
{
    step (0.0);
    stepUntilIdle();
    const double lastStep = probe->anim.animClock;

    // Nothing ran for a minute: the toast and the ripple take the clock's time, not the
    // time of that old step, so they are still alive at the next step.
    clock = lastStep + 60.0;
    view->setStatus ("late", false);
    view->pressScreenKey (64, 90, false);
    EXPECT_EQ (probe->statusTime, lastStep + 60.0);
    EXPECT_EQ (probe->anim.ripples.back().startTime, lastStep + 60.0);

    step (frame);
    EXPECT_LT (probe->anim.animClock - probe->statusTime, 2.8);
    EXPECT_GE (probe->anim.animClock - probe->statusTime, 0.0);
    EXPECT_EQ (probe->anim.ripples.size(), 1u);
    view->releaseScreenKey (64, false);
}

TEST_F (ViewAnimation, ANoteHeldOutsideTheShownOctaveKeepsRepainting)
{
    step (0.0);
    stepUntilIdle();

    view->handleEngineMessage (makeObject ({ { "type", "note" }, { "key", 30 }, { "on", true }, { "vel", 90 } }));
    ASSERT_EQ (view->getHeldCount (30), 1);
    for (int i = 0; i < 200; ++i)
        step (frame);
    EXPECT_TRUE (probe->dirty);
    EXPECT_EQ (probe->anim.glow[30], 1.0f);

    view->handleEngineMessage (makeObject ({ { "type", "note" }, { "key", 30 }, { "on", false } }));
    EXPECT_GT (stepUntilIdle(), 0);
}

TEST_F (ViewAnimation, HoverHighlightsFollowTheHoverIndices)
{
    step (0.0);
    stepUntilIdle();

    probe->hoverCard = 3;
    probe->hoverKarar = 5;
    probe->hoverKey = 64;
    for (int i = 0; i < 60; ++i)
        step (frame);
    ASSERT_EQ (probe->anim.cardHighlights.size(), 15u);
    EXPECT_EQ (probe->anim.cardHighlights[3], 1.0f);
    EXPECT_EQ (probe->anim.cardHighlights[2], 0.0f);
    EXPECT_EQ (probe->anim.kararHover[5], 1.0f);
    EXPECT_EQ (probe->anim.keyHover[4], 1.0f);

    // On a Scala source the tonic squares raise no highlight.
    const auto scl = home.getChildFile ("five.scl");
    ASSERT_TRUE (scl.replaceWithText ("five\n5\n240.\n480.\n720.\n960.\n2/1\n"));
    view->loadScl (scl);
    probe->hoverKarar = 5;
    for (int i = 0; i < 60; ++i)
        step (frame);
    EXPECT_EQ (probe->anim.kararHover[5], 0.0f);
    EXPECT_EQ (probe->anim.selectionFade, 1.0f) << "the Scala card is selected";
}

//==============================================================================
TEST_F (ViewAnimation, TheTimerRunsOnlyWhileSomethingIsPending)
{
    // "ready" goes out, the 800 ms fallback makes the view ready, the first sends follow.
    ASSERT_TRUE (pumpUntilTimerStops (4000));
    EXPECT_FALSE (sentOf ("ready").empty());
    EXPECT_FALSE (sentOf ("setTuning").empty());
    EXPECT_FALSE (sentOf ("saveState").empty());
    EXPECT_FALSE (probe->dirty);

    // A toast keeps it running for its 2.8 s, then it stops by itself.
    view->setStatus ("hello", false);
    EXPECT_TRUE (view->isTimerRunning());
    const double shownAt = clock;
    ASSERT_TRUE (pumpUntilTimerStops (4000));
    EXPECT_GE (clock - shownAt, 2.8);

    // So does a card scroll.
    view->mouseWheelMove (mouse (view->cardRect (1).getCentre()), { 0.0f, -1.0f, false, false, false });
    EXPECT_TRUE (view->isTimerRunning());
    ASSERT_TRUE (pumpUntilTimerStops (4000));
    EXPECT_EQ (probe->anim.cardScroll, 320.0f);

    // An idle step changes nothing and asks for no repaint.
    view->tickAnimation (clock += 0.02);
    EXPECT_FALSE (probe->dirty);
}
}

namespace
{
// Wheel events faster than the timer's period must not keep restarting it: the fallback
// steps still run while they come, so the row moves under the wheel without a display.
TEST_F (ViewAnimation, FastEventsDoNotStarveTheFallbackTimer)
{
    probe->animNow = [] { return juce::Time::getMillisecondCounterHiRes() * 0.001; };
    const auto onRow = mouse (view->cardRect (1).getCentre());
    const auto end = juce::Time::getMillisecondCounterHiRes() + 300.0;

    while (juce::Time::getMillisecondCounterHiRes() < end)
    {
        view->mouseWheelMove (onRow, { 0.0f, -0.01f, false, false, false });
        juce::MessageManager::getInstance()->runDispatchLoopUntil (4);
    }

    EXPECT_GT (probe->anim.cardScrollTarget, 0.0f);
    EXPECT_GT (probe->anim.cardScroll, 0.0f) << "no animation step ran while the wheel turned";
}
}
