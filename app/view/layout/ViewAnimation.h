#pragma once

// The main view's animation: every value that moves, the step that moves them toward what
// the model, the layout and the pointer ask for, and the two motion rules of that step.
//
//     ViewAnimation anim;                                   // the view's one copy
//     anim.keyPressed (60, now);                            // writers set starts and targets
//     const bool dirty = stepAnimation (anim, targets, t);  // on every display refresh
//     // painting reads anim; nothing else moves it
//
// Both rules are frame-rate independent: the ease factor is 1 - e^(-dt/tau) and the spring
// is integrated in fixed sub-steps of 1/240 s, so a motion takes the same time at 60 Hz,
// 144 Hz or on the 15 ms timer. Plain arithmetic; message thread only, like the view.

#include "PaintedRects.h"
#include "TuningModel.h"
#include "ViewLayout.h"

#include <array>
#include <vector>

namespace animation
{
    /** The longest step integrated at once; a longer pause resumes smoothly. */
    constexpr double maxDt = 0.25;
    constexpr float springStep = 1.0f / 240.0f;
    constexpr float springStiffness = 420.0f;   // per s²
    constexpr float springDamping = 41.0f;      // per s; damping ratio about 1.0003
    constexpr float springSnapDistance = 0.25f, springSnapSpeed = 5.0f;
    constexpr double rippleLifetime = 0.45, toastLifetime = 2.8;
    constexpr float octaveSlide = 0.26f;
    /** The timer steps only when the display refresh has not done so for this long. */
    constexpr double timerFallbackAfter = 0.03;
}

//==============================================================================
/** A ripple of a pressed key, started at animClock time startTime. */
struct Ripple
{
    int key = 0;            // MIDI note 0..127
    double startTime = 0.0;
};

/**
    Every animated value of the main view, with the clock of its last step.

    A negative position (underlineX, cardMarkerX, kararMarkerX, pillThumbX, segmentThumbX)
    means "not placed": the next step puts it straight onto its target, and painting shows
    the exact state instead (no underline, no marker, no thumb).
*/
struct ViewAnimation
{
    std::vector<Ripple> ripples;           // oldest first
    double lastTickTime = 0.0;             // clock of the last step
    double animClock = 0.0;                // the animation clock: lastTickTime after every step
    std::array<float, 128> shownCents {};  // displayed offset of every key, in cents
    std::array<float, 128> glow {};        // per-key glow 0..1: 1 when pressed, decays once released

    int currentTab = 0;                    // shown tab: 0 Turkish, 1 Arabic, 2 My presets
    float underlineX = -1.0f, underlineVelocity = 0.0f, underlineWidth = 0.0f;
    float cardMarkerX = -1.0f, cardMarkerVelocity = 0.0f;   // unscrolled x from the row start
    float selectionFade = 0.0f;
    float cardScroll = 0.0f, cardScrollTarget = 0.0f;       // px; the target is 0..maxScroll
    float tabChangeProgress = 1.0f;        // fade-in of the card row after a tab change
    float kararMarkerX = -1.0f, kararMarkerVelocity = 0.0f; // centre x of the tonic marker
    float pillThumbX = -1.0f;
    float segmentThumbX = -1.0f, segmentThumbWidth = 0.0f;
    std::vector<float> cardHighlights;     // hover highlight 0..1 per card of the shown tab
    std::array<float, 12> kararHover {};   // per tonic square
    std::array<float, 12> keyHover {};     // per key of the shown octave, by pitch class
    float octaveProgress = 1.0f;           // the keyboard's slide after an octave change
    int previousOctave = 4;                // the octave shown before that change

    //==============================================================================
    // What the view's operations start.

    /** The shown cents equal to the offsets at once, without easing. */
    void showCents (const KeyOffsets&);
    /** A key went down: full glow and a new ripple at clock time now. */
    void keyPressed (int key, double now);
    /** The keyboard slides from octave `from` to the shown one. */
    void slideOctaveFrom (int from);
    /** The shown octave changes without a slide (a restored state). */
    void showOctave (int octave);
    /** Tab t is shown: the row fades in from scroll 0 and the marker jumps. */
    void showTab (int t);
    /** A new layout: the markers jump to it and the scroll is clamped to maxScroll. */
    void layoutChanged (float maxScroll);
};

/** What one step moves the values toward: the model, the layout and the pointer. */
struct AnimationTargets
{
    const TuningModel& tuning;              // offsets, karar, octave, the Scala source
    const ViewLayout& layout;               // tabs, tonic squares, language pills
    const PaintedRects& painted;            // output-mode segments (empty before the first paint)
    const std::array<int, 128>& heldCount;  // key-down count per note

    int cardCount = 0, selectedCard = -1;   // of the shown tab; -1 none
    int hoverCard = -1, hoverKarar = -1, hoverKey = -1;
    bool turkish = false;                   // the TR pill is the selected one
    int outputModeSegment = 0;              // 0 auto, 1 MTS-ESP, 2 MPE
    double statusTime = -10.0;              // the toast's start on the animation clock
};

/** One step at clock time t (seconds). Returns true while the view must keep repainting:
    something moved, a toast or a ripple shows, or a note is held outside the shown octave. */
bool stepAnimation (ViewAnimation&, const AnimationTargets&, double t);

//==============================================================================
/** The step length at clock t, in seconds: 0 for the first step (lastTickTime 0), else the
    time since the last step clamped to 0..maxDt. */
float animationDt (double t, double lastTickTime);

/** One animation step: its dt and whether anything moved. */
class AnimationStep
{
public:
    explicit AnimationStep (float dtSeconds) noexcept : dt (dtSeconds) {}

    /** Exponential smoothing toward target with time constant tau; snaps onto the target
        once closer than snap. Counts as movement whenever it does not snap, even at dt 0. */
    void ease (float& value, float target, float tau, float snap);

    /** A critically damped spring (position x, velocity v) toward target; snaps once within
        0.25 px and slower than 5 px/s. */
    void spring (float& x, float& v, float target);

    /** Puts a position that is not placed (negative) onto target; that counts as movement.
        True when it did. */
    bool place (float& x, float target);

    const float dt;
    bool moved = false;
};
