#include "panes/OwnerDrawList.h"

#include "model/FileEntry.h"
#include "platform/Bitmap.h"
#include "platform/DosFs.h"
#include "platform/DropFiles.h"
#include "platform/MessageBox.h"
#include "platform/OwnDrag.h"
#include "platform/Palette.h"
#include "platform/ReplaceFile.h"
#include "platform/Text.h"
#include "platform/WindowSystem.h"
#include "resources/Resources.h"

#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPixmap>
#include <QScrollBar>
#include <QWheelEvent>
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <unistd.h>

namespace {

QCursor CursorFromResource(int id)
{
    const CursorResource cursor = LoadCursorResource(id);
    if (cursor.width <= 0 || cursor.height <= 0
        || cursor.pixels.size() < static_cast<std::size_t>(cursor.width) * cursor.height)
        return QCursor(Qt::ArrowCursor);
    QImage image(cursor.width, cursor.height, QImage::Format_ARGB32);
    for (int y = 0; y < cursor.height; ++y)
        for (int x = 0; x < cursor.width; ++x)
            image.setPixel(x, y, cursor.pixels[static_cast<std::size_t>(y) * cursor.width + x]);
    return QCursor(QPixmap::fromImage(image), cursor.hotX, cursor.hotY);
}

// A press and release on one item of these lists is a click that the parent hears of.
bool ClickNotifies(DragSourceKind kind)
{
    return kind == DragSourceKind::FileList || kind == DragSourceKind::MenuEntry;
}

// The items of these lists are program entries, whose second field is a program path.
bool CarriesProgramPath(DragSourceKind kind)
{
    return kind == DragSourceKind::GroupEntry || kind == DragSourceKind::MenuEntry;
}

ListLayout LayoutOf(ListVariant variant)
{
    return variant == ListVariant::SingleColumn ? ListLayout::SingleColumn
                                                : ListLayout::MultiColumn;
}

} // namespace

int PaintState(FocusTracking focus, DrawAction action, bool selected, bool caret)
{
    const bool change = action != DrawAction::DrawEntire;
    if (focus == FocusTracking::CaretOnly)
        return (caret ? 0 : 1) + (change ? 2 : 0);
    return (selected ? 0 : 1) + (change ? 2 : 0) + (caret ? 4 : 0);
}

