#pragma once

// The items of a pane's drive list: for each drive the platform reports, in letter order, its
// type as one digit, "/", the upper-case letter and ":" ("3/C:" for a fixed disk C, "4/E:" for a
// CD-ROM or network drive, "2/A:" for removable media). The pane opens "C:" from the third
// character on when one is chosen.

#include <string>
#include <vector>

std::vector<std::string> DriveEntries();
