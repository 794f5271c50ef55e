#pragma once

// Replacing a file the user owns (the settings file) without breaking what they set up.
//
//     switch (platform::replaceFileContents (path, bytes)) { ... }
//
// A link is followed to its final target, which gets the new contents, so a settings file
// kept elsewhere (a dotfiles repository) stays linked. A file the user made read-only is
// left alone. The bytes go to a temporary file beside the target, which then takes the
// target's place in one rename and keeps the old file's permissions, so a failed write
// leaves the old contents whole. Missing folders are not made. Any thread.

#include <string>

namespace platform
{

enum class ReplaceResult
{
    ok,         ///< the target holds the bytes
    readOnly,   ///< the target exists and may not be written; it was not touched
    failed      ///< anything else (no folder, no space, not a regular file); nothing changed
};

/** Writes bytes to the file at utf8Path (absolute) as described above. */
ReplaceResult replaceFileContents (const std::string& utf8Path, const std::string& bytes);

} // namespace platform