OwnerDrawList::OwnerDrawList(KorvaEnvironment& environment, const ListStyle& style)
    : environment_(environment)
    , style_(style)
{
    setFocusPolicy(Qt::ClickFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
    seenRevision_ = data_.Revision();
}

OwnerDrawList::~OwnerDrawList()
{
    if (tracking_)
        EndTracking();
    Clear();
}

void OwnerDrawList::Create(QWidget* parent, int id, ListVariant variant)
{
    id_ = id;
    variant_ = variant;
    setParent(parent);
    if (variant_ == ListVariant::SingleColumn) {
        scrollBar_ = new QScrollBar(Qt::Vertical, this);
        connect(scrollBar_, &QScrollBar::valueChanged, this, [this](int value) {
            if (value != top_)
                SetTopIndex(value);
        });
    }
    hide();
    UpdateScrollBar();
}

// --- the model -------------------------------------------------------------------------------

// Lines changed behind the list's back (through Data()) leave no selection standing: the
// flags would name other lines.
void OwnerDrawList::Sync() const
{
    if (seenRevision_ == data_.Revision()
        && selected_.size() == static_cast<std::size_t>(data_.Count()))
        return;
    seenRevision_ = data_.Revision();
    selected_.assign(static_cast<std::size_t>(data_.Count()), 0);
    current_ = -1;
    top_ = Geometry().NormalizeTop(top_, data_.Count());
}

void OwnerDrawList::DataChanged()
{
    Sync();
    data_.caret = std::clamp(data_.caret, 0, std::max(data_.Count() - 1, 0));
    UpdateScrollBar();
    update();
}

void OwnerDrawList::Clear()
{
    data_.Clear();
    selected_.clear();
    seenRevision_ = data_.Revision();
    current_ = -1;
    top_ = 0;
    data_.caret = 0;
    ReleaseSamples();
    UpdateScrollBar();
    update();
}

void OwnerDrawList::Add(std::string_view text)
{
    Sync();
    data_.Add(std::string(text));
    selected_.push_back(0);
    seenRevision_ = data_.Revision();
    UpdateScrollBar();
    update();
}

int OwnerDrawList::InsertString(int index, std::string_view text)
{
    Sync();
    const int count = data_.Count();
    if (index < -1 || index > count)
        return -1;
    if (index == -1 || index == count) {
        Add(text);
        return count;
    }
    std::vector<char> selected = selected_;
    selected.insert(selected.begin() + index, 0);
    const int caret = data_.caret >= index ? data_.caret + 1 : data_.caret;
    const int current = current_ >= index ? current_ + 1 : current_;
    data_.Insert(index, std::string(text));
    selected_ = std::move(selected);
    seenRevision_ = data_.Revision();
    data_.caret = caret;
    current_ = current;
    UpdateScrollBar();
    update();
    return index;
}

int OwnerDrawList::DeleteString(int index)
{
    Sync();
    const int count = data_.Count();
    if (index < 0 || index >= count)
        return -1;
    std::vector<char> selected = selected_;
    selected.erase(selected.begin() + index);
    int caret = data_.caret > index ? data_.caret - 1 : data_.caret;
    int current = current_ == index ? -1 : (current_ > index ? current_ - 1 : current_);
    data_.Erase(index);
    selected_ = std::move(selected);
    seenRevision_ = data_.Revision();
    data_.caret = std::clamp(caret, 0, std::max(count - 2, 0));
    current_ = current;
    top_ = Geometry().NormalizeTop(top_, count - 1);
    UpdateScrollBar();
    update();
    return count - 1;
}

int OwnerDrawList::SetItemText(int index, std::string_view text, std::int16_t kind)
{
    Sync();
    if (index < 0 || index >= data_.Count())
        return -1;
    const std::vector<char> selected = selected_;
    const int caret = data_.caret;
    data_.Replace(index, std::string(text), kind);
    selected_ = selected;
    seenRevision_ = data_.Revision();
    data_.caret = caret;
    update();
    return 0;
}

int OwnerDrawList::LoadLines(std::string_view path)
{
    Clear();
    const std::optional<std::string> native = platform::NativeFromDos(path);
    if (!native)
        return -1;
    std::ifstream in(*native, std::ios::binary);
    if (!in)
        return -1;
    // Whole lines of any length: a long line stays one item, so that saving the list again
    // writes the file back as it was.
    std::vector<std::string> lines;
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(std::move(line));
        line.clear();
    }
    data_.SetItems(std::move(lines));
    Sync();
    UpdateScrollBar();
    update();
    return 0;
}

int OwnerDrawList::SaveLines(std::string_view path) const
{
    const std::optional<std::string> native = platform::NativeFromDos(path);
    if (!native)
        return -1;
    std::string content;
    for (const std::string& item : data_.Items()) {
        content += item;
        content += "\r\n";
    }
    // Replaced whole, so that a failed write never leaves half a list where the old file was.
    return platform::ReplaceFile(*native, content) == platform::ReplaceResult::Replaced ? 0 : -1;
}

int OwnerDrawList::GetCount() const
{
    return data_.Count();
}

std::string OwnerDrawList::GetText(int index) const
{
    return std::string(data_.Text(index));
}

int OwnerDrawList::GetCurSel() const
{
    Sync();
    if (variant_ == ListVariant::MultipleSelection)
        return data_.Count() > 0 ? data_.caret : -1;
    return current_;
}

int OwnerDrawList::SetCurSel(int index)
{
    Sync();
    if (variant_ == ListVariant::MultipleSelection)
        return -1;
    if (index < 0 || index >= data_.Count()) {
        current_ = -1;
        update();
        return -1;
    }
    current_ = index;
    data_.caret = index;
    ShowItem(index);
    update();
    return index;
}

