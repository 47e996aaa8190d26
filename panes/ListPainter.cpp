// Painting of the owner-drawn list: the content of each item by drawing style, then its frame
// by frame style. Only the cells in view are painted, so a list of any length repaints in the
// time of one page.
#include "panes/OwnerDrawList.h"

#include "images/BevelFrame.h"
#include "model/FileEntry.h"
#include "platform/Bitmap.h"
#include "platform/DosFs.h"
#include "platform/FileIcon.h"
#include "platform/Font.h"
#include "platform/Palette.h"
#include "platform/ProgramStart.h"
#include "platform/Text.h"

#include <QPaintEvent>
#include <algorithm>

using platform::Dc;
using platform::Rect;

namespace {

constexpr platform::ColorRef kRed = platform::Rgb(255, 0, 0);
constexpr platform::ColorRef kYellow = platform::Rgb(255, 255, 0);

// Picture-strip regions of the type pictures (60 x 60 each) and the small icons.
constexpr int kTypePictureX = 120;
constexpr int kTypePictureSize = 60;
constexpr int kTypeFolder = 6;
constexpr int kTypeProgram = 1;
// Icons of files: 32 x 32, doubled in the picture cells.
constexpr int kItemIconSize = 32;
constexpr int kCellIconSize = 64;
// The rings of a bevel frame, inside the item rectangle grown by the style's inset.
constexpr int kBevelRings = 2;
// Where a drive button's picture begins, and where the letters' room ends: the drive pictures
// leave their first seven columns blank for the letters written over them.
constexpr int kDrivePictureX = 18;
constexpr int kDriveLettersEnd = kDrivePictureX + 7;

// The drive letter and colon of a drive item ("3/C:").
std::string DriveLetters(const std::string& item)
{
    return item.size() > 2 ? item.substr(2) : std::string();
}

// The small icon of type k at the size that an item height asks for: its size and where the
// strip holds it.
struct IconRegion {
    int size = 0;
    int x = 0;
    int y = 0;
};

IconRegion SmallIcon(int itemHeight, int k)
{
    if (itemHeight <= 13)
        return { 7, 0, 7 * k };
    if (itemHeight <= 15)
        return { 10, 10 + 10 * (k / 4), 10 * (k % 4) };
    if (itemHeight <= 23)
        return { 12, 30 + 12 * (k / 4), 12 * (k % 4) };
    return { 20, 60 + 20 * (k / 3), 20 * (k % 3) };
}

// The type of a file-list line for its small icon by the kind of its file: 1 program,
// 2 archive, 3 other, 4 image, 5 movie, 6 folder.
int RowIconType(std::string_view line, std::int16_t kind)
{
    if (!line.empty() && line[0] == 'D')
        return kTypeFolder;
    switch (kind) {
    case 1:
    case 2:
        return 4;
    case 3:
    case 4:
        return 5;
    case 5:
        return 2;
    case 6:
    case 7:
        return 1;
    default:
        return 3;
    }
}

// The colour role of a text by its attribute letters; the last rule that matches decides.
ColourRole AttributeColour(std::string_view letters)
{
    ColourRole colour = ColourRole::Text;
    auto letter = [&](std::size_t i) { return i < letters.size() ? letters[i] : '_'; };
    if (letter(4) == 'A')
        colour = ColourRole::File;
    if (letter(3) == 'R')
        colour = ColourRole::ReadOnly;
    if (letter(2) == 'H')
        colour = ColourRole::Hidden;
    if (letter(1) == 'S')
        colour = ColourRole::System;
    if (letter(0) == 'D')
        colour = ColourRole::Folder;
    return colour;
}

Rect Shrunk(Rect rect, int by)
{
    rect.Inflate(-by, -by);
    return rect;
}

} // namespace

