/*
 * Moves the view's animated values by one step for each call of stepAnimation. Operations such as
 * a key press or a tab change set values or targets directly; the step then measures the elapsed
 * time and passes one AnimationStep through the group functions. Its moved flag, together with
 * toasts, ripples and held notes out of view, decides whether another repaint is due. Positions
 * that must not glide are set to -1 and land on their target in the next step that has one.
 */
#include "ViewAnimation.h"

#include "CardRow.h"

#include <algorithm>
#include <cmath>

float animationDt (double t, double lastTickTime)
{
    // A clock that runs backwards gives 0, and a pause of 3 s counts as 0.25 s.
    const double dt = lastTickTime > 0.0 ? t - lastTickTime : 0.0;
    return (float) std::clamp (dt, 0.0, animation::maxDt);
}

void AnimationStep::ease (float& value, float target, float tau, float snap)
{
    // Exponential easing alone would only approach the target. A value already on it leaves moved
    // untouched, which lets repainting stop.
    if (std::abs (target - value) < snap)
    {
        moved = moved || value != target;
        value = target;
        return;
    }

    // With dt equal to tau the value covers about 63 % of the gap; two half steps cover the same
    // share.
    value += (1.0f - std::exp (-dt / tau)) * (target - value);
    moved = true;
}

void AnimationStep::spring (float& x, float& v, float target)
{
    using namespace animation;

    // Both tests are needed: a fast spring passing through its target must not stop there.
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
        const float h = std::min (springStep, r);
        // Velocity is updated first and position uses the new value, which keeps the integration
        // stable. From rest and 144 px away, the first full sub-step gives v = 252 and moves x by
        // 1.05.
        v += ((target - x) * springStiffness - v * springDamping) * h;
        x += v * h;
    }

    moved = true;
}

bool AnimationStep::place (float& x, float target)
{
    if (x >= 0.0f)
        return false;

    x = target;
    moved = true;
    return true;
}

//==============================================================================
void ViewAnimation::showCents (const KeyOffsets& offsets)
{
    for (size_t i = 0; i < shownCents.size(); ++i)
        shownCents[i] = (float) offsets[i];
}

void ViewAnimation::keyPressed (int key, double now)
{
    glow[(size_t) juce::jlimit (0, 127, key)] = 1.0f;
    ripples.push_back ({ key, now });
}

void ViewAnimation::slideOctaveFrom (int from)
{
    previousOctave = from;
    // stepKeys carries the progress from 0 to 1 and skips the slide at 1, the value showOctave
    // sets.
    octaveProgress = 0.0f;
}

void ViewAnimation::showOctave (int octave)
{
    previousOctave = octave;
    octaveProgress = 1.0f;
}

void ViewAnimation::showTab (int t)
{
    currentTab = t;
    tabChangeProgress = 0.0f;
    cardScroll = cardScrollTarget = 0.0f;
    // The marker would otherwise glide from a card of the previous tab. The underline stays
    // placed, so it springs across to the new tab.
    cardMarkerX = -1.0f;
}

void ViewAnimation::layoutChanged (float maxScroll)
{
    underlineX = cardMarkerX = kararMarkerX = -1.0f;
    // Leftover speed would push a marker off the spot it is about to be placed on.
    underlineVelocity = cardMarkerVelocity = kararMarkerVelocity = 0.0f;
    cardScrollTarget = juce::jlimit (0.0f, maxScroll, cardScrollTarget);
    // Copying the target makes the row jump instead of easing to the clamped scroll.
    cardScroll = cardScrollTarget;
}

//==============================================================================
namespace
{
    // The shown cents, the keys' hover, the octave slide and the glow of released keys.
    void stepKeys (ViewAnimation& a, const AnimationTargets& to, AnimationStep& step)
    {
        for (size_t i = 0; i < 128; ++i)
            step.ease (a.shownCents[i], (float) to.tuning.keyOffsets[i], 0.085f, 0.01f);

        // Octave 4 starts at note 60, so hovering note 64 raises keyHover[4].
        const int firstShown = 12 * (to.tuning.octave + 1);

        for (int j = 0; j < 12; ++j)
            step.ease (a.keyHover[(size_t) j], to.hoverKey == firstShown + j ? 1.0f : 0.0f, 0.07f, 0.004f);

        if (a.octaveProgress < 1.0f)
        {
            a.octaveProgress = std::min (1.0f, a.octaveProgress + step.dt / animation::octaveSlide);
            step.moved = true;
        }

        // A held key keeps its glow.
        for (size_t k = 0; k < 128; ++k)
            if (to.heldCount[k] == 0)
                step.ease (a.glow[k], 0.0f, 0.2f, 0.01f);
    }

