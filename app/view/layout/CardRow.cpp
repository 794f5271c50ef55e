/*
 * Works out what the card row shows and where. The position of a card in the list from cardItems
 * is the number that selection, geometry and scrolling share. Geometry subtracts the scroll from a
 * fixed pitch, and the scroll helpers only return values, leaving the caller to store them.
 */
#include "CardRow.h"

#include "TuningNames.h"

#include <cmath>

std::vector<CardItem> cardItems (int tab, const TuningSource& source, size_t presetCount)
{
    std::vector<CardItem> items;

    if (tab == 2)
    {
        if (! source.sclDegrees.empty())
            items.push_back ({ CardItem::scala, 0 });

        // With a Scala card in front, preset 0 is card 1, so reach the presets list through index,
        // not position.
        for (size_t i = 0; i < presetCount; ++i)
            items.push_back ({ CardItem::preset, (int) i });

        return items;
    }

    const bool arabic = tab == 1;

    for (int i = 0; i < makamCount(); ++i)
        if (isArabicMakam (i) == arabic)
            items.push_back ({ CardItem::makam, i });

    return items;
}

int selectedCardIndex (const std::vector<CardItem>& items, const TuningSource& source, const std::vector<PresetEntry>& presets)
{
    for (size_t c = 0; c < items.size(); ++c)
    {
        const auto& item = items[c];

        // The two enums are compared as numbers, so CardItem::Kind and TuningSource::Kind must
        // keep matching values.
        if (item.kind != (int) source.kind)
            continue;

        switch (item.kind)
        {
            case CardItem::scala:
                return (int) c;

            case CardItem::makam:
                if (item.index == source.makamIndex)
                    return (int) c;
                break;

            case CardItem::preset:
                if (item.index >= 0 && (size_t) item.index < presets.size()
                    && presets[(size_t) item.index].file == source.presetFile)
                    return (int) c;
                break;

            default:
                break;
        }
    }

    return -1;
}

//==============================================================================
juce::Rectangle<float> CardRowGeometry::cardRect (int i) const
{
    return { (float) row.getX() + cardPitch * (float) i - scroll, (float) row.getY(), cardWidth, (float) row.getHeight() };
}

juce::Rectangle<float> CardRowGeometry::deleteCrossRect (int i) const
{
    return { cardRect (i).getX() + 111.0f, (float) row.getY() + 5.0f, 20.0f, 20.0f };
}

int CardRowGeometry::cardAtPoint (juce::Point<float> p, const PaintedRects& painted) const
{
    // Cards scrolled past the row's ends still have rectangles, hence the row test; arrows win
    // over cards beneath them.
    if (count <= 0 || ! row.toFloat().contains (p)
        || painted.scrollLeftRect.contains (p) || painted.scrollRightRect.contains (p))
        return -1;

    for (int i = 0; i < count; ++i)
        if (cardRect (i).contains (p))
            return i;

    return -1;
}

float CardRowGeometry::maxScroll() const
{
    // The last card has no gap after it: 10 cards in a 600 px row give 1440 - 8 - 600 = 832.
    return juce::jmax (0.0f, cardPitch * (float) count - 8.0f - (float) row.getWidth());
}

//==============================================================================
float scrollToShowCard (float target, int selected, int rowWidth, float maxScroll)
{
    if (selected >= 0)
    {
        const float left = CardRowGeometry::cardPitch * (float) selected;
        const float w = (float) rowWidth;

        if (target + 30.0f > left)
            target = left - 30.0f;

        // Card 5 in a 600 px row from target 0: 720 + 136 exceeds 570, so the target becomes 286.
        // This test runs second, so in a row under 196 px the right edge wins.
        if (left + CardRowGeometry::cardWidth > target + w - 30.0f)
            target = left + CardRowGeometry::cardWidth - w + 30.0f;
    }

    return juce::jlimit (0.0f, maxScroll, target);
}

float arrowScrollStep (int rowWidth)
{
    return juce::jmax ((float) rowWidth - CardRowGeometry::cardWidth, CardRowGeometry::cardWidth);
}

float wheelScrollTarget (float target, float deltaX, float deltaY, float maxScroll)
{
    // Equal deltas use deltaY. A positive delta scrolls back: 0.5 lowers the target by 160 px.
    const float d = std::abs (deltaX) > std::abs (deltaY) ? deltaX : deltaY;
    return juce::jlimit (0.0f, maxScroll, target - 320.0f * d);
}
