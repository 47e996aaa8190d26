#pragma once

// The directory model: how a file list is filled from a folder. OpenFolder makes the folder
// current and reads it; ReadFolder refills the list from the folder, mask and sort order it
// holds: first the folders (with the parent entry ".." of a non-root folder), then the files
// matching the mask, each group in the list's SortMode.
//
// Which entries are listed: folders that are neither hidden nor system, and every other entry
// that matches the mask and carries at least one of the archive, system, hidden and read-only
// bits. A file with none of them set, "." and volume labels never appear. Every entry the file
// system gives is kept, however many there are.

#include "model/FileListData.h"

#include <string>
#include <string_view>
#include <vector>

// Stores folder and mask in the list, makes the folder's drive and the folder current, marks the
// list as showing read-only media when the drive is of the remote type (which is how CD-ROMs
// report; the sample store then selects the disc folder), and reads the folder. `folder` is a
// drive and path without trailing backslash, or a bare drive ("C:") for a root. Returns 0, or -1
// when the folder does not start with a drive (the list is then empty).
int OpenFolder(FileListData& list, std::string_view folder, std::string_view mask = "*.*");

// Refills the list from its folder, mask and SortMode, lets the sample store attach its samples
// and puts the caret on the first item. A folder that cannot be read gives an empty list. A mask
// holding a path separator or a drive matches no file: it would list entries of another folder
// under this one. Returns 0, or -1 when the stored folder does not start with a drive.
int ReadFolder(FileListData& list);

// The entry lines of the folders a read of `folder` lists (with ".." in a non-root folder), in
// the order the file system gives them, unsorted. The sample store builds a disc's key from the
// first of them in a drive's root ("E:").
std::vector<std::string> FolderPassLines(std::string_view folder);