int OwnerDrawList::GetCaretIndex() const
{
    return data_.Count() > 0 ? data_.caret : -1;
}

int OwnerDrawList::SetCaretIndex(int index, bool scrollIntoView)
{
    Sync();
    if (index < 0 || index >= data_.Count())
        return -1;
    data_.caret = index;
    if (scrollIntoView)
        ShowItem(index);
    update();
    return 0;
}

int OwnerDrawList::GetTopIndex() const
{
    Sync();
    return top_;
}

int OwnerDrawList::SetTopIndex(int index)
{
    Sync();
    if (data_.Count() > 0 && (index < 0 || index >= data_.Count()))
        return -1;
    const int top = Geometry().NormalizeTop(index, data_.Count());
    if (top != top_) {
        top_ = top;
        update();
    }
    UpdateScrollBar();
    return 0;
}

int OwnerDrawList::GetSel(int index) const
{
    Sync();
    if (index < 0 || index >= data_.Count())
        return -1;
    if (variant_ != ListVariant::MultipleSelection)
        return index == current_ ? 1 : 0;
    return selected_[static_cast<std::size_t>(index)] ? 1 : 0;
}

int OwnerDrawList::SetSel(int index, bool select)
{
    Sync();
    if (variant_ != ListVariant::MultipleSelection || index < -1 || index >= data_.Count())
        return -1;
    if (index == -1)
        std::fill(selected_.begin(), selected_.end(), select ? 1 : 0);
    else
        selected_[static_cast<std::size_t>(index)] = select ? 1 : 0;
    update();
    return 0;
}

int OwnerDrawList::GetSelCount() const
{
    Sync();
    if (variant_ != ListVariant::MultipleSelection)
        return current_ >= 0 ? 1 : 0;
    return static_cast<int>(std::count(selected_.begin(), selected_.end(), 1));
}

std::vector<int> OwnerDrawList::GetSelItems() const
{
    Sync();
    std::vector<int> items;
    if (variant_ != ListVariant::MultipleSelection) {
        if (current_ >= 0)
            items.push_back(current_);
        return items;
    }
    for (std::size_t i = 0; i < selected_.size(); ++i)
        if (selected_[i])
            items.push_back(static_cast<int>(i));
    return items;
}

// --- attributes and geometry -----------------------------------------------------------------

void OwnerDrawList::SetGeometry(int columnWidth, int itemHeight)
{
    style_.cell = { columnWidth, itemHeight };
    top_ = Geometry().NormalizeTop(top_, data_.Count());
    DragAcceptFiles(true);
    UpdateScrollBar();
    update();
}

void OwnerDrawList::SetHotRect(int flag, int left, int top, int right, int bottom)
{
    hotRectFlag_ = flag;
    hotRect_ = platform::Rect { left, top, right, bottom };
}

void OwnerDrawList::SetStyles(DrawingStyle drawing, FrameStyle frame)
{
    style_.drawing = drawing;
    style_.frame = frame;
    update();
}

void OwnerDrawList::SetSampleSize(int width, int height)
{
    sampleWidth_ = width;
    sampleHeight_ = height;
}

const platform::Font& OwnerDrawList::ItemFont() const
{
    return environment_.GetFont(fontRole_);
}

void OwnerDrawList::SetFont(FontRole role)
{
    fontRole_ = role;
    update();
}

void OwnerDrawList::SetSamples(std::vector<std::string> names, std::unique_ptr<SampleBands> bands,
    std::unique_ptr<platform::Palette> palette)
{
    sampleNames_ = std::move(names);
    sampleBands_ = std::move(bands);
    samplePalette_ = std::move(palette);
    update();
}

void OwnerDrawList::ReleaseSamples()
{
    sampleNames_.clear();
    sampleBands_.reset();
    samplePalette_.reset();
    staleSamples_.clear();
}

void OwnerDrawList::SetStaleSamples(std::vector<std::string> fileNames)
{
    std::sort(fileNames.begin(), fileNames.end());
    staleSamples_ = std::move(fileNames);
    update();
}

