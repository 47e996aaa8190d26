#pragma once

// DropBatch: what a drop handler does once it knows the dropped paths and where they go. The
// handlers (file list, folder tree, pane label, "Del" button) check the drop itself (drag-source
// kind, same-place refusals, the destination under the pointer), call one of these, and then
// re-read what changed and reset the drag-source kind; `korva-tool copy|move|delete` run the same
// functions headless.
//
// A copy batch copies every entry in order and stops at the first failure; only then, with
// every entry copied, does it offer to delete the sources ("送り元を残しますか？", Cancel: a
// move). A move deletes only the sources that this batch copied completely and that are
// unchanged since; a source that was skipped (overwrite declined, missing) or that cannot be
// deleted stays, and the ones that could not be deleted are named in a message.
//
// A delete batch asks once (kinds 19 to 22, naming the trash) and moves the entries to the trash
// of their file system; entries that no trash takes are deleted for good only after a question of
// their own (kinds 23, 24). With [TessmereMode] DelToTrash=0 it deletes outright after the one
// question, which then names no trash.
//
// A drop on a file list, in the application (the copy window shows the progress and its Cancel
// stops the batch):
//
//     ConfirmCopyLoopControl control(environment, &pane, &frame.CopyWindow());
//     CopyBatch batch { paths, destination };   // asks 5/6 first and 11 after, window shown
//     if (CopyDroppedEntries(environment, &pane, control, batch) != BatchResult::Declined)
//         ... re-read the panes ...

#include "fileops/CopyLoopControl.h"
#include "model/KorvaEnvironment.h"

#include <string>
#include <vector>

class QWidget;

// Whether the copy is asked about first (kinds 5 and 6: the file list asks, the tree and the
// pane label do not).
enum class CopyQuestion { None, AskFirst };

// What becomes of the sources once every entry is copied: asked (kind 11, the drop handlers),
// or decided beforehand (korva-tool copy keeps them, korva-tool move deletes them).
enum class SourcesAfterCopy { Ask, Keep, Delete };

// Whether the copy window is shown while the batch copies (every drop shows it; the tool does
// not).
enum class ProgressDisplay { Hidden, Shown };

struct CopyBatch {
    std::vector<std::string> sources; // DOS paths, as dropped
    std::string destination; // the DOS folder they are copied into
    CopyQuestion question = CopyQuestion::AskFirst;
    SourcesAfterCopy afterCopy = SourcesAfterCopy::Ask;
    ProgressDisplay progress = ProgressDisplay::Shown;
};

// How a batch ended. The handler re-reads its pane for every result but Declined.
enum class BatchResult {
    Declined, // the question before was not answered OK, or no entries: nothing was done
    Stopped, // a failure (shown) or Cancel stopped it: what was copied stays, no source deleted
    Done, // everything asked was done
    Incomplete, // it ran to its end, but some entries were skipped or stayed (named in a message)
};

// The copy (or move) batch of a drop into a folder. Questions go through `environment`'s
// ConfirmDialog with `owner`; the engine asks and shows its progress through `control`. The
// drag-source kind of `environment` must be that of the drag (the engine acts only for a file
// list or a folder tree); it is left as it is.
BatchResult CopyDroppedEntries(KorvaEnvironment& environment, QWidget* owner,
    CopyLoopControl& control, const CopyBatch& batch);

// The delete batch of a drop on "Del". Every path is resolved first; entries that no longer exist
// are passed over (the batch is then Incomplete). The question is asked once, before anything is
// deleted, by the first entry that exists and that the trash takes (kind 19 or 21 for one path,
// 20 or 22 for several, by that entry being a file or a folder, with the trash as second name);
// a link counts as a file and goes itself. The entries that no trash takes are asked about once
// more (kind 23 or 24): OK deletes them for good, Cancel keeps them. A read-only file stays, as
// DOS refuses to delete it, and so do a drive's root and a folder that holds one; the entries that
// stayed are named in a message. Acts only for a drag from a file list or a folder tree.
BatchResult DeleteDroppedEntries(
    KorvaEnvironment& environment, QWidget* owner, const std::vector<std::string>& paths);

// The settings key that sends the deletions of "Del" to the trash (1, the default) or deletes
// them outright (0), in section "TessmereMode".
inline constexpr const char* kDelToTrashKey = "DelToTrash";