void OwnerDrawList::paintEvent(QPaintEvent* event)
{
    Sync();
    Dc dc(this);
    const platform::Brush background(environment_.Colour(ColourRole::Background));
    const ListGeometry geometry = Geometry();
    dc.FillRect(Rect { 0, 0, geometry.clientWidth, geometry.clientHeight }, background);
    const int count = data_.Count();
    const int rows = geometry.VisibleRows();
    if (count == 0 || rows <= 0)
        return;
    dc.SelectFont(&ItemFont());

    // One memory surface each for the picture strip and the sample picture, for the whole
    // paint.
    Dc stripDc;
    platform::Bitmap* strip = environment_.PictureStrip();
    if (strip && !strip->SelectedInto()) {
        stripDc.SelectBitmap(strip);
        if (strip->SelectedInto() == &stripDc)
            stripDc_ = &stripDc;
    }
    Dc sampleDc;
    if (sampleBands_) {
        sampleDc_ = &sampleDc;
        if (samplePalette_) {
            dc.SelectPalette(samplePalette_.get());
            dc.RealizePalette();
        }
    }

    const QRect dirty = event->rect();
    const int columns = geometry.PaintedColumns();
    for (int column = 0; column < columns; ++column) {
        for (int row = 0; row < rows; ++row) {
            const int index = top_ + column * rows + row;
            if (index >= count)
                break;
            const platform::Rect cell = geometry.ItemRect(index, top_);
            if (!dirty.intersects(
                    QRect(cell.left, cell.top, cell.right - cell.left, cell.bottom - cell.top)))
                continue;
            DrawRequest request;
            request.dc = &dc;
            request.item = index;
            request.action = DrawAction::DrawEntire;
            request.selected = IsSelectedForPaint(index);
            request.caret = IsCaret(index);
            request.rect = cell;
            PaintItem(request);
        }
    }

    if (stripDc_)
        stripDc.SelectBitmap(nullptr);
    sampleDc.SelectBitmap(nullptr);
    stripDc_ = nullptr;
    sampleDc_ = nullptr;
}

void OwnerDrawList::PaintItem(const DrawRequest& request)
{
    lastRequest_ = request;
    paintState_ = PaintState(style_.focus, request.action, request.selected, request.caret);
    if (data_.Count() == 0 || !request.dc)
        return;
    if (paintState_ % 4 <= 1)
        PaintContent(request);
    PaintFrame(request);
}

void OwnerDrawList::PaintContent(const DrawRequest& request)
{
    switch (style_.drawing) {
    case DrawingStyle::FileRow:
        PaintFileRow(request);
        break;
    case DrawingStyle::FileCell:
        PaintFileCell(request);
        break;
    case DrawingStyle::ProgramItem:
        PaintProgramItem(request);
        break;
    case DrawingStyle::TextButton:
        PaintText(*request.dc, request.rect, {}, GetText(request.item));
        break;
    case DrawingStyle::DriveButton:
        PaintDriveButton(request);
        break;
    case DrawingStyle::NavigationButton:
        PaintNavigationButton(request);
        break;
    case DrawingStyle::CommandButton:
        PaintCommandButton(request);
        break;
    case DrawingStyle::None:
        break;
    }
}

// The text painter: the colour by the attribute letters, an opaque background, the inset and
// text origin of the drawing style, the text clipped to its rectangle.
void OwnerDrawList::PaintText(Dc& dc, Rect rect, std::string_view attributes, std::string_view text)
{
    dc.SetTextColor(environment_.Colour(AttributeColour(attributes)));
    dc.SetBkColor(environment_.Colour(ColourRole::Background));
    dc.SetBkMode(platform::BackgroundMode::Opaque);
    const unsigned options = platform::TextOpaque | platform::TextClipped;
    if (style_.drawing == DrawingStyle::FileRow) {
        // The text modes show as much of a line as their column width holds.
        dc.ExtTextOut(rect.left + 3, rect.top + 1, options, &rect, text);
    } else if (style_.drawing == DrawingStyle::FileCell) {
        const Rect room = Shrunk(rect, kBevelRings);
        rect.Inflate(-1, -1);
        WriteLine(dc, rect.left + 3, rect.top + 1, room, options, &rect, text);
    } else {
        const Rect item = rect;
        rect.Inflate(-3, -3);
        const Rect room = Rect::Intersect(FrameInside(item), rect);
        WriteLine(dc, rect.left + 3, rect.top + 3, room, options, &rect, text);
    }
}

