#pragma once

#include <cstdint>

// Where the current drag started (set by the drag source, reset to 0 by the drop target).
enum DragSourceKind : std::int16_t {
    kDragNone = 0, // none, or another program
    kDragFileList = 1,
    kDragGroupEntry = 2, // an entry of the program-group window
    kDragLauncherPage = 3, // a page (group) of the program-group window
    kDragMenuEntry = 4, // an entry of the extension menu
    kDragFolderTree = 5,
};
