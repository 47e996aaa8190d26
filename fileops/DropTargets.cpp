#include "fileops/DropTargets.h"

#include "fileops/DropBatch.h"
#include "fileops/DroppedFiles.h"
#include "model/FileEntry.h"
#include "model/FolderTreeModel.h"
#include "panes/FilePane.h"
#include "panes/FolderTree.h"
#include "panes/TreeFrame.h"
#include "platform/DosFs.h"
#include "platform/Text.h"

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>

namespace {

// The copy engine acts only for these drag sources; the same-place refusal looks only at them.
bool IsFileDrag(DragSourceKind kind)
{
    return kind == DragSourceKind::FileList || kind == DragSourceKind::FolderTree;
}

// Everything before the last "\" ("C:" for "C:\X.TXT"), or the path itself without one.
std::string FolderOf(std::string_view path)
{
    const std::size_t slash = platform::FindLastChar(path, '\\');
    return std::string(slash == std::string_view::npos ? path : path.substr(0, slash));
}

bool SameFolder(std::string_view a, std::string_view b)
{
    return platform::UpperAscii(a) == platform::UpperAscii(b);
}

// Whether dropping `path` on `entry` of a list showing `folder` (no entry: below the last one)
// puts it back where it is: the folder entry that is the path itself, or a file entry or the
// empty area of the folder that holds it. The ".." entry never does.
bool IsSamePlace(const std::string& folder, const ParsedEntry* entry, const std::string& path)
{
    if (entry && entry->kind == EntryKind::Parent)
        return false;
    if (entry && entry->kind == EntryKind::Folder)
        return SameFolder(folder + "\\" + entry->FileName(), path);
    return SameFolder(FolderOf(path), folder);
}

// The folder that a drop on the file list goes into, by the entry under the pointer, or nothing
// when the drop is refused (back into the same place, or onto ".." of a drive root).
std::optional<std::string> FileListDestination(
    const OwnerDrawList& list, const DroppedFiles& dropped)
{
    const std::string& folder = list.Data().folder;
    const int index = list.HitTestAtPointer().index;
    std::optional<ParsedEntry> entry;
    if (index >= 0 && index < list.GetCount())
        entry = ParseEntry(list.GetText(index));
    if (IsFileDrag(dropped.Source()))
        for (const std::string& path : dropped.Paths())
            if (IsSamePlace(folder, entry ? &*entry : nullptr, path))
                return std::nullopt;
    if (!entry)
        return folder;
    switch (entry->kind) {
    case EntryKind::Folder:
        return folder + "\\" + entry->FileName();
    case EntryKind::Parent: {
        const std::size_t slash = platform::FindLastChar(folder, '\\');
        if (slash == std::string::npos)
            return std::nullopt;
        return folder.substr(0, slash);
    }
    case EntryKind::File:
        break;
    }
    return folder;
}

bool AnyFolder(const std::vector<std::string>& paths)
{
    return std::any_of(paths.begin(), paths.end(), [](const std::string& path) {
        const int attributes = platform::GetFileAttributes(path);
        return attributes >= 0 && (attributes & platform::kDosDirectory) != 0;
    });
}

// What a batch changed: the folder that received entries and the folders of sources that are
// gone (moved or deleted), and whether folders were among them (which trees show).
struct Changes {
    std::vector<std::string> folders; // upper case
    bool foldersDropped = false;
};

Changes Before(const DroppedFiles& dropped)
{
    return { {}, AnyFolder(dropped.Paths()) };
}

void After(Changes& changes, const DroppedFiles& dropped, std::string_view destination)
{
    if (!destination.empty())
        changes.folders.push_back(platform::UpperAscii(destination));
    for (const std::string& path : dropped.Paths())
        if (platform::GetFileAttributes(path) < 0)
            changes.folders.push_back(platform::UpperAscii(FolderOf(path)));
}

bool Changed(const Changes& changes, std::string_view folder)
{
    const std::string upper = platform::UpperAscii(folder);
    return std::find(changes.folders.begin(), changes.folders.end(), upper)
        != changes.folders.end();
}

bool ShowsChangedFolder(FolderTree& tree, const Changes& changes)
{
    for (const std::string& item : tree.Model().Items())
        if (Changed(changes, FolderTreeModel::PathOf(item)))
            return true;
    return false;
}

// Re-reads the panes (but `alreadyRead`, which the drop handler re-read itself) and the trees
// that show a changed folder.
void Refresh(const DropWindows& windows, const Changes& changes, const FilePane* alreadyRead)
{
    for (FilePane* pane : windows.panes)
        if (pane && pane != alreadyRead && Changed(changes, pane->Folder()))
            pane->Refresh();
    if (!changes.foldersDropped)
        return;
    for (TreeFrame* frame : windows.trees) {
        if (!frame)
            continue;
        FolderTree& tree = frame->Tree();
        const std::string shown = tree.ShownPath();
        if (!shown.empty() && ShowsChangedFolder(tree, changes))
            tree.ShowPath(shown);
    }
}

// The copy of a drop into `destination`, and the re-reads after it. The receiving pane, when
// there is one, is re-read unless the batch was declined before it began.
void CopyInto(const DroppedFiles& dropped, std::string destination, CopyBatch batch,
    KorvaEnvironment& environment, QWidget* owner, FilePane* receiving, CopyLoopControl& control,
    const DropWindows& windows)
{
    Changes changes = Before(dropped);
    batch.sources = dropped.Paths();
    batch.destination = destination;
    if (CopyDroppedEntries(environment, owner, control, batch) == BatchResult::Declined)
        return;
    if (receiving)
        receiving->SendMessage(kPaneRefreshMessage);
    After(changes, dropped, destination);
    Refresh(windows, changes, receiving);
}

} // namespace

