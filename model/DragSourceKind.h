#pragma once

#include <cstdint>

// Where the current drag started (set by the drag source, reset to None by the drop target). A
// list's drag kind is the kind it records when a drag from it drops.
enum class DragSourceKind : std::int16_t {
    None = 0, // none, or another program
    FileList = 1,
    GroupEntry = 2, // an entry of the program-group window
    LauncherPage = 3, // a page (group) of the program-group window
    MenuEntry = 4, // an entry of the extension menu
    FolderTree = 5,
};
