#pragma once

// Where the operating system keeps a face to draw the characters the Geist faces lack.

#include <juce_core/juce_core.h>

namespace platform
{
    /** An installed font file covering the music signs and the other characters missing from
        Geist, or a non-existent File when none is found (text then draws them as nothing).
        Linux: DejaVu Sans from Debian's fonts-dejavu-core. Windows: Segoe UI Symbol.
        Any thread.
    */
    juce::File fallbackFontFile();
}
