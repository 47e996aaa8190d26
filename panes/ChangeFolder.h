#pragma once

// ChangeFolder: the one way a pane changes its folder. From the text `t` (empty for the folder
// again, a drive "D:", "..", a root "D:\", a full path, or a name inside the folder) it works out
// the new folder, shows the drive usage and the shortened folder in the pane's information bar,
// reads the folder into the file list with the pane's mask, puts the caret back on the folder
// just left when going up, and lets the folder tree of the pane's screen row follow.
//
// A drive that is not ready or a name that is no folder is opened all the same; the list is
// then empty. No message is shown. Returns 0, or -1 when the folder could not be read (it does
// not start with a drive).

#include <string_view>

class FilePane;

int ChangeFolder(FilePane& pane, std::string_view t);
