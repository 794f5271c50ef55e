// DremView: the animation step, driven by the display refresh and, when that stalls, by
// the view's timer.

#include "DremView.h"

void DremView::animTick()
{
    tickAnimation (animNow());
}

void DremView::tickAnimation (double t)
{
    const auto items = cardItems();
    const auto& mode = engineStatus.outputMode;

    AnimationTargets targets { tuning, layout, painted, heldCount };
    targets.cardCount = (int) items.size();
    targets.selectedCard = ::selectedCardIndex (items, tuning.source, presets);
    targets.hoverCard = hoverCard;
    targets.hoverKarar = hoverKarar;
    targets.hoverKey = hoverKey;
    targets.turkish = language == "tr";
    targets.outputModeSegment = mode == "auto" ? 0 : mode == "mts" ? 1 : 2;
    targets.statusTime = statusTime;

    const bool wasDirty = dirty;
    dirty = stepAnimation (anim, targets, t);

    // One more frame once everything has stopped: the last one drawn may still show a
    // toast or a ripple at a few percent, which would stay on screen until something else
    // repaints there.
    if (dirty || wasDirty)
        repaint();
}
