/*
 * Turns a pointer position or a key press into a plain value and changes nothing itself.
 * clickTarget and tipTarget walk a fixed list of areas and return at the first hit, so the order
 * of the tests decides where areas overlap. Computed areas come from ViewLayout, painted ones from
 * PaintedRects and cards from CardRowGeometry; the three must describe the same view size, or hits
 * drift from what is drawn. showsHandCursor needs just a yes or no from similar tests.
 */
#include "ViewInput.h"

namespace
{
    // The lowest index wins if rectangles overlap. An empty rectangle contains no point, so it is
    // passed over.
    template <size_t N>
    int indexContaining (const std::array<juce::Rectangle<float>, N>& rects, juce::Point<float> p)
    {
        for (size_t i = 0; i < N; ++i)
            if (rects[i].contains (p))
                return (int) i;

        return -1;
    }
}

ClickTarget clickTarget (const ViewLayout& L, const PaintedRects& painted, const CardRowGeometry& row, int octave,
                         juce::Point<float> p)
{
    if (L.menuButtonRect.contains (p))
        return { ClickTarget::menuButton };

    if (const int i = indexContaining (L.langPillRects, p); i >= 0)
        return { ClickTarget::langPill, i };

    if (const int i = indexContaining (painted.modeSegmentRects, p); i >= 0)
        return { ClickTarget::modeSegment, i };

    if (const int i = indexContaining (L.tabRects, p); i >= 0)
        return { ClickTarget::tab, i };

    if (painted.scrollLeftRect.contains (p))
        return { ClickTarget::scrollLeft };

    if (painted.scrollRightRect.contains (p))
        return { ClickTarget::scrollRight };

    // The cross is tested for the card just found, so one result tells both which card was hit and
    // whether p is in its corner.
    if (const int c = row.cardAtPoint (p, painted); c >= 0)
        return { ClickTarget::card, c, row.deleteCrossRect (c).contains (p) };

    if (const int k = kararSquareAt (L, p); k >= 0)
        return { ClickTarget::karar, k };

    // Compared with >= 0 because 0 is a real note: pitch class 0 at octave -1 gives 12 * 0 + 0.
    if (const int k = keyAtPoint (L, p, octave); k >= 0)
        return { ClickTarget::key, k };

    return {};
}

TipTarget tipTarget (const ViewLayout& L, const PaintedRects& painted, const CardRowGeometry& row, bool portError,
                     juce::Point<float> p)
{
    if (painted.mtsBadgeRect.contains (p))
        return { TipTarget::mtsBadge };

    if (const int i = indexContaining (painted.modeSegmentRects, p); i >= 0)
        return { TipTarget::modeSegment, i };

    if (indexContaining (L.langPillRects, p) >= 0)
        return { TipTarget::langPill };

    if (L.menuButtonRect.contains (p))
        return { TipTarget::menuButton };

    // Without portError the test falls through, so a card at the same point can still answer.
    if (portError && painted.portStatusRect.contains (p))
        return { TipTarget::portStatus };

    if (const int c = row.cardAtPoint (p, painted); c >= 0)
        return { TipTarget::card, c, row.deleteCrossRect (c).contains (p) };

    return {};
}

bool showsHandCursor (const ViewLayout& L, const PaintedRects& painted, const CardRowGeometry& row, int octave,
                      bool scalaSource, juce::Point<float> p)
{
    // One hit is enough, so the order here does not affect the result, unlike in clickTarget.
    return row.cardAtPoint (p, painted) >= 0
        || L.menuButtonRect.contains (p)
        || (kararSquareAt (L, p) >= 0 && ! scalaSource)
        || keyAtPoint (L, p, octave) >= 0
        || painted.scrollLeftRect.contains (p) || painted.scrollRightRect.contains (p)
        || indexContaining (L.tabRects, p) >= 0
        || indexContaining (painted.modeSegmentRects, p) >= 0
        || indexContaining (L.langPillRects, p) >= 0;
}

ViewKey viewKeyFor (const juce::KeyPress& key)
{
    const auto mods = key.getModifiers();

    // Checked before the key code, so Shift + Left yields none rather than left.
    if (mods.isShiftDown() || mods.isCtrlDown() || mods.isAltDown())
        return ViewKey::none;

    const int code = key.getKeyCode();

    if (code == juce::KeyPress::leftKey)     return ViewKey::left;
    if (code == juce::KeyPress::rightKey)    return ViewKey::right;
    if (code == juce::KeyPress::upKey)       return ViewKey::up;
    if (code == juce::KeyPress::downKey)     return ViewKey::down;
    if (code == juce::KeyPress::pageUpKey)   return ViewKey::pageUp;
    if (code == juce::KeyPress::pageDownKey) return ViewKey::pageDown;
    return ViewKey::none;
}
