#pragma once

// Roots a Scala scale on the keyboard for the host plug-in: key 60 + tonic keeps its
// equal-tempered pitch, each key above it is the next degree, and every n keys the period
// repeats. No framework here.

#include "Makams.h"
#include "Scala.h"

/** Fills out from scale (1 or more degrees) rooted at key 60 + tonic. */
void rootScale (KeyOffsets& out, const ScalaScale& scale, int tonic);
