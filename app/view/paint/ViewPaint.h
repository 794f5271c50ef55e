#pragma once

// The painting of the main view, as plain functions over what it shows.
//
//     ViewPaintState s = view.paintState();           // layout and animation by reference
//     paintSections (g, s, painted);                  // under the child controls
//     paintStatusToast (g, s, cache, sections);       // over them, then paintDropOverlay
//     // painted now holds the footer segments, the MTS-ESP badge, the port status and the
//     // card row's scroll arrows, where hit tests and tooltips read them
//
// The state refers to the view's layout, animation, tuning and engine status as they stand
// and adds the few values of this frame; painting reads it and writes only PaintedRects and
// the images cached in its PaintCache. Each section can be painted alone (tests paint into a
// juce::Image with no window). Message thread only.
//
// @see ViewFormat.h for the numbers, DremView for the owner of the state

#include "CardRow.h"
#include "PaintedRects.h"
#include "Presets.h"
#include "TuningModel.h"
#include "UiMessages.h"
#include "ViewAnimation.h"
#include "ViewLayout.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <limits>
#include <vector>

struct PaintCache;

//==============================================================================
/**
    Everything the view paints, read and never written by painting: the view's own state
    by reference, and what only this frame knows.

    Positions of the animation that are negative mean "not placed yet"; painting then shows
    the exact state instead (no underline, no markers, no thumbs).
*/
struct ViewPaintState
{
    ViewPaintState (const ViewLayout& l, const ViewAnimation& a, const TuningModel& t,
                    const std::vector<PresetEntry>& p, const EngineStatus& e, const std::array<int, 128>& held) noexcept
        : layout (l), anim (a), tuning (t), presets (p), engine (e), heldCount (held) {}

    const ViewLayout& layout;                 // every rectangle, child controls' bounds included
    const ViewAnimation& anim;                // the moving values and the animation clock
    const TuningModel& tuning;
    const std::vector<PresetEntry>& presets;
    const EngineStatus& engine;
    const std::array<int, 128>& heldCount;    // key-down count per note

    //==============================================================================
    int width = 820, height = 520;
    juce::Image background;               // the layout's cached background; invalid: a plain fill
    juce::String language { "en" };
    juce::Point<float> mouse;             // relative to the view
    bool mouseOver = false;               // isMouseOver (false)
    PaintCache* cache = nullptr;          // must be set for paintView

    std::vector<CardItem> cards;          // the shown tab's cards
    int hoverCard = -1;
    bool inputSelected = false;           // the input list's selected entry has an id

    // Toast and drop overlay
    std::vector<juce::Rectangle<int>> controls;   // the visible child controls: the toast keeps clear of them where it can
    juce::String statusText;
    double statusTime = -10.0;
    bool statusIsError = false;
    bool dragOver = false;

    //==============================================================================
    bool isScala() const   { return tuning.source.kind == TuningSource::Kind::scala; }
    /** The key of pitch class pc in the shown octave. */
    juce::Rectangle<float> keyRect (int pc) const   { return ::keyRect (layout, pc); }
    /** The card row at the shown scroll. */
    CardRowGeometry cardRowGeometry() const   { return { layout.cardRow, anim.cardScroll, (int) cards.size() }; }
    /** The index of the card that matches the tuning source, or −1. */
    int selectedCard() const   { return selectedCardIndex (cards, tuning.source, presets); }
    /** R hovered: the mouse lies in R (half-open) and is over the view. */
    bool hovered (juce::Rectangle<float> r) const   { return mouseOver && r.contains (mouse); }
    /** The mouse lies in R, over the view or not. */
    bool mouseInside (juce::Rectangle<float> r) const   { return r.contains (mouse); }
    /** The text of a key of the text table in the state's language. */
    juce::String text (const char* key) const;
    juce::String text (const char* key, const juce::String& arg) const;
};

//==============================================================================

/** Images that painting keeps between frames: the blurred copy of the view behind the
    toast and the toast's shadow, made once per status message (and toast width), and the
    small shadows of shapes that recur every frame (keys, thumbs), made once per shape size.
    The blurs cost milliseconds each, keys and cards a couple; blitting them costs little. */
