#pragma once

// Text files that come from outside (presets, scales, settings, plug-in lists): one bounded,
// decoded read for every reader of both deliverables.
//
//     juce::String text;
//     if (readOutsideText (file, 65536, text) == TextRead::ok)
//         parse (text);
//
// Only regular files are opened and at most limit + 1 bytes are read (platform::
// readRegularFile), so a FIFO, a device or a huge file can neither block nor stall the
// caller. The bytes are decoded as juce::File::loadFileAsString decodes them: a byte-order
// mark picks UTF-16 LE/BE or UTF-8, otherwise UTF-8 (invalid UTF-8 is read as Windows-1252).
// Any thread.

#include <juce_core/juce_core.h>

#include <cstddef>

enum class TextRead
{
    ok,          ///< text holds the file's whole text
    tooLarge,    ///< the file holds more than limit bytes
    unreadable   ///< missing, no regular file, or a read error
};

/** Reads file into text; text is cleared on every result other than ok. */
TextRead readOutsideText (const juce::File& file, std::size_t limit, juce::String& text);

/** Decodes bytes as readOutsideText does. */
juce::String decodeOutsideText (const void* data, std::size_t size);
