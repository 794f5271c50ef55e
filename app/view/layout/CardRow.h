#pragma once

// The card row: which cards a tab shows, which one is selected, where each lies and how
// far the row scrolls.
//
//     const auto items = cardItems (tab, model.source, presets.size());
//     const CardRowGeometry row { layout.cardRow, cardScroll, (int) items.size() };
//     const int c = row.cardAtPoint (p, painted);          // -1 in the gaps
//
// Plain functions and values; message thread only, like the view.

#include "PaintedRects.h"
#include "Presets.h"
#include "TuningModel.h"

#include <juce_graphics/juce_graphics.h>

#include <vector>

/** One card: kind 0 built-in makam, 1 the loaded Scala scale, 2 a presets entry; index is
    the makam index, 0 for the Scala card, or the index into the presets list. */
struct CardItem
{
    enum Kind { makam = 0, scala = 1, preset = 2 };
    int kind = makam;
    int index = 0;

    bool operator== (const CardItem& o) const noexcept   { return kind == o.kind && index == o.index; }
};

/** The cards of tab 0 (Turkish makams), 1 (Arabic makams) or 2 (the Scala card while a
    scale is loaded, then every preset entry). */
std::vector<CardItem> cardItems (int tab, const TuningSource&, size_t presetCount);

/** The first card that matches the source, or -1. A preset source without a file matches
    the Empty entry. */
int selectedCardIndex (const std::vector<CardItem>&, const TuningSource&, const std::vector<PresetEntry>&);

//==============================================================================
/** Where the cards of one row lie at one scroll. */
struct CardRowGeometry
{
    static constexpr float cardWidth = 136.0f, cardPitch = 144.0f;

    juce::Rectangle<int> row;
    float scroll = 0.0f;
    int count = 0;

    juce::Rectangle<float> cardRect (int i) const;
    /** The 20 x 20 delete cross in the card's top-right corner. */
    juce::Rectangle<float> deleteCrossRect (int i) const;
    /** The card under p, or -1: outside the row, on a scroll arrow and between cards. */
    int cardAtPoint (juce::Point<float> p, const PaintedRects&) const;
    /** The largest scroll that still shows the last card's right edge. */
    float maxScroll() const;
};

/** The scroll target after making card `selected` visible with 30 px to spare (clamped to
    0..maxScroll); target unchanged but clamped when nothing is selected. */
float scrollToShowCard (float target, int selected, int rowWidth, float maxScroll);

/** How far one click on a scroll arrow moves the row. */
float arrowScrollStep (int rowWidth);

/** The scroll target after a wheel move: the larger axis counts, 320 px per unit. */
float wheelScrollTarget (float target, float deltaX, float deltaY, float maxScroll);
