#pragma once

// QuietPaneHost: a pane host that carries nothing out, for a pane that stands alone (the
// developer's tool, the benchmarks): what the pane hands up goes nowhere, and dropped blocks are
// released unread.

#include "panes/PaneHost.h"
#include "platform/DropFiles.h"

class QuietPaneHost : public PaneHost {
public:
    void RunCommand(FilePane&, Command) override { }
    void RenameItem(FilePane&, int) override { }
    std::vector<std::string> StoredChoices(ChoiceSet) override { return {}; }
    void Choose(FilePane&, ChoiceSet, int) override { }
    bool EditChoice(ChoiceSet, int, QWidget*) override { return false; }
    void DropOnDelete(FilePane&, platform::MemoryHandle drop) override
    {
        platform::ReleaseDrop(drop);
    }
    void DropOnFileList(FilePane&, platform::MemoryHandle drop) override
    {
        platform::ReleaseDrop(drop);
    }
    void DropOnLabel(FilePane&, platform::MemoryHandle drop) override
    {
        platform::ReleaseDrop(drop);
    }
    void DropOnTree(TreeFrame&, platform::MemoryHandle drop) override
    {
        platform::ReleaseDrop(drop);
    }
    void FileDoubleClicked(FilePane&) override { }
    void FolderChanged(FilePane&, std::string_view) override { }
    void CaretNameChanged(FilePane&, std::string_view) override { }
    void TreeFolderChosen(TreeFrame&, std::string_view) override { }
    void SampleFolderChanged() override { }
    void RepaintScreens() override { }
    void RelayoutScreens() override { }
    void MakerWatchTick(FilePane&) override { }
    void ToFrame(FilePane&, std::uint32_t, platform::WParam, platform::LParam) override { }
};
