#pragma once

// TreeFrame: the window inside the tree view of one screen row. It holds the row's FolderTree
// three pixels inside its own frame (the background colour framed by three one-pixel rings in
// the border colour), and answers the tree's notifications: a selection change expands or
// collapses the selected entry, a double click opens the entry's folder in the pane of the same
// screen row. Files dropped on the tree go to the host.

#include "panes/FolderTree.h"
#include "panes/PaneHost.h"
#include "platform/Window.h"

#include <memory>
#include <string_view>

class TreeFrame : public platform::Window {
    Q_OBJECT
public:
    // `environment` and `source` go to the tree (a source of nullptr reads the disk); a double
    // click hands its folder to `host`, which outlives the frame.
    TreeFrame(KorvaEnvironment& environment, PaneHost& host, QWidget* parent = nullptr,
        SubfolderSource* source = nullptr);
    ~TreeFrame() override;

    // The screen row, 1 or 2 (0 until the frame numbers it).
    int Number() const { return number_; }
    void SetNumber(int number) { number_ = number; }

    FolderTree& Tree() { return *tree_; }

    // Places the tree inside the frame's rings: at (3, 3), the client size less 6 each way.
    void PlaceTree();

    // The tree's notifications, as the list sends them.
    void OnSelectionChange();
    void OnDoubleClick();

protected:
    platform::MessageResult OnMessage(
        std::uint32_t message, platform::WParam first, platform::LParam second) override;
    void OnPaint(platform::Dc& dc, const platform::Rect& dirty) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    PaneHost& host_;
    int number_ = 0;
    std::unique_ptr<FolderTree> tree_;
};
