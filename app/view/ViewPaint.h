#pragma once

// The painting of the main view, as plain functions over a snapshot of what it shows.
//
//     ViewPaintState s = view.paintState();           // rectangles, tuning, animation values
//     paintSections (g, s, painted);                  // under the child controls
//     paintStatusToast (g, s, cache, sections);       // over them, then paintDropOverlay
//     // painted now holds the footer segments, the MTS-ESP badge, the port status and the
//     // card row's scroll arrows, where hit tests and tooltips read them
//
// The state is filled by the view from its layout and animation members; painting reads
// it and writes only PaintedRects and the images cached in its PaintCache. Each section can be
// painted alone (tests paint into a juce::Image with no window). Message thread only.
//
// @see ViewFormat.h for the numbers, DremView for the owner of the state

#include "PaintedRects.h"
#include "Presets.h"
#include "TuningModel.h"
#include "UiMessages.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <limits>
#include <vector>

//==============================================================================
/** One card of the card row, as the layout lists them. */
struct PaintCardItem
{
    enum Kind { makam = 0, scala = 1, preset = 2 };
    int kind = makam;
    int index = 0;   // makam index, 0 for the Scala card, index into the presets
};

struct PaintCache;

/** A ripple of a pressed key, started at animClock time startTime. */
struct PaintRipple
{
    int key = 0;
    double startTime = 0.0;
};

//==============================================================================
/**
    Everything the view paints, read and never written by painting.

    Positions of the animation that are negative mean "not placed yet"; painting then shows
    the exact state instead (no underline, no markers, no thumbs).
*/
struct ViewPaintState
{
    //==============================================================================
    // Whole view
    int width = 820, height = 520;
    juce::Image background;               // the layout's cached background; invalid: a plain fill
    juce::String language { "en" };
    juce::Point<float> mouse;             // relative to the view
    bool mouseOver = false;               // isMouseOver (false)

    const TuningModel* tuning = nullptr;                 // must be set
    const std::vector<PresetEntry>* presets = nullptr;   // may be null: no presets
    PaintCache* cache = nullptr;                         // must be set for paintView

    //==============================================================================
    // Header
    juce::Rectangle<int> headerArea;
    std::array<juce::Rectangle<float>, 2> langPillRects;
    juce::Rectangle<float> menuButtonRect;
    float pillThumbX = -1.0f;

    //==============================================================================
    // Tabs and cards
    juce::Rectangle<int> tabsArea;
    std::array<juce::Rectangle<float>, 3> tabRects;
    int currentTab = 0;
    float underlineX = -1.0f, underlineWidth = 0.0f;
    float tabChangeProgress = 1.0f;

    juce::Rectangle<int> cardRow;
    std::vector<PaintCardItem> cards;
    float cardScroll = 0.0f, cardScrollTarget = 0.0f;
    std::vector<float> cardHighlights;
    float cardMarkerX = -1.0f, selectionFade = 0.0f;
    int hoverCard = -1;

    //==============================================================================
    // Karar row
    juce::Rectangle<int> kararRow;
    std::array<juce::Rectangle<int>, 12> kararSquares;
    float kararMarkerX = -1.0f;
    std::array<float, 12> kararHover {};

    //==============================================================================
    // Keyboard
    juce::Rectangle<int> keyboardHeader, keyboardArea;
    juce::Rectangle<int> octaveDownBounds, octaveUpBounds;
    std::array<juce::Rectangle<float>, 12> keyRects;    // keys of the shown octave, by pitch class
    std::array<float, 128> shownCents {}, glow {};
    std::array<int, 128> heldCount {};
    std::array<float, 12> keyHover {};
    std::vector<PaintRipple> ripples;
    float octaveProgress = 1.0f;
    int previousOctave = 4;
    double animClock = 0.0;

    //==============================================================================
    // Note panel
    juce::Rectangle<int> notePanel, centsEditorBounds;

    //==============================================================================
    // Footer
    juce::Rectangle<int> footerArea, inputBoxBounds;
    bool inputSelected = false;           // the input list's selected entry has an id
    EngineStatus engine;
    float segmentThumbX = -1.0f, segmentThumbWidth = 0.0f;

    //==============================================================================
    // Toast and drop overlay
    std::vector<juce::Rectangle<int>> controls;   // the visible child controls: the toast keeps clear of them where it can
    juce::String statusText;
    double statusTime = -10.0;
    bool statusIsError = false;
    bool dragOver = false;

    //==============================================================================
    bool isScala() const   { return tuning->source.kind == TuningSource::Kind::scala; }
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

    juce::Image keyLayer;             // the shown octave's keys at rest, over a clear ground
    juce::MemoryBlock keyLayerInputs; // everything those keys were drawn from
    juce::Image cardLayer;            // the visible cards, while no tab change fades them
    juce::MemoryBlock cardLayerInputs;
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
/** A chevron of stroke 1.6 around centre, pointing left or right. */
void paintChevron (juce::Graphics&, juce::Point<float> centre, bool pointsLeft, juce::Colour);
/** How much of r a thumb spanning tx .. tx + tw covers, 0..1. */
float overlapWeight (float tx, float tw, juce::Rectangle<float> r);
/** 1 − (1 − t)³ on t clamped to 0..1. */
float easeOutCubic (float t);
/** Width of text laid out on one line in font (its glyphs' bounding box). */
float textWidth (const juce::Font&, const juce::String& text);

/** The card row's geometry, shared with the layout's hit tests. */
namespace cardGeometry
{
    constexpr float width = 136.0f, pitch = 144.0f;
    juce::Rectangle<float> cardRect (juce::Rectangle<int> row, float scroll, int i);
    juce::Rectangle<float> deleteCrossRect (juce::Rectangle<int> row, float scroll, int i);
    float maxScroll (juce::Rectangle<int> row, int cardCount);
}

/** The index of the card that matches the tuning source, or −1. */
int selectedCardIndex (const ViewPaintState&);
