#pragma once

// The drop targets of the file operations: what a pane's file list, its information bar, its
// "Del" button and the folder tree of a screen row do with the files dropped on them. Each
// checks the drop (where the drag came from, a drop back onto the same place, the entry under
// the mouse pointer that tells the destination), hands the copy, move or delete to its batch
// (fileops/DropBatch.h), and re-reads the windows whose folders changed. Every way out releases
// the drop block and sets the drag-source kind back to none.
//
// - The file list copies into the folder under the pointer (a folder entry, ".." for the parent
//   folder, else the list's own folder) after asking, with the copy window shown, and then offers
//   to delete the sources. A drop back into the folder it came from is refused with a re-read;
//   a drop from anywhere but a file list or a tree does nothing.
// - The information bar copies dropped file-list entries into the pane's folder, without the
//   question before but with the copy window shown, and offers the same.
// - The tree copies into the folder of the entry under the pointer, without the question before
//   but with the copy window shown;
//   a drop on the entry of a dropped folder itself or of the folder that holds a dropped entry,
//   below the last entry, or from anywhere but a file list or a tree does nothing.
// - "Del" deletes file-list and tree entries after one question; for entries of the program
//   windows it asks the pane to pass the request on (0x0403 program groups, 0x0404 the
//   extension menu, 0x0405 a page of the program groups).
//
// Beyond the receiving pane, every pane whose folder gained or lost entries is re-read (the
// source pane after a move), and every tree that shows such a folder when folders were dropped.

#include "platform/MemoryBlock.h"

#include <vector>

class CopyLoopControl;
class FilePane;
class TreeFrame;

// The windows of the screen rows that a drop may change.
struct DropWindows {
    std::vector<FilePane*> panes;
    std::vector<TreeFrame*> trees;
};

// The copies ask and show their progress through `control`.
void DropOnFileList(FilePane& pane, platform::MemoryHandle drop, CopyLoopControl& control,
    const DropWindows& windows);
void DropOnLabel(FilePane& pane, platform::MemoryHandle drop, CopyLoopControl& control,
    const DropWindows& windows);
void DropOnTree(TreeFrame& tree, platform::MemoryHandle drop, CopyLoopControl& control,
    const DropWindows& windows);
void DropOnDelete(FilePane& pane, platform::MemoryHandle drop, const DropWindows& windows);