bool OwnerDrawList::IsSampleStale(std::string_view fileName) const
{
    return std::binary_search(staleSamples_.begin(), staleSamples_.end(), fileName);
}

ListGeometry OwnerDrawList::Geometry() const
{
    ListGeometry geometry;
    geometry.layout = LayoutOf(variant_);
    geometry.columnWidth = style_.cell.cx;
    geometry.itemHeight = style_.cell.cy;
    geometry.clientWidth = width() - (scrollBar_ ? scrollBar_->sizeHint().width() : 0);
    geometry.clientHeight = height();
    return geometry;
}

ListHit OwnerDrawList::HitTest(int x, int y) const
{
    Sync();
    return Geometry().HitTest(x, y, top_);
}

ListHit OwnerDrawList::HitTestAtPointer() const
{
    const QPoint client = mapFromGlobal(QCursor::pos());
    return HitTest(client.x(), client.y());
}

void OwnerDrawList::ScrollColumns(int n)
{
    Sync();
    const ListGeometry geometry = Geometry();
    SetTopIndex(geometry.ScrolledTop(top_, n, geometry.VisibleRows(), data_.Count()));
}

void OwnerDrawList::ScrollPages(int n)
{
    Sync();
    const ListGeometry geometry = Geometry();
    SetTopIndex(geometry.ScrolledTop(
        top_, n, geometry.VisibleRows() * geometry.VisibleColumns(), data_.Count()));
}

void OwnerDrawList::ShowItem(int index)
{
    const int top = Geometry().TopShowing(index, top_, data_.Count());
    if (top != top_) {
        top_ = top;
        UpdateScrollBar();
        update();
    }
}

void OwnerDrawList::UpdateScrollBar()
{
    if (!scrollBar_)
        return;
    const int sbWidth = scrollBar_->sizeHint().width();
    scrollBar_->setGeometry(width() - sbWidth, 0, sbWidth, height());
    const ListGeometry geometry = Geometry();
    const QSignalBlocker block(scrollBar_);
    scrollBar_->setRange(0, geometry.MaxTopItem(data_.Count()));
    scrollBar_->setPageStep(std::max(geometry.VisibleRows(), 1));
    scrollBar_->setValue(top_);
}

void OwnerDrawList::resizeEvent(QResizeEvent* event)
{
    Window::resizeEvent(event);
    Sync();
    top_ = Geometry().NormalizeTop(top_, data_.Count());
    UpdateScrollBar();
}

// --- messages to the parent ------------------------------------------------------------------

void OwnerDrawList::SendToParent(
    std::uint32_t message, platform::WParam first, platform::LParam second)
{
    if (platform::Window* parent = ParentWindow())
        parent->SendMessage(message, first, second);
}

void OwnerDrawList::Notify(int code)
{
    SendToParent(kListNotifyMessage, static_cast<platform::WParam>(id_),
        static_cast<platform::LParam>(code) << 16);
}

// --- mouse and keys --------------------------------------------------------------------------

void OwnerDrawList::mousePressEvent(QMouseEvent* event)
{
    const QPoint client = event->position().toPoint();
    const QPoint screen = event->globalPosition().toPoint();
    if (event->button() == Qt::LeftButton)
        LeftPress(client, screen);
    else if (event->button() == Qt::RightButton)
        RightPress(client);
}

