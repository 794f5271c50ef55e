#pragma once

// What a pointer position or a key press means to the main view, before anything acts.
//
//     const auto hit = clickTarget (layout, painted, row, octave, e.position);
//     if (hit.kind == ClickTarget::key) pressScreenKey (hit.index, 100, false);
//
// Every rectangle test is half-open (left and top edges inside, right and bottom outside).
// Plain functions; the view acts on the results. Message thread only.

#include "CardRow.h"
#include "PaintedRects.h"
#include "ViewLayout.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** The first area of a click, in the order the view tests them. */
struct ClickTarget
{
    enum Kind { none, menuButton, langPill, modeSegment, tab, scrollLeft, scrollRight, card, karar, key };
    Kind kind = none;
    int index = -1;             // pill, segment, tab, card, tonic square or MIDI note
    bool inDeleteCross = false; // for a card: p lies in its delete-cross corner

    bool operator== (const ClickTarget& o) const noexcept
    {
        return kind == o.kind && index == o.index && inDeleteCross == o.inDeleteCross;
    }
};

ClickTarget clickTarget (const ViewLayout&, const PaintedRects&, const CardRowGeometry&, int octave, juce::Point<float> p);

/** The first area that has a tip, in the order the tooltip tests them. */
struct TipTarget
{
    enum Kind { none, mtsBadge, modeSegment, langPill, menuButton, portStatus, card };
    Kind kind = none;
    int index = -1;             // segment or card
    bool inDeleteCross = false;
};

/** portError: the port status is "error" (only then its text has a tip). */
TipTarget tipTarget (const ViewLayout&, const PaintedRects&, const CardRowGeometry&, bool portError, juce::Point<float> p);

/** True where the mouse shows the pointing hand: cards, the menu button, tonic squares
    (not for a Scala source), keys, scroll arrows, tabs, output-mode segments, pills. */
bool showsHandCursor (const ViewLayout&, const PaintedRects&, const CardRowGeometry&, int octave,
                      bool scalaSource, juce::Point<float> p);

//==============================================================================
/** The keys the view handles, each without Shift, Ctrl or Alt. */
enum class ViewKey { none, left, right, up, down, pageUp, pageDown };

ViewKey viewKeyFor (const juce::KeyPress&);
