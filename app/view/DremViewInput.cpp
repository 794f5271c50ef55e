// DremView: what the mouse and the wheel do, and the tips of the areas it paints itself.

#include "DremView.h"

#include "TuningNames.h"
#include "ViewInput.h"

namespace
{
    // Mouse, pen and every finger are pointers of their own; JUCE numbers each kind from 0.
    int pointerOf (const juce::MouseEvent& e)
    {
        // The kind fills the thousands and the index the rest: touch has the value 1, so the
        // finger with index 2 becomes 1002, apart from the mouse at 0. This holds while indexes
        // stay below 1000.
        return (int) e.source.getType() * 1000 + e.source.getIndex();
    }
}

void DremView::mouseDown (const juce::MouseEvent& e)
{
    // Only a view on screen can hold the focus.
    if (isShowing())
        grabKeyboardFocus();

    // One list serves both the geometry and the lookup below, so hit.index fits items. The
    // geometry takes the current scroll, not its target, so a click during a scroll hits the card
    // drawn there now.
    const auto items = cardItems();
    const CardRowGeometry row { layout.cardRow, anim.cardScroll, (int) items.size() };
    // painted holds the rectangles recorded by the last paint, so the scroll arrows are hit only
    // where they were drawn.
    const auto hit = clickTarget (layout, painted, row, tuning.octave, e.position);

    switch (hit.kind)
    {
        case ClickTarget::menuButton:
            showAppMenu();
            break;

        case ClickTarget::langPill:
            setLanguage (hit.index == 0 ? "en" : "tr");
            break;

        case ClickTarget::modeSegment:
            chooseOutputMode (hit.index == 0 ? "auto" : hit.index == 1 ? "mts" : "mpe");
            break;

        case ClickTarget::tab:
            selectTab (hit.index);
            break;

        case ClickTarget::scrollLeft:
        case ClickTarget::scrollRight:
        {
            const float step = arrowScrollStep (layout.cardRow.getWidth());
            // Steps add to the target, not to the current position, so quick clicks add up: with a
            // step of 200, two clicks from 0 ask for 400 even if the row has only reached 50.
            const float wanted = anim.cardScrollTarget + (hit.kind == ClickTarget::scrollLeft ? -step : step);
            anim.cardScrollTarget = juce::jlimit (0.0f, row.maxScroll(), wanted);
            markForAnimation();
            break;
        }

        case ClickTarget::card:
        {
            const auto item = items[(size_t) hit.index];

            if (item.kind == CardItem::makam)
            {
                selectMakam (item.index);
            }
            else if (item.kind == CardItem::scala)
            {
                // Only the kind changes. The name and degrees of the loaded scale are still in
                // tuning.source, so the card brings that scale back without reading the file
                // again.
                tuning.source.kind = TuningSource::Kind::scala;
                applyTuning();
            }
            else if (item.index >= 0 && (size_t) item.index < presets.size())
            {
                // The cross is drawn only over the hovered card: a corner whose cross is not
                // shown is plain card, so nothing is deleted through an unseen control.
                const bool crossShown = hit.inDeleteCross && hoverCard == hit.index;

                if (crossShown)
                    deletePreset (item.index);   // the Empty entry's corner does nothing
                else
                    applyPreset (presets[(size_t) item.index]);
            }
            break;
        }

        case ClickTarget::karar:
            setKarar (hit.index);
            break;

        case ClickTarget::key:
        {
            const int pointer = pointerOf (e);

            // A pointer holds one key; should it still hold one, that key is let go first.
            if (const auto held = mouseKeys.find (pointer); held != mouseKeys.end())
            {
                // Copied out first, because erasing the entry invalidates the iterator.
                const int old = held->second;
                mouseKeys.erase (held);
                releaseScreenKey (old, false);
            }

            // mouseDrag and mouseUp find the sounding key through this entry; without it the press
            // below would get no release.
            mouseKeys[pointer] = hit.index;

            if (hit.index != tuning.selectedNote)
                selectNote (hit.index);

            pressScreenKey (hit.index, 100, false);
            break;
        }

        case ClickTarget::none:
            break;
    }
}

// Slides a held key along the keyboard: the pointer's entry moves to the new key, the old one is
// released and the new one is selected and pressed.
void DremView::mouseDrag (const juce::MouseEvent& e)
{
    // A pointer that went down elsewhere has no entry, so dragging from a card onto the keys plays
    // nothing.
    const auto held = mouseKeys.find (pointerOf (e));

    if (held == mouseKeys.end())
        return;

    // Off the keyboard the held key keeps sounding.
    const int k = keyAtPoint (e.position);

    if (k < 0 || k == held->second)
        return;

    // Kept aside because the next line overwrites the entry. The release comes before the press,
    // so one pointer does not hold two keys.
    const int old = held->second;
    held->second = k;
    releaseScreenKey (old, false);
    selectNote (k);
    pressScreenKey (k, 100, false);
}