void OwnerDrawList::LeftPress(QPoint client, QPoint screen)
{
    Sync();
    if (environment_.DialogOpen() || data_.Count() == 0)
        return;
    TakeFocus();
    const ListHit hit = HitTest(client.x(), client.y());
    const bool inCell = hit.index >= 0 && hit.index < data_.Count();
    const bool inHotRect = hotRectFlag_ == 1 && hotRect_.Contains({ hit.cellX, hit.cellY });
    const bool wasSelected = inCell && GetSel(hit.index) > 0;
    const QPointer<OwnerDrawList> alive(this);
    if (hotRectFlag_ != 1 || inHotRect) {
        ListBoxPress(hit.index);
        if (!alive)
            return; // the parent's answer to the selection change took the list away
    } else if (inCell) {
        // Outside the hot rect a press only moves the caret; the selection stays as it is.
        data_.caret = hit.index;
        ShowItem(hit.index);
        update();
    }
    if (style_.drag == DragSourceKind::None)
        return;
    if (!cursorsLoaded_) {
        noDropCursor_ = CursorFromResource(kCursorNoDrop);
        dropOneCursor_ = CursorFromResource(kCursorDropOne);
        dropSeveralCursor_ = CursorFromResource(kCursorDropSeveral);
        cursorsLoaded_ = true;
    }
    tracking_ = true;
    dragBegun_ = false;
    pressedIndex_ = hit.index;
    pressInHotRect_ = inHotRect;
    pressedWasSelected_ = wasSelected;
    SetCapture();
    TrackMove(client, screen);
}

// The list box's own press: the file list toggles the item and puts the caret on it, the
// other lists make it the current item. Either way the parent hears of it.
void OwnerDrawList::ListBoxPress(int index)
{
    if (index < 0 || index >= data_.Count())
        return;
    if (variant_ == ListVariant::MultipleSelection) {
        char& flag = selected_[static_cast<std::size_t>(index)];
        flag = flag ? 0 : 1;
    } else {
        current_ = index;
    }
    data_.caret = index;
    ShowItem(index);
    update();
    Notify(kNotifySelChange);
}

void OwnerDrawList::mouseMoveEvent(QMouseEvent* event)
{
    if (tracking_)
        TrackMove(event->position().toPoint(), event->globalPosition().toPoint());
}

void OwnerDrawList::TrackMove(QPoint client, QPoint screen)
{
    const int index = HitTest(client.x(), client.y()).index;
    if (index == pressedIndex_)
        return;
    BeginDrag();
    if (platform::WindowSystemIsWayland()) {
        DragThroughWindowSystem();
        return;
    }
    platform::Window* target = Window::WindowAt(screen);
    if (target && target->AcceptsDroppedFiles())
        platform::SetCursor(DropCursor());
    else
        platform::SetCursor(noDropCursor_);
}

const QCursor& OwnerDrawList::DropCursor() const
{
    return std::max(GetSelCount(), 1) > 1 ? dropSeveralCursor_ : dropOneCursor_;
}

// Wayland tells no program where its windows are, so the window under the pointer cannot be
// found from a screen point: once the drag has begun it goes on as the window system's drag,
// which the window let go over takes as a release over it is taken here.
void OwnerDrawList::DragThroughWindowSystem()
{
    std::string folder;
    std::vector<std::string> names;
    const bool built = BuildDragText(folder, names);
    EndTracking();
    if (!built) {
        dragText_.clear();
        return;
    }
    const QPointer<OwnerDrawList> alive(this);
    const platform::OwnDropResult result
        = platform::DragFiles(this, folder, names, DropCursor(), noDropCursor_);
    if (!alive)
        return;
    if (result == platform::OwnDropResult::NoMemory)
        ShowDropMemoryMessage();
    dragText_.clear();
}

void OwnerDrawList::ShowDropMemoryMessage()
{
    platform::MessageBox("Insufficient memory to drop file(s).", "Tessmere", platform::MB_OK);
}

void OwnerDrawList::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && tracking_)
        TrackRelease(event->position().toPoint(), event->globalPosition().toPoint());
}

void OwnerDrawList::TrackRelease(QPoint client, QPoint screen)
{
    EndTracking();
    const int index = HitTest(client.x(), client.y()).index;
    if (index == pressedIndex_) {
        if (!pressInHotRect_ && ClickNotifies(style_.drag) && pressedIndex_ >= 0
            && pressedIndex_ < data_.Count())
            SendToParent(kListClickMessage, 0, 0);
        return;
    }
    BeginDrag();
    platform::Window* target = Window::WindowAt(screen);
    if (target && target->AcceptsDroppedFiles())
        Drop(target, screen);
}

