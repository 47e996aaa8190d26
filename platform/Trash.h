#pragma once

// Trash: the freedesktop.org trash, shared with every desktop's file manager and `gio trash`. A
// file or folder goes to the trash directory of its own file system, so that it moves by a
// rename and never has to be copied: $XDG_DATA_HOME/Trash (or ~/.local/share/Trash) when it lies
// on the file system of that folder, otherwise $topdir/.Trash/$uid where the administrator made
// $topdir/.Trash (a folder with the sticky bit, not a link), else $topdir/.Trash-$uid, $topdir
// being the mount point of its file system. Each trashed entry has files/NAME and an
// info/NAME.trashinfo that records where it came from and when.

#include <string>

namespace platform {

enum class TrashResult {
    Trashed,
    NoTrash, // its file system has no trash directory that can be used: the caller deletes
    Failed, // the entry stays where it is (missing, or it could not be moved)
};

// Moves the native path (a link: the link itself) into the trash of its file system.
TrashResult MoveToTrash(const std::string& native);

// The trash directory that MoveToTrash uses for the native path, made if need be; empty when
// there is none that can be used.
std::string TrashDirectoryFor(const std::string& native);

} // namespace platform
