#pragma once

// Reader for Scala .scl tuning files.
//
//     if (auto scale = parseScl (text))
//         double period = scale->degrees.back();   // 1200 for an octave scale
//
// Knows nothing of keys or tonics: rooting a scale on the keyboard is the caller's job.

#include <optional>
#include <string>
#include <vector>

/** A scale read from a .scl text: its description line and 1..1024 degrees in cents
    above the root, in file order; the last degree is the period.
*/
struct ScalaScale
{
    std::string description;
    std::vector<double> degrees;
};

/** The scale in text, or nothing when the text is no valid scale. Lines end at LF, CR LF
    or a lone CR alike. Numbers are read in the C locale whatever the process locale is.
    Throws nothing of its own.
*/
std::optional<ScalaScale> parseScl (const std::string& text);
