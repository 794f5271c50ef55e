#pragma once

// The private data that JUCE's plug-in wrappers append to a plug-in's own state, read as
// outside input: every size and count is checked against the bytes present.
//
//     const auto t = readJuceStateTrailer (data, size);
//     if (t.stateSize.has_value()) plugIn.setStateInformation (data, (int) *t.stateSize);
//     if (t.bypass.has_value()) setBypassed (*t.bypass);
//
// Layout, as JUCE 7 writes it: the plug-in's bytes, 8 zero bytes, a ValueTree of type
// "JUCEPrivateData" in JUCE's binary form (p bytes), p as a little-endian 64-bit number,
// then the 15 letters "JUCEPrivateData". A block without those letters at its end has no
// trailer and is the plug-in's state as a whole. Plain C++, any thread.

#include <cstddef>
#include <optional>

struct JuceStateTrailer
{
    /** The plug-in's own bytes at the front of the block; absent when the trailer's size
        field reaches outside the block, so that no part of it can be trusted.
    */
    std::optional<std::size_t> stateSize;

    /** The saved "Bypass" value, when the tree reads and holds it as a bool or a number. */
    std::optional<bool> bypass;

    /** False when a trailer is there but does not read whole within its bytes as JUCE's own
        ValueTree reader would take it (a count above the bytes left, nesting beyond 32
        levels): an unpatched JUCE wrapper must not be given it.
    */
    bool intact = true;
};

JuceStateTrailer readJuceStateTrailer (const void* data, std::size_t size);