// A file-list drag carries the entry it started on: from an entry that was selected before the
// press, the whole selection with that entry (whatever the press toggled); from any other, that
// entry alone, so that an old selection never travels with an entry the user did not point at.
void OwnerDrawList::BeginDrag()
{
    if (dragBegun_)
        return;
    dragBegun_ = true;
    if (style_.drag != DragSourceKind::FileList || pressedIndex_ < 0
        || pressedIndex_ >= data_.Count())
        return;
    if (!pressedWasSelected_)
        SetSel(-1, false);
    SetSel(pressedIndex_, true);
}

void OwnerDrawList::EndTracking()
{
    tracking_ = false;
    if (Window::Capture() == this)
        Window::ReleaseCapture();
    platform::RestoreCursor();
}

// The drag text names the folder and, after a blank each, the names to drop; the names are
// also kept apart, so that a blank inside a folder or name cannot split a path.
bool OwnerDrawList::BuildDragText(std::string& folder, std::vector<std::string>& names)
{
    names.clear();
    switch (style_.drag) {
    case DragSourceKind::FileList: {
        folder = data_.folder;
        std::vector<int> items = GetSelItems();
        if (items.empty() && data_.Count() > 0)
            items.push_back(data_.caret);
        for (int item : items) {
            names.push_back(ParseEntry(data_.Text(item)).FileName());
        }
        break;
    }
    case DragSourceKind::GroupEntry:
    case DragSourceKind::MenuEntry: {
        // The program path is the entry's second field: the text after the first "|", up to
        // the next one when the entry carries parameters or a working folder.
        const std::string text = GetText(GetCurSel());
        const std::size_t bar = platform::FindChar(text, '|');
        if (bar == std::string::npos)
            return false;
        std::string path = text.substr(bar + 1);
        const std::size_t nextBar = platform::FindChar(path, '|');
        if (nextBar != std::string::npos)
            path.resize(nextBar);
        const std::size_t slash = platform::FindLastChar(path, '\\');
        if (slash == std::string::npos || slash + 1 >= path.size())
            return false;
        folder = path.substr(0, slash);
        names.push_back(path.substr(slash + 1));
        break;
    }
    case DragSourceKind::LauncherPage: {
        std::string text = GetText(GetCurSel());
        folder = "PAGE";
        names.push_back(text.empty() ? "****" : text);
        break;
    }
    case DragSourceKind::FolderTree: {
        // The folder tree: the selected entry's path after its first "|", dropped as its folder
        // part and its last name. The drive entry has no "\" and drops nothing.
        const std::string text = GetText(GetCurSel());
        const std::size_t bar = platform::FindChar(text, '|');
        if (bar == std::string::npos)
            return false;
        const std::string path = text.substr(bar + 1);
        const std::size_t slash = platform::FindLastChar(path, '\\');
        if (slash == std::string::npos || slash + 1 >= path.size())
            return false;
        folder = path.substr(0, slash);
        names.push_back(path.substr(slash + 1));
        break;
    }
    case DragSourceKind::None:
        return false;
    }
    environment_.SetDragSource(style_.drag);
    dragText_ = folder;
    for (const std::string& name : names)
        dragText_ += " " + name;
    return !names.empty();
}

void OwnerDrawList::Drop(platform::Window* target, QPoint screen)
{
    std::string folder;
    std::vector<std::string> names;
    if (BuildDragText(folder, names)) {
        const QPoint point = target->ScreenToClient(screen);
        platform::DropPoint dropPoint;
        dropPoint.x = static_cast<std::int16_t>(point.x());
        dropPoint.y = static_cast<std::int16_t>(point.y());
        dropPoint.outsideClient = !target->InClientArea(screen);
        const platform::MemoryHandle block = platform::BuildDropBlock(folder, names, dropPoint);
        if (block == 0)
            ShowDropMemoryMessage();
        else
            target->PostMessage(platform::kDropFilesMessage, block, 0);
    }
    dragText_.clear();
}

