#include "fileops/DroppedFiles.h"

#include "platform/DropFiles.h"

DroppedFiles::DroppedFiles(KorvaEnvironment& environment, platform::MemoryHandle drop)
    : environment_(environment)
    , drop_(drop)
    , paths_(platform::DropFilePaths(drop))
    , source_(environment.DragSource())
{
}

DroppedFiles::~DroppedFiles()
{
    platform::ReleaseDrop(drop_);
    environment_.SetDragSource(DragSourceKind::None);
}