Rect OwnerDrawList::FrameInside(Rect item) const
{
    item.Inflate(style_.inset.x - kBevelRings, style_.inset.y - kBevelRings);
    return item;
}

void OwnerDrawList::WriteLine(Dc& dc, int x, int y, const Rect& room, unsigned options,
    const Rect* clip, std::string_view text)
{
    // The font is fitted to the room's height alone; the width is the condensing's.
    const platform::Font& font = ItemFont();
    const platform::Font& fitted = fittedFont_.ForLine(font, room.Height());
    y = fittedFont_.LineTop(y, room.top, room.Height());
    dc.SelectFont(&fitted);
    // A line whose ink ends a column before the room's end is written as it is; a longer one is
    // condensed to end there too, so that a line that shows whole never meets the frame.
    // The ink is measured only for a line whose width comes near the end: a glyph's ink passes
    // its width by a pixel of a bold face or the lean of an italic one at most.
    const int end = room.right - 1;
    const bool roomy = x + dc.GetTextExtent(text).cx + fitted.Metrics().height / 4 + 2 < end;
    if (roomy || x + FittedFont::InkBox(fitted, { std::string(text) }).right() < end)
        dc.ExtTextOut(x, y, options, clip, text);
    else
        dc.ExtTextOutFitted(x, y, options, clip, text, end - x);
    dc.SelectFont(&font);
}

bool OwnerDrawList::DrawOwnIcon(
    Dc& dc, int x, int y, int size, const std::optional<std::string>& nativePath)
{
    return nativePath
        && platform::DrawFileIcon(
            dc, x, y, size, *nativePath, environment_.Colour(ColourRole::Background));
}

void OwnerDrawList::DrawStrip(Dc& dc, int x, int y, int width, int height, int sourceX, int sourceY)
{
    if (stripDc_)
        dc.BitBlt(x, y, width, height, *stripDc_, sourceX, sourceY, platform::Rop::SrcCopy);
}

void OwnerDrawList::PaintFileRow(const DrawRequest& request)
{
    Dc& dc = *request.dc;
    const Rect& rect = request.rect;
    const std::string line = GetText(request.item);
    const ParsedEntry entry = ParseEntry(line);
    const IconRegion icon = SmallIcon(ItemHeight(), RowIconType(line, data_.Kind(request.item)));
    DrawStrip(dc, rect.left + 1, rect.top + 3, icon.size, icon.size, icon.x, icon.y);
    const Rect textRect { rect.left + ItemHeight(), rect.top, rect.right, rect.bottom };
    if (!textRect.IsEmpty())
        PaintText(dc, textRect, entry.attributes, entry.display);
}

namespace {

// The three areas of a file cell, each cut to the client area; all empty when one of them
// would be.
struct CellAreas {
    Rect picture;
    Rect name;
    Rect icon;
    bool visible = false;
};

CellAreas FileCellAreas(const Rect& cell, const Rect& client)
{
    CellAreas areas;
    Rect picture { cell.left, cell.top, cell.right, cell.bottom - 20 };
    picture.Inflate(-2, -2);
    const Rect name { cell.left + 22, cell.bottom - 18, cell.right, cell.bottom };
    const Rect icon { cell.left, cell.bottom - 18, cell.left + 20, cell.bottom };
    areas.picture = Rect::Intersect(picture, client);
    areas.name = Rect::Intersect(name, client);
    areas.icon = Rect::Intersect(icon, client);
    areas.visible = !areas.picture.IsEmpty() && !areas.name.IsEmpty() && !areas.icon.IsEmpty();
    return areas;
}

} // namespace

