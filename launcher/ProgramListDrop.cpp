#include "launcher/ProgramListDrop.h"

#include "platform/DropFiles.h"

#include <string>
#include <vector>

void DropOnProgramList(
    OwnerDrawList& list, platform::MemoryHandle block, const ProgramDropAction& action)
{
    KorvaEnvironment& environment = list.Environment();
    const DragSourceKind kind = environment.DragSource();
    const std::vector<std::string> paths = platform::DropFilePaths(block);
    if (!paths.empty() && kind != DragSourceKind::None) {
        const platform::DropPoint point = platform::QueryDropPoint(block);
        const ProgramDrop drop { point.outsideClient ? -1 : list.HitTest(point.x, point.y).index,
            list.GetCount(), kind };
        for (const std::string& path : paths)
            action(path, drop);
    }
    environment.SetDragSource(DragSourceKind::None);
    platform::ReleaseDrop(block);
}

void MoveCurrentEntry(OwnerDrawList& list, const ProgramDrop& drop)
{
    const int current = list.GetCurSel();
    if (current < 0 || current == drop.index)
        return;
    const std::string text = list.GetText(current);
    list.DeleteString(current);
    int target = -1;
    if (!drop.BelowLast())
        target = drop.index > current ? drop.index - 1 : drop.index;
    list.SetCurSel(list.InsertString(target, text));
}
