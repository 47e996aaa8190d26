#pragma once

// FolderTree: the folder tree of one screen row, inside its TreeFrame. It shows the drive of the
// pane's folder and the folders leading to it as an indented tree with connector lines and small
// pictures from the picture strip. It is an owner-drawn list of one column (id 300, a vertical
// scroll bar) whose items are the strings of a FolderTreeModel: every entry carries its state
// and its full path in its text. Its rows are 18 pixels high, or as high as the file font's
// letters where they are taller, so that no name is cut at the bottom.
//
// A click selects an entry (the TreeFrame then expands or collapses it); a press and a release
// over another window that accepts dropped files drags the folder (drag-source kind 5); a double
// click is passed to the TreeFrame, which opens the folder in the pane of its screen row.

#include "model/FolderTreeModel.h"
#include "panes/OwnerDrawList.h"

#include <memory>
#include <string>
#include <string_view>

inline constexpr int kFolderTreeId = 300;
inline constexpr int kFolderTreeItemHeight = 18;

class FolderTree : public OwnerDrawList {
    Q_OBJECT
public:
    // `environment` as for every list; `source` tells what lies below a folder, nullptr reads
    // the disk. Neither is owned.
    explicit FolderTree(KorvaEnvironment& environment, SubfolderSource* source = nullptr);
    ~FolderTree() override;

    // Makes the tree a visible child of `parent` (id 300) that accepts dropped files.
    void CreateTree(QWidget* parent);
    // Takes the row height of the file font as it is now (after a font change).
    void FollowFont();
    // 18, or the height of the file font's cell where that is more.
    int RowHeight() const;

    // The tree operations; each rebuilds the list's items from the model afterwards.
    // ShowPath rebuilds the tree from the drive so that `path` is open and current, and scrolls
    // the current entry into view. -1, with the tree as it was, for a path longer than the
    // system takes.
    int ShowPath(std::string_view path);
    // 0 expanded, -1 already expanded (then only marked current when asked), -2 no such entry.
    int ExpandFolder(std::string_view path, FolderTreeModel::MakeCurrent makeCurrent);
    // 0 collapsed, -1 not expanded, -2 no such entry.
    int CollapseFolder(std::string_view path);

    const FolderTreeModel& Model() const { return model_; }
    const std::string& ShownPath() const { return model_.ShownPath(); }

    // The path of the selected entry as a pane opens it (a drive gets its "\"), or empty when
    // nothing is selected.
    std::string SelectedFolder() const;

    // Paints entry `index` into `rect` of `dc`: the name (when `entire`), the picture and the
    // connector lines. The picture strip must be selected into `strip` (nullptr draws no
    // pictures).
    void PaintEntry(
        platform::Dc& dc, platform::Dc* strip, int index, const platform::Rect& rect, bool entire);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void Reload(int keepSelection);

    std::unique_ptr<SubfolderSource> ownSource_;
    FolderTreeModel model_;
};
