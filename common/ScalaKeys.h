#pragma once

// Rooting a Scala scale on the keyboard, the same way in both deliverables.
//
//     KeyOffsets offsets;
//     rootScale (offsets, scale, 60);          // the program's view: key 60 is the root
//     rootScale (offsets, scale, 60 + tonic);  // the plug-in: the tonic's key of octave 4
//
// No framework here; safe from any thread.

#include "Makams.h"
#include "Scala.h"

#include <vector>

/** Fills out from scale rooted at rootKey: rootKey keeps its equal-tempered pitch, each key
    above it is the next degree, and every degrees.size() keys the period (the last degree)
    repeats, downwards too. Every offset is then clamped as clampOffsets does, so a scale
    with huge degrees never gives a non-finite offset. Without degrees out stays as it is.
*/
void rootScale (KeyOffsets& out, const ScalaScale& scale, int rootKey);

/** rootScale on bare degrees in cents (the last one the period). */
void rootDegrees (KeyOffsets& out, const std::vector<double>& degrees, int rootKey);
