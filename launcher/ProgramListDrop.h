#pragma once

// ProgramListDrop: files dropped on a program list (the entry lists of the extension menu and of
// the program groups, and the group list). The list's owner does the work for each dropped path;
// this reads the block, tells it where the drop landed, and cleans up as every drop target does.

#include "model/DragSourceKind.h"
#include "panes/OwnerDrawList.h"
#include "platform/MemoryBlock.h"

#include <functional>
#include <string_view>

// Where one dropped path landed: the index of the cell under the drop point (-1 left of or
// above the list, or in the strip below its last whole row), the item count, and where the drag
// came from.
struct ProgramDrop {
    int index = -1;
    int count = 0;
    DragSourceKind kind = DragSourceKind::None;

    // Dropped below the last entry (or anywhere that names no entry).
    bool BelowLast() const { return index < 0 || index >= count; }
};

using ProgramDropAction = std::function<void(std::string_view path, const ProgramDrop& drop)>;

// Calls `action` once for every dropped path in order, unless the block holds no path or the
// drag came from no list of ours (drag-source kind 0); then sets the drag-source kind to 0 and
// releases the block. Index and count are taken once, before the first path, so that programs
// appended below the last entry by one path do not turn the next path's drop into one on them.
void DropOnProgramList(
    OwnerDrawList& list, platform::MemoryHandle block, const ProgramDropAction& action);

// Moves the list's current entry for a drop of one of its own entries: dropped on entry d it
// stands just before the entry that was at d, dropped below the last entry it goes to the end,
// dropped on itself nothing changes. The moved entry stays current. Nothing without a current
// entry.
void MoveCurrentEntry(OwnerDrawList& list, const ProgramDrop& drop);
