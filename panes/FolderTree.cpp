#include "panes/FolderTree.h"

#include "model/DiskSubfolders.h"
#include "platform/Bitmap.h"
#include "platform/DosFs.h"
#include "platform/Font.h"
#include "platform/Text.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QScrollBar>

using platform::Dc;
using platform::Rect;

namespace {

// Indent per level and where the strip holds the tree's pictures.
constexpr int kStep = 20;
constexpr int kDriveTextX = 30;
constexpr int kFolderTextX = 25;
constexpr int kDrivePictureX = 600;
constexpr int kDrivePictureWidth = 26;
constexpr int kDrivePictureHeight = 12;
constexpr int kDriveRowStep = 20;
constexpr int kTreePictureX = 866;
constexpr int kFolderPictureWidth = 20;
constexpr int kTreePictureHeight = 17;
constexpr int kPlainFolderY = 0;
constexpr int kParentFolderY = 20;
constexpr int kCurrentFolderY = 40;
constexpr int kCurrentDriveWidth = 26;
// Connector lines sit half a step in, and the branch to the entry at this height.
constexpr int kLineOffset = 10;
constexpr int kBranchY = 9;

// The strip row of a drive's picture by its drive type: hard disk, floppy drive, network or CD.
int DrivePictureRow(char letter)
{
    const char upper = (letter >= 'a' && letter <= 'z') ? static_cast<char>(letter - 32) : letter;
    if (upper < 'A' || upper > 'Z')
        return 0;
    switch (platform::GetDosDriveType(upper - 'A' + 1)) {
    case platform::kDriveRemovable:
        return 1;
    case platform::kDriveRemote:
        return 2;
    default:
        return 0;
    }
}

} // namespace

FolderTree::FolderTree(KorvaEnvironment& environment, SubfolderSource* source)
    : OwnerDrawList(environment,
        ListStyle {
            .drawing = DrawingStyle::None,
            .drag = DragSourceKind::FolderTree,
            .cell = { 0, kFolderTreeItemHeight },
            .inset = { 0, 0 },
        })
    , ownSource_(source ? nullptr : std::make_unique<DiskSubfolders>())
    , model_(source ? *source : *ownSource_)
{
}

FolderTree::~FolderTree() = default;

void FolderTree::CreateTree(QWidget* parent)
{
    Create(parent, kFolderTreeId, ListVariant::SingleColumn);
    FollowFont();
    DragAcceptFiles(true);
    show();
}

void FolderTree::FollowFont()
{
    SetGeometry(0, RowHeight());
}

int FolderTree::RowHeight() const
{
    return std::max(kFolderTreeItemHeight, Environment().FileFont().Metrics().height);
}

int FolderTree::ShowPath(std::string_view path)
{
    if (model_.ShowPath(path) != 0)
        return -1;
    Reload(-1);
    const auto& items = model_.Items();
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (FolderTreeModel::IsCurrent(items[i])) {
            SetCaretIndex(static_cast<int>(i), true);
            break;
        }
    }
    return 0;
}

int FolderTree::ExpandFolder(std::string_view path, FolderTreeModel::MakeCurrent makeCurrent)
{
    const int selected = GetCurSel();
    const int result = model_.ExpandFolder(path, makeCurrent);
    Reload(selected);
    return result;
}

int FolderTree::CollapseFolder(std::string_view path)
{
    const int selected = GetCurSel();
    const int result = model_.CollapseFolder(path);
    Reload(selected);
    return result;
}

// The list's lines are a copy of the model's items. Expanding or collapsing keeps the entry
// that was clicked where it is (only entries after it change), so its selection stays; the
// drag that may follow the click takes its path from it.
void FolderTree::Reload(int keepSelection)
{
    Data().SetItems(model_.Items());
    DataChanged();
    if (keepSelection >= 0 && keepSelection < GetCount())
        SetCurSel(keepSelection);
}

std::string FolderTree::SelectedFolder() const
{
    const int selected = GetCurSel();
    if (selected < 0 || selected >= GetCount())
        return {};
    std::string path(FolderTreeModel::PathOf(GetText(selected)));
    if (!path.empty() && path.back() == ':')
        path += '\\';
    return path;
}

