#pragma once

// OwnerDrawList: the one list control of KORVA (file lists, command panels, choice popups,
// extension menus, program groups). It is a list box of our own: fixed-height cells laid out
// in columns (top to bottom, then into the next column), items painted by the list itself in
// one of eight drawing styles with one of the frame styles, and a drag source that builds the
// drop block itself and posts it to the window under the pointer.
//
// Items are the lines of a FileListData (owned strings, the caret, folder, mask, sort order).
// The folder-reading functions fill that data directly; call DataChanged() afterwards so that
// the selection is reset and the list repaints.
//
// Messages to the parent window:
//   kListNotifyMessage (first: control id, second: code << 16) with code kNotifySelChange when
//   the current item changes and kNotifyDoubleClick on a double click on an item;
//   0x0408 after a press and release on one item outside the hot rect (drag kinds FileList and
//   MenuEntry);
//   0x040C on a right press on an item (first: its index; second: 1 for drag kinds GroupEntry
//   and MenuEntry).

#include "images/FittedFont.h"
#include "model/FileListData.h"
#include "model/KorvaEnvironment.h"
#include "panes/ListGeometry.h"
#include "panes/ListStyle.h"
#include "panes/SampleBands.h"
#include "platform/Dc.h"
#include "platform/Window.h"

#include <QCursor>
#include <QPointer>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {
class Bitmap;
class Font;
class Palette;
} // namespace platform

// The notification message of a control to its parent, and its codes.
inline constexpr std::uint32_t kListNotifyMessage = 0x0111;
inline constexpr int kNotifySelChange = 1;
inline constexpr int kNotifyDoubleClick = 2;
// User messages a list sends to its parent.
inline constexpr std::uint32_t kListClickMessage = 0x0408;
inline constexpr std::uint32_t kListRightPressMessage = 0x040C;

// The list-box variants: the file list (several columns, a click toggles an item's selection),
// the other panel lists (several columns, one selected item), and the popups and program lists
// (one column with a vertical scroll bar, one selected item).
enum class ListVariant { MultipleSelection, SingleSelection, SingleColumn };

// What the platform asked to be drawn.
enum class DrawAction { DrawEntire, SelectChange, FocusChange };

// The old owner-draw record: one item to be drawn into a rectangle of a context.
struct DrawRequest {
    platform::Dc* dc = nullptr;
    int item = -1;
    DrawAction action = DrawAction::DrawEntire;
    bool selected = false;
    bool caret = false;
    platform::Rect rect;
};

// The paint state 0..7 of a request. Tracking the selection and the caret, the state tells
// selected (even states) from not selected, draw entire (0, 1, 4, 5) from a change (2, 3, 6, 7),
// and the caret (4..7); tracking the caret only, only the caret counts (0 and 2 with it, 1 and
// 3 without).
int PaintState(FocusTracking focus, DrawAction action, bool selected, bool caret);

class OwnerDrawList : public platform::Window {
    Q_OBJECT
public:
    // `environment` is what the list paints with and records its drags in (not owned; it
    // outlives the list).
    OwnerDrawList(KorvaEnvironment& environment, const ListStyle& style);
    ~OwnerDrawList() override;

    // Makes the list a hidden child of `parent` with control id `id`.
    void Create(QWidget* parent, int id, ListVariant variant);

    int Id() const { return id_; }
    ListVariant Variant() const { return variant_; }

    // Column width and item height; recomputes the visible columns and rows and makes the list
    // accept dropped files.
    void SetGeometry(int columnWidth, int itemHeight);
    void SetHotRect(int flag, int left, int top, int right, int bottom);

    // Deletes every item (and the attached samples).
    void Clear();
    // Appends a copy of the text.
    void Add(std::string_view text);
    // Empties the list and appends one item per line of the file (a DOS path), without its
    // line end, however long the line. 0, or -1 when the file cannot be opened (the list then
    // stays empty).
    int LoadLines(std::string_view path);
    // Writes every item followed by CR LF, replacing the file (a DOS path). 0, or -1 (the file
    // is then left as it was).
    int SaveLines(std::string_view path) const;

    // Moves the top item by n columns or n pages.
    void ScrollColumns(int n);
    void ScrollPages(int n);

