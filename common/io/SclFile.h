#pragma once

// Reading a Scala .scl file, the same way in both deliverables, and rooting it on the keys.
//
//     const auto read = readSclFile (file);
//     if (read.status == SclFileRead::Status::ok)
//         rootScale (offsets, read.scale, 60);      // read.text is what a state keeps
//
// Bounded to sclFileLimit bytes, regular files only, decoded like loadFileAsString (a UTF-8
// or UTF-16 byte-order mark is honoured), then parsed with parseScl. Any thread.

#include <juce_core/juce_core.h>

#include "Scala.h"
#include "ScalaKeys.h"

#include <cstddef>

/** Files above this many bytes are not read as scales. */
constexpr std::size_t sclFileLimit = 1048576;

/** What reading one .scl file gave. */
struct SclFileRead
{
    enum class Status { ok, tooLarge, invalid };

    Status status = Status::invalid;   ///< invalid also for a missing or unreadable file
    juce::String text;                 ///< the decoded text (ok only)
    ScalaScale scale;                  ///< the parsed scale (ok only)
};

/** Reads, decodes and parses file. */
SclFileRead readSclFile (const juce::File& file);

/** Parses an already decoded .scl text (a state's copy, say) as readSclFile does. */
std::optional<ScalaScale> parseSclText (const juce::String& text);