struct PaintCache
{
    juce::Image snapshot;
    juce::Point<int> snapshotOrigin;
    double snapshotTime = std::numeric_limits<double>::quiet_NaN();   // matches no statusTime

    juce::Image toastShadow;          // drawLargeShadow of the toast shape
    double toastShadowTime = std::numeric_limits<double>::quiet_NaN();
    float toastShadowWidth = -1.0f;

    struct Shadow
    {
        int shape = 0, width = 0, height = 0;   // shape tag, size in 1/8 px
        juce::Image image;
    };
    std::vector<Shadow> smallShadows;

    /** A picture over a clear ground, drawn again only when what it shows changed. */
    struct Layer
    {
        juce::Image image;
        juce::MemoryBlock inputs;     // everything the image was drawn from
    };
    Layer keyLayer;                   // the shown octave's keys at rest
    Layer cardLayer;                  // the visible cards, while no tab change fades them
};

//==============================================================================
// The whole view as one picture: paintSections, then the toast, then the drop overlay while
// dragging. The view itself paints the sections under its child controls and the other two
// over them.
void paintView (juce::Graphics&, const ViewPaintState&, PaintedRects&);

/** Background, header, tabs and cards, karar row, keyboard, note panel and footer. */
void paintSections (juce::Graphics&, const ViewPaintState&, PaintedRects&);

void paintBackground (juce::Graphics&, const ViewPaintState&);
void paintHeader (juce::Graphics&, const ViewPaintState&);
/** Writes scrollLeftRect and scrollRightRect. */
void paintTabsAndCards (juce::Graphics&, const ViewPaintState&, PaintedRects&);
void paintKararRow (juce::Graphics&, const ViewPaintState&);
void paintKeyboard (juce::Graphics&, const ViewPaintState&);
/** The twelve keys of octave oct with their gauges, shifted by dx and at opacity. */
void paintGauges (juce::Graphics&, const ViewPaintState&, int oct, float dx, float opacity);
void paintNotePanel (juce::Graphics&, const ViewPaintState&);
/** Writes modeSegmentRects, mtsBadgeRect and portStatusRect. */
void paintFooter (juce::Graphics&, const ViewPaintState&, PaintedRects&);

/** Where the toast of the status text rests once faded in: centred, 48 px above the footer.
    Where that would cover one of the controls (a long text over the note panel's All-octaves
    row), it rests just below the lowest control it would cover instead, as long as it meets
    no control and none of the footer's contents there. */
juce::Rectangle<float> toastRestBounds (const ViewPaintState&);

/** The toast of the status text; sections renders the view under it for the blurred
    snapshot (only when the cache holds none for this status). */
void paintStatusToast (juce::Graphics&, const ViewPaintState&, PaintCache&,
                       const std::function<void (juce::Graphics&)>& sections);
void paintDropOverlay (juce::Graphics&, const ViewPaintState&);

//==============================================================================
// Pieces shared by the sections.

/** The segmented-control frame: an outline around group grown by 2.5 and, when thumb has
    a width, a raised thumb with a small shadow. */
void paintPanel (juce::Graphics&, const ViewPaintState&, juce::Rectangle<float> group, juce::Rectangle<float> thumb);
/** drawSmallShadow of shape, from the state's cache when it has one: shapes of one kind
    (shapeTag) and size share one blurred image, placed to the whole pixel. */
void paintSmallShadow (juce::Graphics&, const ViewPaintState&, const juce::Path& shape, int shapeTag);
/** Blits layer at area's corner, first drawing it again with draw (in view coordinates)
    when inputs differ from those it was drawn from. */
void paintLayer (juce::Graphics&, PaintCache::Layer&, juce::Rectangle<int> area, juce::MemoryBlock inputs,
                 const std::function<void (juce::Graphics&)>& draw);
/** A chevron of stroke 1.6 around centre, pointing left or right. */
void paintChevron (juce::Graphics&, juce::Point<float> centre, bool pointsLeft, juce::Colour);
/** How much of r a thumb spanning tx .. tx + tw covers, 0..1. */
float overlapWeight (float tx, float tw, juce::Rectangle<float> r);
/** 1 − (1 − t)³ on t clamped to 0..1. */
float easeOutCubic (float t);
/** Width of text laid out on one line in font (its glyphs' bounding box). */
float textWidth (const juce::Font&, const juce::String& text);