void OwnerDrawList::PaintFileCell(const DrawRequest& request)
{
    Dc& dc = *request.dc;
    const ListGeometry geometry = Geometry();
    const CellAreas areas
        = FileCellAreas(request.rect, Rect { 0, 0, geometry.clientWidth, geometry.clientHeight });
    if (!areas.visible)
        return;
    const std::string line = GetText(request.item);
    const ParsedEntry entry = ParseEntry(line);
    const Rect& area = areas.picture;
    int picture = -1;
    if (!line.empty() && line[0] == 'D') {
        picture = kTypeFolder;
    } else {
        switch (data_.Kind(request.item)) {
        case 1:
        case 2:
        case 3:
            DrawSample(dc, area, entry.name);
            if (IsSampleStale(entry.FileName()))
                DrawStaleMark(dc, areas.icon);
            break;
        case 4:
            picture = 5;
            break;
        case 5:
            picture = 2;
            break;
        case 6:
            picture = 1;
            break;
        case 7:
        case 8:
            // The file's own first icon, 32 x 32 on the background colour stretched to
            // 64 x 64; the program picture when it has none.
            if (!DrawOwnIcon(dc, area.left, area.top, kCellIconSize,
                    platform::NativeFromDos(data_.folder + "\\" + entry.FileName())))
                picture = kTypeProgram;
            break;
        default:
            picture = 3;
            break;
        }
    }
    if (picture >= 0) {
        // Cut to the area, as the area was cut to the client.
        const int width = std::min(kTypePictureSize, area.Width());
        const int height = std::min(kTypePictureSize, area.Height());
        DrawStrip(
            dc, area.left, area.top, width, height, kTypePictureX + kTypePictureSize * picture, 0);
    }
    PaintText(dc, areas.name, entry.attributes, entry.FileName());
}

// Band k of the sample picture, centred in the area where it fits; where it does not, its
// middle part from the area's edge.
void OwnerDrawList::DrawSample(Dc& dc, const Rect& area, std::string_view name)
{
    if (!sampleDc_ || !sampleBands_ || name.empty() || sampleWidth_ <= 0 || sampleHeight_ <= 0)
        return;
    const auto found = std::find(sampleNames_.begin(), sampleNames_.end(), name);
    if (found == sampleNames_.end() || found - sampleNames_.begin() >= sampleBands_->Count())
        return;
    platform::Bitmap* picture = sampleBands_->Band(static_cast<int>(found - sampleNames_.begin()));
    if (!picture || picture->Height() < sampleHeight_ || picture->Width() < sampleWidth_)
        return;
    if (picture->SelectedInto() != sampleDc_) {
        sampleDc_->SelectBitmap(picture);
        if (picture->SelectedInto() != sampleDc_)
            return;
    }
    int x = area.left;
    int y = area.top;
    int sourceX = 0;
    int sourceY = 0;
    int width = sampleWidth_;
    int height = sampleHeight_;
    if (width <= area.Width()) {
        x += (area.Width() - width) / 2;
    } else {
        sourceX = (width - area.Width()) / 2;
        width = area.Width();
    }
    if (height <= area.Height()) {
        y += (area.Height() - height) / 2;
    } else {
        sourceY += (height - area.Height()) / 2;
        height = area.Height();
    }
    dc.BitBlt(x, y, width, height, *sampleDc_, sourceX, sourceY, platform::Rop::SrcCopy);
}

