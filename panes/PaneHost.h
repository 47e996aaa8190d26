#pragma once

// PaneHost: what the windows of a screen row, its file pane and its tree frame, hand up to the
// application that holds them. A pane carries out on its own what changes only the pane (display
// modes, sorting, navigation, its popups); every command, choice, drop and click that reaches
// further (samples, file operations, options, the launcher, the frame's other windows, the other
// window of the row) goes to this interface, which the application implements and wires to the
// features. A window is given its host at construction and keeps it for its whole life.

#include "platform/MemoryBlock.h"
#include "platform/Window.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class FilePane;
class QWidget;
class TreeFrame;
enum class Command : int; // panes/CommandTable.h
enum ChoiceSet : int; // panes/ChoicePopup.h

class PaneHost {
public:
    virtual ~PaneHost() = default;

    // A command of the panel that works beyond the pane: the sample commands (08, 09, 21), the
    // selection commands (10, 11) and the file commands (12, 13, 14).
    virtual void RunCommand(FilePane& pane, Command command) = 0;
    // The rename request of file-list item `item` (message 0x040C).
    virtual void RenameItem(FilePane& pane, int item) = 0;

    // The items of a stored choice set (masks, quick folders) in key order, as a popup lists them.
    virtual std::vector<std::string> StoredChoices(ChoiceSet set) = 0;
    // Item `index` of `set` chosen in one of the pane's popups; the popups are already hidden.
    virtual void Choose(FilePane& pane, ChoiceSet set, int index) = 0;
    // The edit request (a right press) of item `index` of a stored set, with `owner` the popup
    // that a question belongs to. True when the stored value changed, so the popup lists it anew.
    virtual bool EditChoice(ChoiceSet set, int index, QWidget* owner) = 0;

    // The drop block of files dropped on the delete button or on the file list; the host owns it
    // from then on.
    virtual void DropOnDelete(FilePane& pane, platform::MemoryHandle drop) = 0;
    virtual void DropOnFileList(FilePane& pane, platform::MemoryHandle drop) = 0;
    // The same for the pane's information bar (the label that shows its folder) and for the tree
    // of a screen row.
    virtual void DropOnLabel(FilePane& pane, platform::MemoryHandle drop) = 0;
    virtual void DropOnTree(TreeFrame& tree, platform::MemoryHandle drop) = 0;
    // A double click on an item of the file list.
    virtual void FileDoubleClicked(FilePane& pane) = 0;

    // The pane's folder changed (ChangeFolder tells it): the tree of its screen row follows.
    virtual void FolderChanged(FilePane& pane, std::string_view folder) = 0;
    // The long name of the caret entry after the folder was read or the caret moved; empty for an
    // empty list or the parent entry.
    virtual void CaretNameChanged(FilePane& pane, std::string_view longName) = 0;
    // A double click in the tree of a screen row chose `folder` (a drive as "C:\", otherwise the
    // full path): the pane of the same row opens it.
    virtual void TreeFolderChosen(TreeFrame& tree, std::string_view folder) = 0;
    // The environment's sample folder of read-only media changed: the file lists of both panes
    // take it.
    virtual void SampleFolderChanged() = 0;
    // A colour or a font of the application changed: the four main windows (both file panes and
    // both tree frames) are repainted at once, their backgrounds erased.
    virtual void RepaintScreens() = 0;
    // A font of the application changed: every list of both panes, both trees and the lists of
    // the auxiliary windows are laid out again for the new fonts (their rows follow them), then
    // the four main windows are repainted as by RepaintScreens.
    virtual void RelayoutScreens() = 0;
    // Timer 3 of the pane ticked: the watch of a started sample maker.
    virtual void MakerWatchTick(FilePane& pane) = 0;
    // A message for the frame's auxiliary windows: 0x0403, 0x0404, 0x0405 (program groups,
    // extension menu), 0x0409 (the copy window) and 0x040D (close the main window).
    virtual void ToFrame(
        FilePane& pane, std::uint32_t message, platform::WParam first, platform::LParam second)
        = 0;
};