    // The list-box operations the owners use directly.
    int GetCount() const;
    std::string GetText(int index) const; // empty for an index that names no item
    int InsertString(int index, std::string_view text); // -1 appends; returns the index or -1
    int DeleteString(int index); // returns the count left, or -1
    // 0 or -1; `kind` is the kind of the file the new line names (FileListData::Kind).
    int SetItemText(
        int index, std::string_view text, std::int16_t kind = FileListData::kKindByLine);
    int GetCurSel() const; // the current item; for the file list its caret; -1 for none
    int SetCurSel(int index); // -1 clears; returns the index or -1
    int GetCaretIndex() const;
    int SetCaretIndex(int index, bool scrollIntoView = true);
    int GetTopIndex() const;
    int SetTopIndex(int index);
    int GetSel(int index) const; // 1 selected, 0 not, -1 for a bad index
    int SetSel(int index, bool select = true); // -1 is every item; the file list only
    int GetSelCount() const;
    std::vector<int> GetSelItems() const;

    // The model: lines, caret, folder, mask, sort order, read-only-media mark.
    FileListData& Data() { return data_; }
    const FileListData& Data() const { return data_; }
    // After the lines were changed through Data(): resets the selection and repaints.
    void DataChanged();

    // Attributes.
    const ListStyle& Style() const { return style_; }
    void SetStyles(DrawingStyle drawing, FrameStyle frame);
    int DisplayMode() const { return displayMode_; }
    void SetDisplayModeValue(int mode) { displayMode_ = mode; }
    int ColumnWidth() const { return style_.cell.cx; }
    int ItemHeight() const { return style_.cell.cy; }
    int HotRectFlag() const { return hotRectFlag_; }
    platform::Rect HotRect() const { return hotRect_; }
    int PaintStateValue() const { return paintState_; }
    const DrawRequest& LastPaintRequest() const { return lastRequest_; }
    const std::string& DragText() const { return dragText_; }
    int SampleWidth() const { return sampleWidth_; }
    int SampleHeight() const { return sampleHeight_; }
    void SetSampleSize(int width, int height);

    std::string sampleFolder;
    std::string programFolder;

    // The font the items are written in, by its role: the environment's font of that role as
    // it stands at each painting, so that a font changed in the options is followed (the
    // environment replaces the font object). The file font until set.
    void SetFont(FontRole role);
    const platform::Font& ItemFont() const;
    KorvaEnvironment& Environment() const { return environment_; }

    // Sample data, filled and released by the sample store: the names of the bands of the
    // folder's strip (band k for line k), the bands, and the palette they are drawn with. A name
    // whose band lies past the strip's bands shows no sample.
    void SetSamples(std::vector<std::string> names, std::unique_ptr<SampleBands> bands,
        std::unique_ptr<platform::Palette> palette);
    void ReleaseSamples();
    const std::vector<std::string>& SampleNames() const { return sampleNames_; }
    // The bands; nullptr while the list has none.
    SampleBands* Samples() const { return sampleBands_.get(); }
    // The files (name and extension, "CAT.JPG") whose sample is older than the file: their
    // cells show the old sample with a mark in the icon square.
    void SetStaleSamples(std::vector<std::string> fileNames);
    bool IsSampleStale(std::string_view fileName) const;

    // The layout for the current client size.
    ListGeometry Geometry() const;
    // The item under a client point: the hit test of the cell layout.
    ListHit HitTest(int x, int y) const;
    // The hit test at the mouse pointer as it is now: a drop target asks where the pointer is
    // when it handles the drop, not where the drop block says the drop was.
    ListHit HitTestAtPointer() const;

    // Paints one item as the platform's draw request asks: stores the request and the state,
    // paints the content (for draw-entire requests) and then the frame.
    void PaintItem(const DrawRequest& request);

