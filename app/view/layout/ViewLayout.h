#pragma once

// The main view's geometry: every rectangle of DremView, computed from its size alone.
//
//     const auto layout = computeViewLayout (820, 520, layoutTexts ("en"), glyphTextWidth);
//     const int note = keyAtPoint (layout, { 100.0f, 300.0f }, 4);   // MIDI note or -1
//
// Pure functions. The few widths that depend on texts (tabs, tab-row buttons, Reset, the
// MIDI-in label) come from an injected measure, so the geometry is tested without a window.
// Message thread only, like the view (the measure lays out glyphs).

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>

/** Width of text laid out on one line in makeFont (height, style), whitespace included. */
using TextMeasure = std::function<float (const juce::String& text, float height, int style)>;

/** The product's measure: the glyph bounding box of a juce::GlyphArrangement line. */
float glyphTextWidth (const juce::String& text, float height, int style);

/** The texts whose widths shape the layout, in one language. */
struct LayoutTexts
{
    std::array<juce::String, 3> tabs;   // Turkish, Arabic, My presets
    juce::String loadScl, exportScl, savePreset, reset, midiIn;
};

/** The layout texts of the text table in language "en" or "tr". */
LayoutTexts layoutTexts (const juce::String& language);

//==============================================================================
/**
    Every rectangle the view's layout sets, in view coordinates (origin top-left). Painted
    rectangles (footer segments, badge, port status, scroll arrows) are not here: painting
    records them in PaintedRects.
*/
struct ViewLayout
{
    // Bands
    juce::Rectangle<int> headerArea, tabsArea, cardRow, kararRow, mainArea, keyboardHeader,
                         keyboardArea, notePanel, footerArea;

    // Painted parts that hit tests read
    std::array<juce::Rectangle<float>, 3> tabRects;        // 0 Turkish, 1 Arabic, 2 My presets
    std::array<juce::Rectangle<float>, 2> langPillRects;   // 0 EN, 1 TR
    juce::Rectangle<float> menuButtonRect;
    std::array<juce::Rectangle<int>, 12> kararSquares;     // pitch classes 0 (C) .. 11 (B)
    juce::Rectangle<int> noteReadout;                      // the painted top of the note panel
    juce::Rectangle<int> footerLabel;                      // the painted "MIDI in" label

    // Child components
    juce::Rectangle<int> loadSclBounds, exportSclBounds, savePresetBounds, presetNameBounds;
    juce::Rectangle<int> octaveDownBounds, octaveUpBounds;
    juce::Rectangle<int> stepDownBounds, stepUpBounds, centsEditorBounds, resetBounds, allOctavesBounds;
    juce::Rectangle<int> inputBoxBounds;
};

/** The layout of a view of width w and height h (negative sizes count as 0). No rectangle
    gets a negative size, except the tonic squares of a row narrower than 118 px. */
ViewLayout computeViewLayout (int w, int h, const LayoutTexts&, const TextMeasure&);

/** The opaque background of a view of that size (at least 1 x 1): palette::bg with a faint
    white glow from above the top edge. Rendered once per size. */
juce::Image renderViewBackground (int w, int h);

//==============================================================================
// The one-octave keyboard.

/** The drawn rectangle of the key of pitch class pc (0..11) in keyboardArea. */
juce::Rectangle<float> keyRect (const ViewLayout&, int pitchClass);

/** The MIDI note under p when the keyboard shows octave (-1..8), or -1. Black keys win;
    a white key owns its whole slot, the gaps beside it included. */
int keyAtPoint (const ViewLayout&, juce::Point<float> p, int octave);

/** The tonic square holding p (p truncated toward zero to whole pixels), or -1. */
int kararSquareAt (const ViewLayout&, juce::Point<float> p);
