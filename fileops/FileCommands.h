#pragma once

// The selection and file commands of a pane's file list: select all (command 10), select all
// files (11), a new folder (12), rename (13), attributes and date (14), and the rename of one
// item by a right press. New folders and renames take the typed name as the entry's native name
// (a long name, its letter case kept); the name dialog opens with the entry's long name, so that
// OK on an unchanged name changes nothing, and OK on an empty name does nothing. A name that
// cannot be given is refused with a message that says why: one holding "\" or "/", "." or "..",
// an existing entry's, or one the file system refused.

class FilePane;

// Deselects every entry when any is selected; otherwise selects every entry but a leading "..".
void SelectAll(FilePane& pane);

// Deselects every entry but the first when any is selected; otherwise selects every file.
void SelectAllFiles(FilePane& pane);

// Asks for a name and makes the folder in the pane's folder, then re-reads the pane.
void NewFolder(FilePane& pane);

// Renames each selected entry in list order (or the caret entry when none is selected), each
// shown as the caret and asked for its new name; Cancel stops the whole command at once without
// a re-read, otherwise the pane is re-read at the end.
void RenameEntries(FilePane& pane);

// The attributes and date of the caret entry (SetAttributes).
void ChangeAttributes(FilePane& pane);

// Renames file-list item `item` and, when that succeeded, shows its new 8.3 name in its line in
// place, without a re-read.
void RenameItem(FilePane& pane, int item);