// Lets go of the key this pointer holds wherever the pointer is by then, even off the keyboard.
void DremView::mouseUp (const juce::MouseEvent& e)
{
    const auto held = mouseKeys.find (pointerOf (e));

    if (held == mouseKeys.end())
        return;

    const int key = held->second;
    mouseKeys.erase (held);
    releaseScreenKey (key, false);
}

void DremView::mouseMove (const juce::MouseEvent& e)
{
    const auto p = e.position;
    const auto row = cardRow();
    const int c = row.cardAtPoint (p, painted);
    const int r = kararSquareAt (layout, p);
    const int k = keyAtPoint (p);

    // Moves within the same card, square or key leave the hover fields alone and do not wake the
    // animation.
    if (c != hoverCard || r != hoverKarar || k != hoverKey)
    {
        hoverCard = c;
        hoverKarar = r;
        hoverKey = k;
        markForAnimation();
    }

    const bool scala = tuning.source.kind == TuningSource::Kind::scala;
    setMouseCursor (showsHandCursor (layout, painted, row, tuning.octave, scala, p) ? juce::MouseCursor::PointingHandCursor
                                                                                     : juce::MouseCursor::NormalCursor);

    // The karar row and the keyboard follow through the animation.
    repaint (layout.headerArea);
    repaint (layout.tabsArea.expanded (8, 0));
    repaint (layout.footerArea);
}

void DremView::mouseExit (const juce::MouseEvent&)
{
    // -1 means nothing is hovered, so no card keeps its delete cross after the pointer has left.
    hoverCard = hoverKarar = hoverKey = -1;
    markForAnimation();
    repaint();
}

void DremView::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    const float maxScroll = maxCardScroll();

    // The wheel is taken only over a row that has something to scroll. Otherwise the event goes to
    // the base class, which passes it on to the parent.
    if (layout.cardRow.toFloat().contains (e.position) && maxScroll > 0.0f)
    {
        // Counts from the target, as the arrows do, so wheel events that arrive during the
        // movement add up.
        anim.cardScrollTarget = wheelScrollTarget (anim.cardScrollTarget, wheel.deltaX, wheel.deltaY, maxScroll);
        markForAnimation();
        return;
    }

    juce::Component::mouseWheelMove (e, wheel);
}

//==============================================================================
juce::String DremView::getTooltip()
{
    // Asks for the place the mouse is at now; the work is in tooltipAt, which answers for any
    // point.
    return tooltipAt (getMouseXYRelative().toFloat());
}

juce::String DremView::tooltipAt (juce::Point<float> p)
{
    const auto items = cardItems();
    const CardRowGeometry row { layout.cardRow, anim.cardScroll, (int) items.size() };
    const auto tip = tipTarget (layout, painted, row, engineStatus.portStatus == "error", p);

    switch (tip.kind)
    {
        case TipTarget::mtsBadge:
            // Only a master shows the client count. Of the other states "other-master" has its own
            // text, and everything else reads as none.
            if (engineStatus.mtsStatus == "master")
                return uiText ("mtsClients", juce::String (engineStatus.mtsClients));
            return uiText (engineStatus.mtsStatus == "other-master" ? "mtsOther" : "mtsNone");

        case TipTarget::modeSegment:
            return uiText (tip.index == 0 ? "modeAutoTip" : tip.index == 1 ? "modeMtsTip" : "modeMpeTip");

        case TipTarget::langPill:
            return uiText ("langTip");

        case TipTarget::menuButton:
            return uiText ("menuTip");

        case TipTarget::portStatus:
            return uiText ("portErrorTip", engineStatus.portName);

        case TipTarget::card:
        {
            const auto item = items[(size_t) tip.index];

            if (item.kind == CardItem::makam)
                return makamDisplayName (item.index) + separatorDot() + familyLabel (item.index);

            // The Scala card has no tip, and neither has a preset index outside the list.
            if (item.kind != CardItem::preset || item.index < 0 || (size_t) item.index >= presets.size())
                return {};

            const auto& entry = presets[(size_t) item.index];

            // An entry without a file gets its ordinary tip even in the corner, in step with
            // deletePreset, which refuses such entries.
            if (tip.inDeleteCross && entry.file != juce::File())
                return uiText ("deleteTip");

            auto text = entry.name;

            // An empty base drops its separator as well, leaving just the name and the karar.
            if (entry.base.isNotEmpty())
                text << separatorDot() << entry.base;

            return text + separatorDot() + noteName (entry.karar);
        }

        case TipTarget::none:
            break;
    }

    return {};
}