// The mark of a sample older than its file: a small yellow square with a dark ring in the middle
// of the icon square, inside its one-pixel frame.
void OwnerDrawList::DrawStaleMark(Dc& dc, const Rect& icon)
{
    Rect mark { icon.left + 5, icon.top + 4, icon.left + 15, icon.top + 14 };
    mark = Rect::Intersect(mark, icon);
    if (mark.IsEmpty())
        return;
    dc.FillRect(mark, platform::Brush(platform::Rgb(255, 204, 0)));
    dc.FrameRect(mark, platform::Brush(platform::Rgb(0, 0, 0)));
}

void OwnerDrawList::PaintProgramItem(const DrawRequest& request)
{
    Dc& dc = *request.dc;
    const Rect& rect = request.rect;
    // Up to 19 fields split at "|", each cut at its first blank. Field 1 names the program whose
    // icon stands at (6, 6), or the strip's program icon when it has none.
    const std::string text = GetText(request.item);
    std::vector<std::string> fields;
    std::size_t from = 0;
    while (fields.size() < 19) {
        const std::size_t bar = platform::FindChar(text, '|', from);
        std::string field
            = text.substr(from, bar == std::string::npos ? std::string::npos : bar - from);
        const std::size_t blank = platform::FindChar(field, ' ');
        if (blank != std::string::npos)
            field.resize(blank);
        fields.push_back(std::move(field));
        if (bar == std::string::npos)
            break;
        from = bar + 1;
    }
    const std::optional<std::string> program = fields.size() > 1 && !fields[1].empty()
        ? platform::ProgramFileOf(fields[1])
        : std::nullopt;
    if (!DrawOwnIcon(dc, rect.left + 6, rect.top + 6, kItemIconSize, program)) {
        const IconRegion icon = SmallIcon(kItemIconSize, kTypeProgram);
        const int inset = (kItemIconSize - icon.size) / 2;
        DrawStrip(
            dc, rect.left + 6 + inset, rect.top + 6 + inset, icon.size, icon.size, icon.x, icon.y);
    }
    dc.SetTextColor(environment_.Colour(ColourRole::Text));
    dc.SetBkMode(platform::BackgroundMode::Transparent);
    // The title right of the icon, inside the frame: the cell keeps its 45 pixels whatever the
    // font, so a taller font writes the title smaller and a longer title condensed.
    Rect room = FrameInside(rect);
    room.left = rect.left + 40;
    WriteLine(dc, rect.left + 40, rect.top + 6, room, platform::TextClipped, &rect, fields[0]);
    dc.SetBkMode(platform::BackgroundMode::Opaque);
}

void OwnerDrawList::PaintDriveButton(const DrawRequest& request)
{
    Dc& dc = *request.dc;
    const Rect& rect = request.rect;
    const std::string text = GetText(request.item);
    const bool picture = rect.Width() > 49;
    if (picture) {
        const char type = text.empty() ? '\0' : text[0];
        const int row = type == '2' ? 1 : (type == '4' ? 2 : 0);
        DrawStrip(dc, rect.left + kDrivePictureX, rect.top + 7, 26, 12, 600, 20 * row);
    }
    dc.SetTextColor(environment_.Colour(ColourRole::Text));
    dc.SetBkMode(platform::BackgroundMode::Transparent);
    // The letters go at (7, 5) where their ink lies inside the button's frame and in the blank
    // left part of the picture; a larger list font writes them at the largest size whose ink fits
    // there, in the middle of the button's height, so that they are never cut by the frame, run
    // into the next button or hide in the picture.
    std::vector<std::string> letters;
    for (int i = 0; i < GetCount(); ++i)
        letters.push_back(DriveLetters(GetText(i)));
    Rect inside = FrameInside(rect);
    if (picture)
        inside.right = std::min(inside.right, rect.left + kDriveLettersEnd);
    const QRect room(inside.left, inside.top, inside.Width(), inside.Height());
    const platform::Font& font = ItemFont();
    const platform::Font& fitted = fittedFont_.For(font, letters, room.size());
    const QPoint at = fittedFont_.Origin(QPoint(rect.left + 7, rect.top + 5), room);
    dc.SelectFont(&fitted);
    dc.TextOut(at.x(), at.y(), DriveLetters(text));
    dc.SelectFont(&font);
    dc.SetBkMode(platform::BackgroundMode::Opaque);
}