void DropOnFileList(FilePane& pane, platform::MemoryHandle drop, CopyLoopControl& control,
    const DropWindows& windows)
{
    KorvaEnvironment& environment = pane.Environment();
    const DroppedFiles dropped(environment, drop);
    // Entries of other programs and of the program windows are not copied by the engine; asking
    // about them would only offer a copy and a move that do nothing.
    if (dropped.Paths().empty() || !IsFileDrag(dropped.Source()))
        return;
    const std::optional<std::string> destination = FileListDestination(pane.FileList(), dropped);
    if (!destination) {
        pane.SendMessage(kPaneRefreshMessage);
        return;
    }
    CopyInto(dropped, *destination,
        { .question = CopyQuestion::AskFirst, .progress = ProgressDisplay::Shown }, environment,
        &pane, &pane, control, windows);
}

void DropOnLabel(FilePane& pane, platform::MemoryHandle drop, CopyLoopControl& control,
    const DropWindows& windows)
{
    KorvaEnvironment& environment = pane.Environment();
    const DroppedFiles dropped(environment, drop);
    if (dropped.Source() != DragSourceKind::FileList || dropped.Paths().empty())
        return;
    CopyInto(dropped, pane.Folder(),
        { .question = CopyQuestion::None, .progress = ProgressDisplay::Shown }, environment, &pane,
        &pane, control, windows);
}

void DropOnTree(TreeFrame& frame, platform::MemoryHandle drop, CopyLoopControl& control,
    const DropWindows& windows)
{
    FolderTree& tree = frame.Tree();
    KorvaEnvironment& environment = tree.Environment();
    const DroppedFiles dropped(environment, drop);
    // Only entries of a file list or a tree are copied; a drop from elsewhere would ask whether
    // to keep sources that nothing copied.
    if (!IsFileDrag(dropped.Source()))
        return;
    const int index = tree.HitTestAtPointer().index;
    if (index < 0 || index >= tree.GetCount())
        return;
    const std::string destination(FolderTreeModel::PathOf(tree.GetText(index)));
    // A folder dropped on its own entry, or an entry on the folder that holds it, stays where it
    // is (the copy onto itself would only ask whether to overwrite the entry with itself).
    for (const std::string& path : dropped.Paths())
        if (path == destination || SameFolder(FolderOf(path), destination))
            return;
    CopyInto(dropped, destination,
        { .question = CopyQuestion::None, .progress = ProgressDisplay::Shown }, environment, &frame,
        nullptr, control, windows);
}

void DropOnDelete(FilePane& pane, platform::MemoryHandle drop, const DropWindows& windows)
{
    KorvaEnvironment& environment = pane.Environment();
    const DroppedFiles dropped(environment, drop);
    switch (dropped.Source()) {
    case DragSourceKind::FileList:
    case DragSourceKind::FolderTree: {
        Changes changes = Before(dropped);
        if (DeleteDroppedEntries(environment, &pane, dropped.Paths()) == BatchResult::Declined)
            return;
        pane.SendMessage(kPaneRefreshMessage);
        After(changes, dropped, {});
        Refresh(windows, changes, &pane);
        return;
    }
    case DragSourceKind::GroupEntry:
        pane.SendMessage(kPaneProgramGroupsMessage);
        return;
    case DragSourceKind::MenuEntry:
        pane.SendMessage(kPaneExtensionMenuMessage);
        return;
    case DragSourceKind::LauncherPage:
        pane.SendMessage(kPaneProgramGroups2Message);
        return;
    case DragSourceKind::None:
        return;
    }
}
