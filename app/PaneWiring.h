#pragma once

// PaneWiring: the host of the main frame's two file panes. It carries what a pane hands up to
// the features that do it (the options for the choices of the popups, the name dialog for an
// edited choice) and to the frame (the tree of the pane's row, the status bar, the auxiliary
// windows).

#include "fileops/DropTargets.h"
#include "panes/PaneHost.h"

class CMainFrame;

class PaneWiring : public PaneHost {
public:
    explicit PaneWiring(CMainFrame& frame);

    void RunCommand(FilePane& pane, Command command) override;
    void RenameItem(FilePane& pane, int item) override;

    std::vector<std::string> StoredChoices(ChoiceSet set) override;
    void Choose(FilePane& pane, ChoiceSet set, int index) override;
    // Asks for the new value with AskName, opened empty (the dialog-open flag set meanwhile), and
    // on OK stores it as typed.
    bool EditChoice(ChoiceSet set, int index, QWidget* owner) override;

    void DropOnDelete(FilePane& pane, platform::MemoryHandle drop) override;
    void DropOnFileList(FilePane& pane, platform::MemoryHandle drop) override;
    void DropOnLabel(FilePane& pane, platform::MemoryHandle drop) override;
    void DropOnTree(TreeFrame& tree, platform::MemoryHandle drop) override;
    void FileDoubleClicked(FilePane& pane) override;

    void FolderChanged(FilePane& pane, std::string_view folder) override;
    void CaretNameChanged(FilePane& pane, std::string_view longName) override;
    void TreeFolderChosen(TreeFrame& tree, std::string_view folder) override;
    void SampleFolderChanged() override;
    void RepaintScreens() override;
    void RelayoutScreens() override;
    void MakerWatchTick(FilePane& pane) override;
    void ToFrame(FilePane& pane, std::uint32_t message, platform::WParam first,
        platform::LParam second) override;

private:
    // The panes and trees of both screen rows, which a drop may change.
    DropWindows ScreenWindows() const;

    CMainFrame& frame_;
};
