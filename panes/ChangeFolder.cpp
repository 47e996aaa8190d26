#include "panes/ChangeFolder.h"

#include "model/DirectoryModel.h"
#include "model/FileEntry.h"
#include "model/FolderText.h"
#include "panes/FilePane.h"

int ChangeFolder(FilePane& pane, std::string_view t)
{
    const FolderChange change = NewFolderFor(pane.Folder(), t, SystemCurrentFolderOf);
    pane.SetFolder(change.folder);

    FolderLabelTexts texts = LabelTextsFor(pane.Folder());
    pane.ShowLabelTexts(std::move(texts.usage), std::move(texts.folder), {});

    OwnerDrawList& list = pane.FileList();
    const int result = OpenFolder(list.Data(), pane.Folder(), pane.Mask());
    list.DataChanged();
    list.SetTopIndex(0);

    if (!change.folderLeft.empty()) {
        const int count = list.GetCount();
        for (int i = 0; i < count; ++i) {
            const std::string line = list.GetText(i);
            if (EntryKindOf(line) == EntryKind::File)
                continue;
            if (ParseEntry(line).FileName() == change.folderLeft) {
                list.SetCaretIndex(i, true);
                break;
            }
        }
    }

    pane.FollowFolder(pane.Folder());
    pane.ReportCaretName();
    return result;
}
