#pragma once

// The user's recycle bin: the Windows Recycle Bin, or the freedesktop.org trash on Linux.
//
//     if (! platform::moveToTrash (path))
//         std::remove (path.c_str());   // the caller decides what a failed move means
//
// On Linux the file goes to the home trash ($XDG_DATA_HOME/Trash, else ~/.local/share/Trash)
// when it lives on the same file system, else to the trash at the top of its own mount
// ($topdir/.Trash/$uid or $topdir/.Trash-$uid). Missing trash folders are made (mode 0700),
// every moved file gets its .trashinfo record, and a name already in the bin gets a number.

#include <string>

namespace platform
{

/** Moves the file or link at utf8Path (absolute) into the recycle bin. True only when it
    is there now; on false the file is untouched. Message thread or any other: no state.
*/
bool moveToTrash (const std::string& utf8Path);

} // namespace platform
