#pragma once

// RecordingPaneHost: a pane host for tests that keeps what the panes hand up, in order, and
// answers the choice questions as the test sets it up. Dropped blocks are read and released.

#include "panes/ChoicePopup.h"
#include "panes/CommandTable.h"
#include "panes/PaneHost.h"

#include <map>
#include <string>
#include <vector>

struct RecordingPaneHost : PaneHost {
    struct Choice {
        ChoiceSet set;
        int index;
        friend bool operator==(const Choice&, const Choice&) = default;
    };
    struct Drop {
        FilePane* pane;
        std::vector<std::string> paths;
        friend bool operator==(const Drop&, const Drop&) = default;
    };
    struct TreeDrop {
        TreeFrame* tree;
        std::vector<std::string> paths;
        friend bool operator==(const TreeDrop&, const TreeDrop&) = default;
    };
    struct FrameMessage {
        std::uint32_t message;
        int first;
        friend bool operator==(const FrameMessage&, const FrameMessage&) = default;
    };

    void RunCommand(FilePane& pane, Command command) override;
    void RenameItem(FilePane& pane, int item) override;
    std::vector<std::string> StoredChoices(ChoiceSet set) override;
    void Choose(FilePane& pane, ChoiceSet set, int index) override;
    bool EditChoice(ChoiceSet set, int index, QWidget* owner) override;
    void DropOnDelete(FilePane& pane, platform::MemoryHandle drop) override;
    void DropOnFileList(FilePane& pane, platform::MemoryHandle drop) override;
    void DropOnLabel(FilePane& pane, platform::MemoryHandle drop) override;
    void DropOnTree(TreeFrame& tree, platform::MemoryHandle drop) override;
    void FileDoubleClicked(FilePane& pane) override;
    void FolderChanged(FilePane& pane, std::string_view folder) override;
    void CaretNameChanged(FilePane& pane, std::string_view longName) override;
    void TreeFolderChosen(TreeFrame& tree, std::string_view folder) override;
    void SampleFolderChanged() override { ++sampleFolderChanges; }
    void RepaintScreens() override { ++repaints; }
    void RelayoutScreens() override { ++relayouts; }
    void MakerWatchTick(FilePane& pane) override;
    void ToFrame(FilePane& pane, std::uint32_t message, platform::WParam first,
        platform::LParam second) override;

    // What the stored sets list; a set not given here lists nothing.
    std::map<ChoiceSet, std::vector<std::string>> stored;
    // Edit requests answer "changed" and store this text in `stored`, when set.
    bool editsChange = false;
    std::string editedText;

    std::vector<Command> commands;
    std::vector<int> renamedItems;
    std::vector<Choice> choices;
    std::vector<Choice> edits;
    std::vector<Drop> deleteDrops;
    std::vector<Drop> fileListDrops;
    std::vector<Drop> labelDrops;
    std::vector<TreeDrop> treeDrops;
    std::vector<FilePane*> doubleClicked;
    std::vector<std::string> folders;
    std::vector<std::string> caretNames;
    std::vector<std::string> treeFolders;
    std::vector<FilePane*> makerTicks;
    std::vector<FrameMessage> frameMessages;
    int repaints = 0;
    int relayouts = 0;
    int sampleFolderChanges = 0;
};