    // The tab underline, the cards' highlights, the selected card's marker and the scroll.
    void stepTabsAndCards (ViewAnimation& a, const AnimationTargets& to, AnimationStep& step)
    {
        if (const auto tab = to.layout.tabRects[(size_t) juce::jlimit (0, 2, a.currentTab)]; tab.getWidth() > 0.0f)
        {
            // The width is taken over together with the position, so a newly placed underline does
            // not grow out of an old width.
            if (step.place (a.underlineX, tab.getX()))
                a.underlineWidth = tab.getWidth();

            step.spring (a.underlineX, a.underlineVelocity, tab.getX());
            step.ease (a.underlineWidth, tab.getWidth(), 0.08f, 0.2f);
        }

        // Cards that remain keep their fade; added ones start at 0.
        a.cardHighlights.resize ((size_t) std::max (0, to.cardCount), 0.0f);

        for (size_t j = 0; j < a.cardHighlights.size(); ++j)
            step.ease (a.cardHighlights[j], (int) j == to.hoverCard ? 1.0f : 0.0f, 0.07f, 0.004f);

        step.ease (a.selectionFade, to.selectedCard >= 0 ? 1.0f : 0.0f, 0.1f, 0.004f);

        // Without a selection the marker keeps its position while selectionFade falls.
        if (to.selectedCard >= 0)
        {
            const float target = CardRowGeometry::cardPitch * (float) to.selectedCard;
            step.place (a.cardMarkerX, target);
            step.spring (a.cardMarkerX, a.cardMarkerVelocity, target);
        }

        step.ease (a.cardScroll, a.cardScrollTarget, 0.11f, 0.3f);
        step.ease (a.tabChangeProgress, 1.0f, 0.12f, 0.004f);
    }

    // The tonic marker and the tonic squares' hover (none on a Scala source).
    void stepKararRow (ViewAnimation& a, const AnimationTargets& to, AnimationStep& step)
    {
        const auto square = to.layout.kararSquares[(size_t) juce::jlimit (0, 11, to.tuning.karar)];
        const float target = (float) (square.getX() + square.getWidth() / 2);
        step.place (a.kararMarkerX, target);
        step.spring (a.kararMarkerX, a.kararMarkerVelocity, target);

        const bool scala = to.tuning.source.kind == TuningSource::Kind::scala;

        for (int j = 0; j < 12; ++j)
            step.ease (a.kararHover[(size_t) j], j == to.hoverKarar && ! scala ? 1.0f : 0.0f, 0.07f, 0.004f);
    }

    // The thumbs behind the selected language pill and output-mode segment, once placed.
    void stepThumbs (ViewAnimation& a, const AnimationTargets& to, AnimationStep& step)
    {
        if (const auto pill = to.layout.langPillRects[to.turkish ? 1 : 0]; pill.getWidth() > 0.0f)
        {
            step.place (a.pillThumbX, pill.getX());
            step.ease (a.pillThumbX, pill.getX(), 0.08f, 0.2f);
        }

        const auto segment = to.painted.modeSegmentRects[(size_t) juce::jlimit (0, 2, to.outputModeSegment)];

        // A segment without width has no usable x, so the thumb stays as it is.
        if (segment.getWidth() > 0.0f)
        {
            if (step.place (a.segmentThumbX, segment.getX()))
                a.segmentThumbWidth = segment.getWidth();

            step.ease (a.segmentThumbX, segment.getX(), 0.08f, 0.2f);
            step.ease (a.segmentThumbWidth, segment.getWidth(), 0.08f, 0.2f);
        }
    }

    // What keeps the view repainting although nothing moved.
    bool stillShowing (const ViewAnimation& a, const AnimationTargets& to)
    {
        // Relies on animClock being set and expired ripples being erased earlier in the same step.
        if (a.animClock - to.statusTime < animation::toastLifetime || ! a.ripples.empty())
            return true;

        const int firstShown = 12 * (to.tuning.octave + 1);

        for (int k = 0; k < 128; ++k)
            if (to.heldCount[(size_t) k] > 0 && (k < firstShown || k > firstShown + 11))
                return true;

        return false;
    }
}

bool stepAnimation (ViewAnimation& a, const AnimationTargets& to, double t)
{
    // The step length needs the previous lastTickTime, so it is computed before the clock is
    // overwritten.
    AnimationStep step (animationDt (t, a.lastTickTime));
    a.lastTickTime = a.animClock = t;

    stepKeys (a, to, step);
    stepTabsAndCards (a, to, step);
    stepKararRow (a, to, step);
    stepThumbs (a, to, step);

    a.ripples.erase (std::remove_if (a.ripples.begin(), a.ripples.end(), [&a] (const Ripple& r)
                                     { return a.animClock - r.startTime > animation::rippleLifetime; }),
                     a.ripples.end());

    return step.moved || stillShowing (a, to);
}
