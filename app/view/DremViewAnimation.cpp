// DremView: the animation step, driven by the display refresh and, when that stalls, by
// the view's timer.

#include "DremView.h"

#include "ViewAnimation.h"

void DremView::animTick()
{
    tickAnimation (animNow());
}

void DremView::tickAnimation (double t)
{
    AnimationStep step (animationDt (t, lastTickTime));
    lastTickTime = animClock = t;

    // A position that is not placed yet goes straight onto its target; that counts as movement.
    auto place = [&step] (float& x, float target)
    {
        if (x < 0.0f)
        {
            x = target;
            step.moved = true;
            return true;
        }
        return false;
    };

    for (size_t i = 0; i < 128; ++i)
        step.ease (shownCents[i], (float) tuning.keyOffsets[i], 0.085f, 0.01f);

    if (const auto tab = layout.tabRects[(size_t) juce::jlimit (0, 2, currentTab)]; tab.getWidth() > 0.0f)
    {
        if (place (underlineX, tab.getX()))
            underlineWidth = tab.getWidth();

        step.spring (underlineX, underlineVelocity, tab.getX());
        step.ease (underlineWidth, tab.getWidth(), 0.08f, 0.2f);
    }

    const auto items = cardItems();
    cardHighlights.resize (items.size(), 0.0f);

    for (size_t j = 0; j < cardHighlights.size(); ++j)
        step.ease (cardHighlights[j], (int) j == hoverCard ? 1.0f : 0.0f, 0.07f, 0.004f);

    const int selected = ::selectedCardIndex (items, tuning.source, presets);
    step.ease (selectionFade, selected >= 0 ? 1.0f : 0.0f, 0.1f, 0.004f);

    if (selected >= 0)
    {
        const float target = CardRowGeometry::cardPitch * (float) selected;
        place (cardMarkerX, target);
        step.spring (cardMarkerX, cardMarkerVelocity, target);
    }

    step.ease (cardScroll, cardScrollTarget, 0.11f, 0.3f);
    step.ease (tabChangeProgress, 1.0f, 0.12f, 0.004f);

    {
        const auto square = layout.kararSquares[(size_t) juce::jlimit (0, 11, tuning.karar)];
        const float target = (float) (square.getX() + square.getWidth() / 2);
        place (kararMarkerX, target);
        step.spring (kararMarkerX, kararMarkerVelocity, target);
    }

    if (const auto pill = layout.langPillRects[language == "tr" ? 1 : 0]; pill.getWidth() > 0.0f)
    {
        place (pillThumbX, pill.getX());
        step.ease (pillThumbX, pill.getX(), 0.08f, 0.2f);
    }

    {
        const auto& mode = engineStatus.outputMode;
        const auto segment = painted.modeSegmentRects[mode == "auto" ? 0 : mode == "mts" ? 1 : 2];

        if (segment.getWidth() > 0.0f)
        {
            if (place (segmentThumbX, segment.getX()))
                segmentThumbWidth = segment.getWidth();

            step.ease (segmentThumbX, segment.getX(), 0.08f, 0.2f);
            step.ease (segmentThumbWidth, segment.getWidth(), 0.08f, 0.2f);
        }
    }

    const bool scala = tuning.source.kind == TuningSource::Kind::scala;

    for (int j = 0; j < 12; ++j)
        step.ease (kararHover[j], j == hoverKarar && ! scala ? 1.0f : 0.0f, 0.07f, 0.004f);

    const int firstShown = 12 * (tuning.octave + 1);

    for (int j = 0; j < 12; ++j)
        step.ease (keyHover[j], hoverKey == firstShown + j ? 1.0f : 0.0f, 0.07f, 0.004f);

    if (octaveProgress < 1.0f)
    {
        octaveProgress = juce::jmin (1.0f, octaveProgress + step.dt / animation::octaveSlide);
        step.moved = true;
    }

    // A held key keeps its glow.
    for (int k = 0; k < 128; ++k)
        if (heldCount[k] == 0)
            step.ease (glow[k], 0.0f, 0.2f, 0.01f);

    ripples.erase (std::remove_if (ripples.begin(), ripples.end(),
                                   [this] (const Ripple& r) { return animClock - r.startTime > animation::rippleLifetime; }),
                   ripples.end());

    bool heldOutside = false;

    for (int k = 0; k < 128 && ! heldOutside; ++k)
        heldOutside = heldCount[k] > 0 && (k < firstShown || k > firstShown + 11);

    dirty = step.moved || animClock - statusTime < animation::toastLifetime || ! ripples.empty() || heldOutside;

    if (dirty)
        repaint();
}
