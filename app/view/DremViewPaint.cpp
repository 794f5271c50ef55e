// DremView: painting, through the plain paint functions over a snapshot of the view.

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

    s.statusText = statusText;
    s.statusTime = statusTime;
    s.statusIsError = statusIsError;
    s.dragOver = dragOver;
    return s;
}

void DremView::paint (juce::Graphics& g)
{
    paintView (g, paintState(), painted);
}