    // Called with the drop block when files are dropped on the list (the drop handling of the
    // file operations installs it). Without one, the block is released unread.
    using DropHandler = std::function<void(OwnerDrawList& list, platform::MemoryHandle drop)>;
    void SetDropHandler(DropHandler handler) { dropHandler_ = std::move(handler); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void OnDropFiles(platform::MemoryHandle drop) override;

private:
    void Sync() const;
    void Notify(int code);
    void SendToParent(std::uint32_t message, platform::WParam first, platform::LParam second);
    bool IsCaret(int index) const;
    bool IsSelectedForPaint(int index) const;

    void LeftPress(QPoint client, QPoint screen);
    void ListBoxPress(int index);
    void RightPress(QPoint client);
    void TrackMove(QPoint client, QPoint screen);
    void TrackRelease(QPoint client, QPoint screen);
    void EndTracking();
    void Drop(platform::Window* target, QPoint screen);
    void DragThroughWindowSystem();
    const QCursor& DropCursor() const;
    static void ShowDropMemoryMessage();
    void BeginDrag();
    bool BuildDragText(std::string& folder, std::vector<std::string>& names);
    void MoveCaretByKey(ListKey key);
    void ShowItem(int index);
    void UpdateScrollBar();

    // Painting (ListPainter.cpp).
    void PaintContent(const DrawRequest& request);
    void PaintFrame(const DrawRequest& request);
    void PaintText(
        platform::Dc& dc, platform::Rect rect, std::string_view attributes, std::string_view text);
    void PaintFileRow(const DrawRequest& request);
    void PaintFileCell(const DrawRequest& request);
    void PaintProgramItem(const DrawRequest& request);
    void PaintDriveButton(const DrawRequest& request);
    void PaintNavigationButton(const DrawRequest& request);
    void PaintCommandButton(const DrawRequest& request);
    // The part of an item's rectangle inside its bevel frame.
    platform::Rect FrameInside(platform::Rect item) const;
    // Writes one line of text (a caption, a title, a name) at (x, y) in the list's font, whole
    // within `room`: where the font's ink is too tall for the room the line is written in the
    // largest size of the face that fits, in the middle of the room's height; a line still too
    // long for the room right of it is condensed (ExtTextOutFitted).
    void WriteLine(platform::Dc& dc, int x, int y, const platform::Rect& room, unsigned options,
        const platform::Rect* clip, std::string_view text);
    void DrawStrip(platform::Dc& dc, int x, int y, int width, int height, int sourceX, int sourceY);
    // A file's own icon on the background colour in the square (x, y, size); false when there is
    // no such file or it has no icon.
    bool DrawOwnIcon(
        platform::Dc& dc, int x, int y, int size, const std::optional<std::string>& nativePath);
    void DrawSample(platform::Dc& dc, const platform::Rect& area, std::string_view name);
    void DrawStaleMark(platform::Dc& dc, const platform::Rect& icon);

    KorvaEnvironment& environment_;
    int id_ = 0;
    ListVariant variant_ = ListVariant::SingleSelection;

    ListStyle style_;
    int displayMode_ = 5;
    int hotRectFlag_ = 0;
    platform::Rect hotRect_;
    int paintState_ = 0;
    std::string dragText_;
    int sampleWidth_ = 150;
    int sampleHeight_ = 90;
    DrawRequest lastRequest_;

    // The lines and the list box's own state over them. The selection is one flag per line;
    // `current_` is the selected item of a single-selection list.
    FileListData data_;
    mutable std::vector<char> selected_;
    mutable int current_ = -1;
    mutable int top_ = 0;
    mutable std::uint32_t seenRevision_ = 0;

    FontRole fontRole_ = FontRole::File;
    // The font of the drive letters, or of the lines of text of the other styles, where the
    // list's font is too large for their cells.
    FittedFont fittedFont_;
    std::vector<std::string> sampleNames_;
    std::unique_ptr<SampleBands> sampleBands_;
    std::unique_ptr<platform::Palette> samplePalette_;
    std::vector<std::string> staleSamples_; // sorted
    // The memory surfaces of one paint: the picture strip, and the one the sample bands are
    // selected into as the cells need them.
    platform::Dc* stripDc_ = nullptr;
    platform::Dc* sampleDc_ = nullptr;

    // Drag tracking from a left press until its release.
    bool tracking_ = false;
    int pressedIndex_ = -1;
    bool pressInHotRect_ = false;
    bool pressedWasSelected_ = false; // the pressed entry's selection before the press
    bool dragBegun_ = false; // the pointer has left the pressed entry
    QCursor noDropCursor_;
    QCursor dropOneCursor_;
    QCursor dropSeveralCursor_;
    bool cursorsLoaded_ = false;

    class QScrollBar* scrollBar_ = nullptr;
    DropHandler dropHandler_;
};
