#include "panes/TreeFrame.h"

#include "images/ClientFrame.h"

#include <QResizeEvent>
#include <algorithm>

TreeFrame::TreeFrame(
    KorvaEnvironment& environment, PaneHost& host, QWidget* parent, SubfolderSource* source)
    : platform::Window(parent)
    , host_(host)
    , tree_(std::make_unique<FolderTree>(environment, source))
{
    tree_->CreateTree(this);
    tree_->SetDropHandler(
        [this](OwnerDrawList&, platform::MemoryHandle drop) { host_.DropOnTree(*this, drop); });
}

TreeFrame::~TreeFrame() = default;

platform::MessageResult TreeFrame::OnMessage(
    std::uint32_t message, platform::WParam first, platform::LParam second)
{
    if (message == kListNotifyMessage && first == kFolderTreeId) {
        const int code = static_cast<int>(second >> 16);
        if (code == kNotifySelChange)
            OnSelectionChange();
        else if (code == kNotifyDoubleClick)
            OnDoubleClick();
        return 0;
    }
    return platform::Window::OnMessage(message, first, second);
}

// The state character at index 1 decides: a closed entry opens (reading its subfolders from
// the disk afresh), an open one closes.
void TreeFrame::OnSelectionChange()
{
    const int selected = tree_->GetCurSel();
    if (selected < 0)
        return;
    const std::string item = tree_->GetText(selected);
    const std::string path(FolderTreeModel::PathOf(item));
    if (FolderTreeModel::IsExpanded(item))
        tree_->CollapseFolder(path);
    else
        tree_->ExpandFolder(path, FolderTreeModel::MakeCurrent::No);
}

void TreeFrame::OnDoubleClick()
{
    const std::string folder = tree_->SelectedFolder();
    if (!folder.empty())
        host_.TreeFolderChosen(*this, folder);
}

void TreeFrame::OnPaint(platform::Dc& dc, const platform::Rect&)
{
    const KorvaEnvironment& environment = tree_->Environment();
    PaintClientFrame(dc, ClientRect(), environment.Colour(ColourRole::Background),
        environment.Colour(ColourRole::Border));
}

void TreeFrame::resizeEvent(QResizeEvent* event)
{
    platform::Window::resizeEvent(event);
    PlaceTree();
}

// The tree sits inside the rings of the frame.
void TreeFrame::PlaceTree()
{
    tree_->setGeometry(kClientFrameRings, kClientFrameRings,
        std::max(width() - 2 * kClientFrameRings, 0),
        std::max(height() - 2 * kClientFrameRings, 0));
}
