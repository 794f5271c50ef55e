// DremView: painting, through the plain paint functions over the view's state: the sections
// under the child controls, the toast and the drop overlay above them.

#include "DremView.h"

ViewPaintState DremView::paintState()
{
    ViewPaintState s (layout, anim, tuning, presets, engineStatus, heldCount);

    s.width = getWidth();
    s.height = getHeight();
    // A cached picture of another size is not handed over.
    if (backgroundCache.getWidth() == getWidth() && backgroundCache.getHeight() == getHeight())
        s.background = backgroundCache;
    s.language = language;
    s.mouse = getMouseXYRelative().toFloat();
    // False leaves the children out: with the mouse on a button or editor, the view itself does
    // not count as hovered.
    s.mouseOver = isMouseOver (false);
    s.cache = &paintCache;

    s.cards = cardItems();
    s.hoverCard = hoverCard;
    const int selectedInput = inputBox.getSelectedItemIndex();
    // The "no input" item has an empty identifier, so it is a selected item that still counts as
    // no input.
    s.inputSelected = selectedInput >= 0 && selectedInput < inputIds.size() && inputIds[selectedInput].isNotEmpty();

    for (auto* child : getChildren())
        if (child->isVisible() && child != &tooltipWindow)
            s.controls.push_back (child->getBounds());

    s.statusText = statusText;
    s.statusTime = statusTime;
    s.statusIsError = statusIsError;
    s.dragOver = dragOver;
    return s;
}

void DremView::paint (juce::Graphics& g)
{
    // Refills painted, which the mouse and tooltip code read, so hit testing follows the latest
    // frame.
    paintSections (g, paintState(), painted);
}

void DremView::paintOverChildren (juce::Graphics& g)
{
    const auto s = paintState();

    // The frosted copy under the toast shows the controls too; it must not overwrite what
    // this frame recorded.
    paintStatusToast (g, s, paintCache, [this, &s] (juce::Graphics& sg)
    {
        PaintedRects scratch;
        paintSections (sg, s, scratch);
        paintControls (sg);
    });

    // The toast is drawn over the children and would cover the tooltip, so the tooltip is painted
    // once more on top of it.
    if (tooltipWindow.isVisible() && tooltipWindow.getParentComponent() == this)
    {
        juce::Graphics::ScopedSaveState save (g);

        if (g.reduceClipRegion (tooltipWindow.getBounds()))
        {
            g.setOrigin (tooltipWindow.getPosition());
            tooltipWindow.paintEntireComponent (g, false);
        }
    }

    if (s.dragOver)
        paintDropOverlay (g, s);
}

void DremView::paintControls (juce::Graphics& g)
{
    for (auto* child : getChildren())
    {
        if (! child->isVisible() || child == &tooltipWindow)
            continue;

        juce::Graphics::ScopedSaveState save (g);

        // The clip is set while the origin is still the view's, because the bounds are in view
        // coordinates; then the origin moves, since the child paints from its own corner.
        if (g.reduceClipRegion (child->getBounds()))
        {
            g.setOrigin (child->getPosition());
            child->paintEntireComponent (g, false);
        }
    }
}