void OwnerDrawList::PaintNavigationButton(const DrawRequest& request)
{
    static constexpr int kArrowOfDigit[9] = { 8, 7, 6, 4, 0, 1, 2, 3, 5 };
    const std::string text = GetText(request.item);
    if (text.empty() || text[0] < '0' || text[0] > '8')
        return;
    const int arrow = kArrowOfDigit[text[0] - '0'];
    DrawStrip(*request.dc, request.rect.left + 15, request.rect.top + 7, 13, 10,
        640 + 20 * (arrow / 4), 10 * (arrow % 4));
}

void OwnerDrawList::PaintCommandButton(const DrawRequest& request)
{
    Dc& dc = *request.dc;
    const std::string text = GetText(request.item);
    if (text.empty() || text[0] == '-')
        return;
    const Rect rect = Shrunk(request.rect, 3);
    const std::string caption = text.size() > 3 ? text.substr(3) : std::string();
    dc.SetTextColor(environment_.Colour(ColourRole::Text));
    dc.SetBkColor(environment_.Colour(ColourRole::Background));
    dc.SetBkMode(platform::BackgroundMode::Opaque);
    // The caption shows whole: one wider than the room right of the picture is condensed.
    Rect room = FrameInside(request.rect);
    room.left = rect.left + 20;
    WriteLine(dc, rect.left + 20, rect.top + 3, room, platform::TextOpaque | platform::TextClipped,
        &rect, caption);
    if (text.size() < 2 || text[0] < '0' || text[0] > '9' || text[1] < '0' || text[1] > '9')
        return;
    const int n = (text[0] - '0') * 10 + (text[1] - '0');
    if (n > 25)
        return;
    DrawStrip(dc, rect.left, rect.top, 18, 18, 702 + 18 * (n / 3), 18 * (n % 3));
}

void OwnerDrawList::PaintFrame(const DrawRequest& request)
{
    Dc& dc = *request.dc;
    const ListGeometry geometry = Geometry();
    const Rect client { 0, 0, geometry.clientWidth, geometry.clientHeight };
    Rect rect = request.rect;
    rect.Inflate(style_.inset.x, style_.inset.y);
    if (Rect::Intersect(rect, client).IsEmpty())
        return;
    const bool selected = paintState_ % 2 == 0;
    const bool caret = paintState_ >= 4;
    switch (style_.frame) {
    case FrameStyle::Bevel:
        BevelFrame(dc, 0, 2, rect, "High", "Nothing", selected ? "Down" : "Up", "In");
        break;
    case FrameStyle::FileCell: {
        const CellAreas areas = FileCellAreas(request.rect, client);
        if (!areas.visible)
            return;
        BevelFrame(dc, 0, 2, areas.picture, "High", "Nothing", "Down", "In");
        BevelFrame(dc, 0, 1, areas.icon, selected ? "Red" : "High", "Nothing", "Up", "In");
        BevelFrame(dc, 0, 2, areas.name, caret ? "Yellow" : "High", "Nothing", "Down", "In");
        break;
    }
    case FrameStyle::FileRow: {
        // File rows are framed on the row itself, not on the inset rectangle: a row is only the
        // font height plus two, so outlines three pixels inside it ran through the text and
        // the icon, and the background-coloured ones erased a line of every name.
        const Rect row = request.rect;
        const platform::ColorRef background = environment_.Colour(ColourRole::Background);
        dc.FrameRect(row, platform::Brush(caret ? kYellow : background));
        const Rect icon { row.left, row.top, row.left + ItemHeight(), row.bottom };
        dc.FrameRect(icon, platform::Brush(selected ? kRed : background));
        break;
    }
    case FrameStyle::None:
        break;
    }
}
