#pragma once

// The command panel of a pane: the command list (id 306) in its two forms and the page list
// (id 307) that scrolls the full form, and the menu command that switches between the forms in
// both panes.

#include "panes/CommandTable.h"

#include <cstdint>

class FilePane;
class OwnerDrawList;

// The two forms of the command list, as MenuDispMode holds them.
inline constexpr std::int16_t kMenuFormNumbers = 2; // "00/" .. "20/", one row
inline constexpr std::int16_t kMenuFormFull = 3; // number and caption, two rows, page buttons

// Column widths of the command list in the two forms.
inline constexpr int kFullFormColumnWidth = 110;
inline constexpr int kNumberFormColumnWidth = 25;

// The menu command that switches the form.
inline constexpr int kToggleMenuFormCommand = 32784;

// Empties the command list and fills it for `mode` 3 (full form: 22 commands and five blank
// items) or 2 (number-only form: 22 items); then gives it its column width (110 or 25) and
// places it and the page list: mode 3 command list at (130, 5, 440 x 2h), page list at
// (5, 5, 120 x 2h); mode 2 command list at (5, 5, 600 x h) and the page list hidden by a size
// of 0 x 0. h is the menu row height of the list's environment. Any other mode leaves the list
// empty and places nothing.
void FillCommands(OwnerDrawList& commands, OwnerDrawList& pages, int mode);

// Empties the page list and adds the four page buttons.
void FillCommandPages(OwnerDrawList& pages);

// Page button `page` (0..3) chosen: item 0, 8, 16 or 24 of the command list becomes the first
// visible one. Another page does nothing.
void ShowCommandPage(OwnerDrawList& commands, int page);

// 2 becomes 3 and 3 becomes 2; other values stay as they are.
std::int16_t ToggledMenuForm(std::int16_t mode);

// Menu command 32784: toggles the MenuDispMode of the panes' environment, then fills the command
// list of both panes for it and lays both panes out in full.
void ToggleMenuForm(FilePane& pane1, FilePane& pane2);
