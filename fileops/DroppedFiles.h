#pragma once

// DroppedFiles: the drop block of one drop, as a drop handler holds it. It reads every path whole
// (however long) when the handling starts, and when the handling ends, on every way out, it
// releases the block and sets the drag-source kind back to none, as every drop target must.

#include "model/KorvaEnvironment.h"
#include "platform/MemoryBlock.h"

#include <string>
#include <vector>

class DroppedFiles {
public:
    // Takes over `drop`; `environment` (not owned) holds the drag-source kind.
    DroppedFiles(KorvaEnvironment& environment, platform::MemoryHandle drop);
    ~DroppedFiles();
    DroppedFiles(const DroppedFiles&) = delete;
    DroppedFiles& operator=(const DroppedFiles&) = delete;

    // The dropped paths in order (DOS paths, cp932).
    const std::vector<std::string>& Paths() const { return paths_; }
    // The kind of the drag source, as it was when the drop arrived.
    DragSourceKind Source() const { return source_; }

private:
    KorvaEnvironment& environment_;
    platform::MemoryHandle drop_ = 0;
    std::vector<std::string> paths_;
    DragSourceKind source_ = DragSourceKind::None;
};