void OwnerDrawList::RightPress(QPoint client)
{
    Sync();
    if (environment_.DialogOpen())
        return;
    const ListHit hit = HitTest(client.x(), client.y());
    // The list box's own handling of a right press is to take the focus.
    TakeFocus();
    // The index travels as the message's 16-bit signed parameter; an item beyond its range
    // would arrive as another item (and that item would be renamed or edited), so such a press
    // sends nothing.
    if (hit.index >= 0 && hit.index < data_.Count() && hit.index <= 0x7FFF)
        SendToParent(kListRightPressMessage, static_cast<platform::WParam>(hit.index),
            CarriesProgramPath(style_.drag) ? 1 : 0);
}

void OwnerDrawList::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    Sync();
    if (data_.Count() == 0 || environment_.DialogOpen())
        return;
    const QPoint client = event->position().toPoint();
    const ListHit hit = HitTest(client.x(), client.y());
    if (hit.index >= 0 && hit.index < data_.Count())
        Notify(kNotifyDoubleClick);
}

void OwnerDrawList::keyPressEvent(QKeyEvent* event)
{
    Sync();
    switch (event->key()) {
    case Qt::Key_Up:
        MoveCaretByKey(ListKey::Up);
        break;
    case Qt::Key_Down:
        MoveCaretByKey(ListKey::Down);
        break;
    case Qt::Key_Left:
        MoveCaretByKey(ListKey::Left);
        break;
    case Qt::Key_Right:
        MoveCaretByKey(ListKey::Right);
        break;
    case Qt::Key_PageUp:
        MoveCaretByKey(ListKey::PageUp);
        break;
    case Qt::Key_PageDown:
        MoveCaretByKey(ListKey::PageDown);
        break;
    case Qt::Key_Home:
        MoveCaretByKey(ListKey::Home);
        break;
    case Qt::Key_End:
        MoveCaretByKey(ListKey::End);
        break;
    case Qt::Key_Space:
        if (variant_ == ListVariant::MultipleSelection && data_.Count() > 0)
            ListBoxPress(data_.caret);
        break;
    default:
        Window::keyPressEvent(event);
        return;
    }
    event->accept();
}

// Keys move the caret; in the file list the selection stays (space toggles it), in the other
// lists the caret item becomes the current item.
void OwnerDrawList::MoveCaretByKey(ListKey key)
{
    const int count = data_.Count();
    if (count == 0)
        return;
    const int from
        = variant_ == ListVariant::MultipleSelection || current_ < 0 ? data_.caret : current_;
    const int target = Geometry().KeyTarget(key, from, count);
    if (target < 0)
        return;
    const bool moved = target != data_.caret
        || (variant_ != ListVariant::MultipleSelection && target != current_);
    data_.caret = target;
    if (variant_ != ListVariant::MultipleSelection)
        current_ = target;
    ShowItem(target);
    update();
    if (moved)
        Notify(kNotifySelChange);
}

void OwnerDrawList::wheelEvent(QWheelEvent* event)
{
    const int steps = event->angleDelta().y() / 120;
    if (steps == 0)
        return;
    if (variant_ == ListVariant::SingleColumn)
        SetTopIndex(std::clamp(top_ - steps, 0, std::max(data_.Count() - 1, 0)));
    else
        ScrollColumns(-steps);
    event->accept();
}

void OwnerDrawList::OnDropFiles(platform::MemoryHandle drop)
{
    if (dropHandler_)
        dropHandler_(*this, drop);
    else
        platform::ReleaseDrop(drop);
}

bool OwnerDrawList::IsCaret(int index) const
{
    if (variant_ == ListVariant::MultipleSelection)
        return index == data_.caret;
    // A single-choice list marks its current item.
    return index == current_;
}

bool OwnerDrawList::IsSelectedForPaint(int index) const
{
    if (variant_ == ListVariant::MultipleSelection)
        return selected_[static_cast<std::size_t>(index)] != 0;
    return index == current_;
}
