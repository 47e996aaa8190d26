#pragma once

// Trash: the freedesktop.org trash, shared with every desktop's file manager and `gio trash`. A
// file or folder goes to the trash directory of its own file system, so that it moves by a
// rename and never has to be copied: $XDG_DATA_HOME/Trash (or ~/.local/share/Trash) when it lies
// on the file system of that folder, otherwise $topdir/.Trash/$uid where the administrator made
// $topdir/.Trash (a folder with the sticky bit, not a link), else $topdir/.Trash-$uid, $topdir
// being the mount point of its file system. Each trashed entry has files/NAME and an
// info/NAME.trashinfo that records where it came from and when.
//
// A trash directory, or its files and info folders, that is a link or belongs to another user is
// never used, so that nobody who may write a shared disk's top folder can plant one to receive
// another user's files; where nothing usable is left (nor can be made) there is no trash, and the
// caller must ask before it deletes for good.

#include <string>

namespace platform {

enum class TrashResult {
    Trashed,
    NoTrash, // its file system has no trash directory that can be used: the caller deletes
    Failed, // the entry stays where it is (missing, or it could not be moved)
};

// Moves the native path (a link: the link itself) into the trash of its file system. A name too
// long for the trash's information file goes into the trash shortened; the information file
// records the real path, which is where a restore puts it back.
TrashResult MoveToTrash(const std::string& native);

// The trash directory that MoveToTrash uses for the native path, made if need be; empty when
// there is none that can be used.
std::string TrashDirectoryFor(const std::string& native);

// A trash directory as a person reads it: its native path in cp932, a path in the home folder
// beginning with "~" ("~/.local/share/Trash").
std::string ShownTrashDirectory(const std::string& trash);

} // namespace platform
