// DremView: painting, through the plain paint functions over a snapshot of the view: the
// sections under the child controls, the toast and the drop overlay above them.

#include "DremView.h"

ViewPaintState DremView::paintState()
{
    ViewPaintState s;
    const auto& L = layout;

    s.width = getWidth();
    s.height = getHeight();
    if (backgroundCache.getWidth() == getWidth() && backgroundCache.getHeight() == getHeight())
        s.background = backgroundCache;
    s.language = language;
    s.mouse = getMouseXYRelative().toFloat();
    s.mouseOver = isMouseOver (false);
    s.tuning = &tuning;
    s.presets = &presets;
    s.cache = &paintCache;

    s.headerArea = L.headerArea;
    s.langPillRects = L.langPillRects;
    s.menuButtonRect = L.menuButtonRect;
    s.pillThumbX = pillThumbX;

    s.tabsArea = L.tabsArea;
    s.tabRects = L.tabRects;
    s.currentTab = currentTab;
    s.underlineX = underlineX;
    s.underlineWidth = underlineWidth;
    s.tabChangeProgress = tabChangeProgress;

    s.cardRow = L.cardRow;
    for (const auto& item : cardItems())
        s.cards.push_back ({ item.kind, item.index });
    s.cardScroll = cardScroll;
    s.cardScrollTarget = cardScrollTarget;
    s.cardHighlights = cardHighlights;
    s.cardMarkerX = cardMarkerX;
    s.selectionFade = selectionFade;
    s.hoverCard = hoverCard;

    s.kararRow = L.kararRow;
    s.kararSquares = L.kararSquares;
    s.kararMarkerX = kararMarkerX;
    std::copy (std::begin (kararHover), std::end (kararHover), s.kararHover.begin());

    s.keyboardHeader = L.keyboardHeader;
    s.keyboardArea = L.keyboardArea;
    s.octaveDownBounds = octaveDownButton.getBounds();
    s.octaveUpBounds = octaveUpButton.getBounds();
    for (int pc = 0; pc < 12; ++pc)
        s.keyRects[(size_t) pc] = keyRect (pc);
    std::copy (std::begin (shownCents), std::end (shownCents), s.shownCents.begin());
    std::copy (std::begin (glow), std::end (glow), s.glow.begin());
    std::copy (std::begin (heldCount), std::end (heldCount), s.heldCount.begin());
    std::copy (std::begin (keyHover), std::end (keyHover), s.keyHover.begin());
    for (const auto& r : ripples)
        s.ripples.push_back ({ r.key, r.startTime });
    s.octaveProgress = octaveProgress;
    s.previousOctave = previousOctave;
    s.animClock = animClock;

    s.notePanel = L.notePanel;
    s.centsEditorBounds = centsEditor.getBounds();

    s.footerArea = L.footerArea;
    s.inputBoxBounds = inputBox.getBounds();
    const int selectedInput = inputBox.getSelectedItemIndex();
    s.inputSelected = selectedInput >= 0 && selectedInput < inputIds.size() && inputIds[selectedInput].isNotEmpty();
    s.engine = engineStatus;
    s.segmentThumbX = segmentThumbX;
    s.segmentThumbWidth = segmentThumbWidth;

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

        if (g.reduceClipRegion (child->getBounds()))
        {
            g.setOrigin (child->getPosition());
            child->paintEntireComponent (g, false);
        }
    }
}
