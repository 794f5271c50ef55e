// DremView's animation step on a synthetic clock: what each writer starts, when the view
// stops repainting, and that the timer ends once nothing is pending.

#include "LayoutViewHarness.h"

#include <gtest/gtest.h>

namespace
{
using ViewAnimation = LayoutViewTest;

constexpr double frame = 1.0 / 60.0;

// Steps at 60 Hz until the view is idle; the number of steps taken.
int stepUntilIdle (LayoutView& v, int limit = 2000)
{
    for (int n = 1; n <= limit; ++n)
    {
        v.step (frame);
        if (! v.dirty)
            return n;
    }
    return -1;
}

TEST_F (ViewAnimation, TheFirstStepPlacesMarkersAndThumbsWithoutSliding)
{
    view->step (0.0);
    EXPECT_TRUE (view->dirty) << "placing counts as movement";
    EXPECT_EQ (view->underlineX, view->layout.tabRects[0].getX());
    EXPECT_EQ (view->underlineWidth, view->layout.tabRects[0].getWidth());
    EXPECT_EQ (view->cardMarkerX, 0.0f) << "Rast is card 0";
    EXPECT_EQ (view->kararMarkerX, (float) (view->layout.kararSquares[0].getX() + 14));
    EXPECT_EQ (view->pillThumbX, view->layout.langPillRects[0].getX());
    EXPECT_LT (view->segmentThumbX, 0.0f) << "no footer painted yet";

    EXPECT_GT (stepUntilIdle (*view), 0);

    // The first step after the footer's first paint places the thumb; a later change slides it.
    view->painted.modeSegmentRects = { juce::Rectangle<float> (400, 480, 60, 28), { 460, 480, 70, 28 }, { 530, 480, 50, 28 } };
    view->step (frame);
    EXPECT_EQ (view->segmentThumbX, 400.0f);
    EXPECT_EQ (view->segmentThumbWidth, 60.0f);
    view->chooseOutputMode ("mpe");
    view->step (frame);
    EXPECT_GT (view->segmentThumbX, 400.0f);
    EXPECT_LT (view->segmentThumbX, 530.0f);
    EXPECT_LT (view->segmentThumbWidth, 60.0f);
    EXPECT_GT (view->segmentThumbWidth, 50.0f);
}

TEST_F (ViewAnimation, TheCardMarkerGlidesOneCardWithoutOvershootAndTheViewThenIdles)
{
    view->step (0.0);
    stepUntilIdle (*view);
    ASSERT_FALSE (view->dirty);

    view->selectMakam (1);   // the next card: the marker moves 144 px
    float highest = 0.0f;
    int snappedAt = 0;

    for (int n = 1; n <= 60 && snappedAt == 0; ++n)
    {
        view->step (frame);
        highest = std::max (highest, view->cardMarkerX);
        if (view->cardMarkerX == 144.0f)
            snappedAt = n;
    }

    EXPECT_EQ (snappedAt, 28);
    EXPECT_LE (highest, 144.0f);
}

TEST_F (ViewAnimation, SameTimingAt60And144Hz)
{
    auto other = std::make_unique<LayoutView> ([] (const juce::var&) {});
    for (auto* v : { view.get(), other.get() })
    {
        v->step (0.0);
        stepUntilIdle (*v);
        v->selectMakam (6);   // Hicazkar: other cents, and the marker moves six cards
    }

    // Compared every 1/12 s, where both rates have a step.
    for (int k = 1; k <= 12; ++k)
    {
        for (int i = 0; i < 5; ++i)   view->step (1.0 / 60.0);
        for (int i = 0; i < 12; ++i)  other->step (1.0 / 144.0);

        for (int key : { 61, 63, 66, 68 })
        {
            const float target = (float) view->tuning.keyOffsets[(size_t) key];
            EXPECT_NEAR (view->shownCents[key], other->shownCents[key], 0.01f * std::abs (target) + 1e-4f) << key;
        }
        EXPECT_NEAR (view->cardMarkerX, other->cardMarkerX, 0.01f * 864.0f) << k;
        EXPECT_NEAR (view->kararMarkerX, other->kararMarkerX, 0.01f * 64.0f) << k;
    }
}

TEST_F (ViewAnimation, AQuarterSecondAtMostAfterALongPause)
{
    view->step (0.0);
    stepUntilIdle (*view);
    view->setSelectedCents (10.0);
    const int sel = view->tuning.selectedNote;
    const float from = view->shownCents[sel];

    view->step (2.0);
    const float expected = 10.0f + (from - 10.0f) * std::exp (-0.25f / 0.085f);
    EXPECT_NEAR (view->shownCents[sel], expected, 1e-3f);
}

TEST_F (ViewAnimation, OctaveSlideGlowAndRipples)
{
    view->step (0.0);
    stepUntilIdle (*view);

    view->shiftOctave (1);
    EXPECT_EQ (view->previousOctave, 4);
    int steps = 0;
    while (view->octaveProgress < 1.0f && steps < 100)
    {
        view->step (frame);
        ++steps;
    }
    EXPECT_EQ (steps, 16);

    // A ripple lives 0.45 s; the glow stays while the key is held and fades after.
    const double pressedAt = view->clock;
    view->pressScreenKey (72, 100, false);
    ASSERT_EQ (view->ripples.size(), 1u);
    EXPECT_EQ (view->ripples[0].startTime, pressedAt);

    for (int i = 0; i < 60; ++i)
        view->step (frame);
    EXPECT_EQ (view->glow[72], 1.0f) << "held";
    EXPECT_TRUE (view->ripples.empty());

    view->releaseScreenKey (72, false);
    double zeroAfter = -1.0;
    const double releasedAt = view->clock;
    for (int i = 0; i < 200 && zeroAfter < 0.0; ++i)
    {
        view->step (frame);
        if (view->glow[72] == 0.0f)
            zeroAfter = view->clock - releasedAt;
    }
    EXPECT_NEAR (zeroAfter, 0.92, 0.03);
}

TEST_F (ViewAnimation, RipplesAndToastsKeepTheViewRepaintingForTheirLifetime)
{
    view->clock = 10.0;
    view->step (0.0);
    stepUntilIdle (*view);

    view->clock = 10.0;
    view->pressScreenKey (60, 100, false);
    view->releaseScreenKey (60, false);
    view->clock = 10.449;
    view->tickAnimation (view->clock);
    EXPECT_EQ (view->ripples.size(), 1u);
    view->clock = 10.451;
    view->tickAnimation (view->clock);
    EXPECT_TRUE (view->ripples.empty()) << "removed by the first step past 10.45 s";

    stepUntilIdle (*view);
    view->clock = 20.0;
    view->setStatus ("hello", false);
    EXPECT_EQ (view->statusTime, 20.0);
    for (double t : { 20.5, 21.5, 22.79 })
    {
        view->clock = t;
        view->tickAnimation (t);
        EXPECT_TRUE (view->dirty) << t;
    }
    view->clock = 22.81;
    view->tickAnimation (22.81);
    EXPECT_FALSE (view->dirty);
}

TEST_F (ViewAnimation, AToastOrRippleStartedLongAfterTheLastStepStillShows)
{
    view->step (0.0);
    stepUntilIdle (*view);
    const double lastStep = view->animClock;

    // Nothing ran for a minute: the toast and the ripple take the clock's time, not the
    // time of that old step, so they are still alive at the next step.
    view->clock = lastStep + 60.0;
    view->setStatus ("late", false);
    view->pressScreenKey (64, 90, false);
    EXPECT_EQ (view->statusTime, lastStep + 60.0);
    EXPECT_EQ (view->ripples.back().startTime, lastStep + 60.0);

    view->step (frame);
    EXPECT_LT (view->animClock - view->statusTime, 2.8);
    EXPECT_GE (view->animClock - view->statusTime, 0.0);
    EXPECT_EQ (view->ripples.size(), 1u);
    view->releaseScreenKey (64, false);
}

TEST_F (ViewAnimation, ANoteHeldOutsideTheShownOctaveKeepsRepainting)
{
    view->step (0.0);
    stepUntilIdle (*view);

    view->handleEngineMessage (makeObject ({ { "type", "note" }, { "key", 30 }, { "on", true }, { "vel", 90 } }));
    ASSERT_EQ (view->getHeldCount (30), 1);
    for (int i = 0; i < 200; ++i)
        view->step (frame);
    EXPECT_TRUE (view->dirty);
    EXPECT_EQ (view->glow[30], 1.0f);

    view->handleEngineMessage (makeObject ({ { "type", "note" }, { "key", 30 }, { "on", false } }));
    EXPECT_GT (stepUntilIdle (*view), 0);
}

TEST_F (ViewAnimation, HoverHighlightsFollowTheHoverIndices)
{
    view->step (0.0);
    stepUntilIdle (*view);

    view->hoverCard = 3;
    view->hoverKarar = 5;
    view->hoverKey = 64;
    for (int i = 0; i < 60; ++i)
        view->step (frame);
    ASSERT_EQ (view->cardHighlights.size(), 15u);
    EXPECT_EQ (view->cardHighlights[3], 1.0f);
    EXPECT_EQ (view->cardHighlights[2], 0.0f);
    EXPECT_EQ (view->kararHover[5], 1.0f);
    EXPECT_EQ (view->keyHover[4], 1.0f);

    // On a Scala source the tonic squares raise no highlight.
    const auto scl = home.getChildFile ("five.scl");
    ASSERT_TRUE (scl.replaceWithText ("five\n5\n240.\n480.\n720.\n960.\n2/1\n"));
    view->loadScl (scl);
    view->hoverKarar = 5;
    for (int i = 0; i < 60; ++i)
        view->step (frame);
    EXPECT_EQ (view->kararHover[5], 0.0f);
    EXPECT_EQ (view->selectionFade, 1.0f) << "the Scala card is selected";
}

//==============================================================================
// The real timer, the synthetic clock running ahead of the wall clock.
bool pumpUntilTimerStops (LayoutView& v, double realMs)
{
    const auto end = juce::Time::getMillisecondCounterHiRes() + realMs;
    while (v.isTimerRunning() && juce::Time::getMillisecondCounterHiRes() < end)
    {
        v.clock += 0.05;
        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
    }
    return ! v.isTimerRunning();
}

TEST_F (ViewAnimation, TheTimerRunsOnlyWhileSomethingIsPending)
{
    // "ready" goes out, the 800 ms fallback makes the view ready, the first sends follow.
    ASSERT_TRUE (pumpUntilTimerStops (*view, 4000));
    EXPECT_FALSE (sentOf ("ready").empty());
    EXPECT_FALSE (sentOf ("setTuning").empty());
    EXPECT_FALSE (sentOf ("saveState").empty());
    EXPECT_FALSE (view->dirty);

    // A toast keeps it running for its 2.8 s, then it stops by itself.
    view->setStatus ("hello", false);
    EXPECT_TRUE (view->isTimerRunning());
    const double shownAt = view->clock;
    ASSERT_TRUE (pumpUntilTimerStops (*view, 4000));
    EXPECT_GE (view->clock - shownAt, 2.8);

    // So does a card scroll.
    view->mouseWheelMove (mouse (view->cardRect (1).getCentre()), { 0.0f, -1.0f, false, false, false });
    EXPECT_TRUE (view->isTimerRunning());
    ASSERT_TRUE (pumpUntilTimerStops (*view, 4000));
    EXPECT_EQ (view->cardScroll, 320.0f);

    // An idle step changes nothing and asks for no repaint.
    view->tickAnimation (view->clock += 0.02);
    EXPECT_FALSE (view->dirty);
}
}

namespace
{
// Wheel events faster than the timer's period must not keep restarting it: the fallback
// steps still run while they come, so the row moves under the wheel without a display.
TEST_F (ViewAnimation, FastEventsDoNotStarveTheFallbackTimer)
{
    view->animNow = [] { return juce::Time::getMillisecondCounterHiRes() * 0.001; };
    const auto onRow = mouse (view->cardRect (1).getCentre());
    const auto end = juce::Time::getMillisecondCounterHiRes() + 300.0;

    while (juce::Time::getMillisecondCounterHiRes() < end)
    {
        view->mouseWheelMove (onRow, { 0.0f, -0.01f, false, false, false });
        juce::MessageManager::getInstance()->runDispatchLoopUntil (4);
    }

    EXPECT_GT (view->cardScrollTarget, 0.0f);
    EXPECT_GT (view->cardScroll, 0.0f) << "no animation step ran while the wheel turned";
}
}
