#pragma once

// Scala files in the view: reading one as a tuning source, writing the tuning as a
// 12-note scale rooted on the tonic.
//
//     auto load = readSclFile (file);                  // the shared reader, SclFile.h
//     if (load.status == SclFileRead::Status::ok)  use (load.scale.degrees, sclLoadName (load, file));
//
//     auto text = sclExportText ("rast.scl", 0, twelveCents, "Rast C (53-TET · AEU)");
//
// Message thread only (plain file work).

#include <juce_core/juce_core.h>

#include "Scala.h"
#include "SclFile.h"

#include <array>

/** The name the view gives a scale read from file: its trimmed description, else the file
    name without extension.
*/
juce::String sclLoadName (const SclFileRead& read, const juce::File& file);

/** The scale's display name: the description trimmed, else fallback. */
juce::String sclDisplayName (const std::string& description, const juce::String& fallback);

/** The exported .scl text (17 lines, each ended by "\n"). cents[k] is the pitch of the k-th
    key above the tonic key in cents above that key's 12-TET pitch; tonic names the karar
    (0..11) in the second line. A name or file name that would break the format (a line
    break, a leading "!") is written so that parseScl still reads the file.
*/
juce::String sclExportText (const juce::String& fileName, int tonic,
                            const std::array<double, 12>& cents, const juce::String& tuningName);

/** Writes text as UTF-8 without byte-order mark, replacing the file; true on success. */
bool writeSclFile (const juce::File& file, const juce::String& text);

/** The file the export writes for a chosen one: ".scl" added or put in place of another ending. */
juce::File sclExportTarget (const juce::File& chosen);

/** True when writing target for the chosen file would replace a file the save dialog did
    not warn about (the ending was added after the dialog closed).
*/
bool sclExportNeedsOverwriteCheck (const juce::File& chosen, const juce::File& target);

/** The export dialog's suggested file name for a tuning name. */
juce::String sclSuggestedFileName (const juce::String& tuningName);

/** True for a drag of exactly one file whose path ends with ".scl", letter case ignored. */
bool isSclFileDrag (const juce::StringArray& files);