void FolderTree::paintEvent(QPaintEvent* event)
{
    Dc dc(this);
    const platform::Brush background(Environment().Colour(ColourRole::Background));
    const ListGeometry geometry = Geometry();
    dc.FillRect(Rect { 0, 0, geometry.clientWidth, geometry.clientHeight }, background);
    const int count = GetCount();
    if (count == 0 || geometry.itemHeight <= 0)
        return;
    dc.SelectFont(&Environment().FileFont());

    Dc stripDc;
    Dc* strip = nullptr;
    platform::Bitmap* picture = Environment().PictureStrip();
    if (picture && !picture->SelectedInto()) {
        stripDc.SelectBitmap(picture);
        if (picture->SelectedInto() == &stripDc)
            strip = &stripDc;
    }

    const int top = GetTopIndex();
    const QRect dirty = event->rect();
    // Rows partly in view are painted too, so that the last one is not left blank.
    const int rows = (geometry.clientHeight + geometry.itemHeight - 1) / geometry.itemHeight;
    for (int row = 0; row < rows && top + row < count; ++row) {
        const Rect rect { 0, row * geometry.itemHeight, geometry.clientWidth,
            (row + 1) * geometry.itemHeight };
        if (!dirty.intersects(QRect(rect.left, rect.top, rect.Width(), rect.Height())))
            continue;
        PaintEntry(dc, strip, top + row, rect, true);
    }
    if (strip)
        stripDc.SelectBitmap(nullptr);
}

void FolderTree::PaintEntry(Dc& dc, Dc* strip, int index, const Rect& rect, bool entire)
{
    const std::string item = GetText(index);
    if (item.size() < 4)
        return;
    dc.SetBkMode(platform::BackgroundMode::Opaque);
    dc.SetBkColor(Environment().Colour(ColourRole::Background));
    dc.SetTextColor(Environment().Colour(ColourRole::Folder));

    const std::string_view digits = FolderTreeModel::ConnectorsOf(item);
    const int depth = static_cast<int>(digits.size());
    const bool current = item[0] == '1';
    const bool isDrive = platform::FindChar(item, '\\') == std::string::npos;
    auto blit = [&](int x, int width, int height, int sourceX, int sourceY) {
        if (strip)
            dc.BitBlt(x, rect.top, width, height, *strip, sourceX, sourceY);
    };

    if (isDrive) {
        if (entire) {
            // The bar and the drive, "|C:", as the entry has always been written.
            dc.ExtTextOut(rect.left + kDriveTextX, rect.top,
                platform::TextOpaque | platform::TextClipped, &rect,
                std::string_view(item).substr(3));
        }
        if (!current) {
            const std::string_view path = FolderTreeModel::PathOf(item);
            const int row = DrivePictureRow(path.empty() ? '\0' : path[0]);
            blit(rect.left, kDrivePictureWidth, kDrivePictureHeight, kDrivePictureX,
                kDriveRowStep * row);
        } else {
            blit(rect.left + kStep * depth, kCurrentDriveWidth, kTreePictureHeight, kTreePictureX,
                kCurrentFolderY);
        }
    } else {
        if (entire)
            dc.ExtTextOut(rect.left + kFolderTextX + kStep * depth, rect.top,
                platform::TextOpaque | platform::TextClipped, &rect, FolderTreeModel::NameOf(item));
        const int sourceY
            = current ? kCurrentFolderY : (item[2] == '1' ? kParentFolderY : kPlainFolderY);
        blit(rect.left + kStep * depth, kFolderPictureWidth, kTreePictureHeight, kTreePictureX,
            sourceY);
    }

    for (int j = 0; j < depth; ++j) {
        const int x = rect.left + kLineOffset + kStep * j;
        const bool hasLaterSibling = digits[static_cast<std::size_t>(j)] == '0';
        if (j < depth - 1) {
            if (hasLaterSibling) {
                dc.MoveTo(x, rect.top);
                dc.LineTo(x, rect.bottom);
            }
            continue;
        }
        dc.MoveTo(x, rect.top);
        dc.LineTo(x, hasLaterSibling ? rect.bottom : rect.top + kBranchY);
        dc.MoveTo(x, rect.top + kBranchY);
        dc.LineTo(x + kLineOffset, rect.top + kBranchY);
    }
}

// A press while a modal edit dialog is open still selects the entry (and so expands or collapses
// it), as the list box did on its own; only the drag is left out. Otherwise the list's own press
// selects and then tracks the drag.
void FolderTree::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || GetCount() == 0 || Environment().DialogOpen() != 1) {
        OwnerDrawList::mousePressEvent(event);
        return;
    }
    const QPoint client = event->position().toPoint();
    const ListHit hit = HitTest(client.x(), client.y());
    if (hit.index < 0 || hit.index >= GetCount())
        return;
    SetCurSel(hit.index);
    if (platform::Window* parent = ParentWindow())
        parent->SendMessage(kListNotifyMessage, static_cast<platform::WParam>(Id()),
            static_cast<platform::LParam>(kNotifySelChange) << 16);
}
