#include "fileops/CopyProgress.h"

#include "images/BevelFrame.h"
#include "images/ClientFrame.h"
#include "platform/Text.h"

#include <algorithm>

namespace {

constexpr int kLineX = 10;
constexpr int kLineRight = 350;
constexpr int kLineHeight = 20;
constexpr platform::Rect kBarFrame { 15, 80, 430, 95 };
constexpr int kBarLeft = 20;
constexpr int kBarTop = 83;
constexpr int kBarRight = 420;
constexpr int kBarBottom = 92;
constexpr int kPixelsPerPercent = 4;

} // namespace

CopyProgress::CopyProgress(const KorvaEnvironment& environment, QWidget* owner)
    : platform::Dialog(
        owner, platform::Cp932FromUtf8("コピーダイアログ"), kWidthUnits, kHeightUnits)
    , environment_(environment)
{
    AddButton(platform::IDCANCEL, platform::Cp932FromUtf8("ｷｬﾝｾﾙ"), { 195, 57, 50, 10 });
    hide();
}

CopyProgress::~CopyProgress() = default;

void CopyProgress::ShowForBatch()
{
    cancelled_ = false;
    percent_ = 0;
    lines_ = {};
    paintPending_ = false;
    // On the screen and painted before the batch starts: the copy lets messages through only
    // between chunks, and a chunk of a slow disk takes a while.
    ShowAndPaint();
}

void CopyProgress::HideAfterBatch()
{
    hide();
}

void CopyProgress::ShowProgress(int percent)
{
    percent = std::clamp(percent, 0, 100);
    if (percent == percent_)
        return;
    percent_ = percent;
    MarkChanged();
}

void CopyProgress::ShowProgressLine(int line, std::string_view cp932)
{
    if (line < 1 || line > 3 || lines_[line - 1] == cp932)
        return;
    lines_[line - 1] = cp932;
    MarkChanged();
}

// A copy changes the lines and the bar many times between two passes of the event loop; the
// window is marked for painting once until it has painted.
void CopyProgress::MarkChanged()
{
    if (paintPending_)
        return;
    paintPending_ = true;
    Invalidate();
}

const std::string& CopyProgress::Line(int line) const
{
    static const std::string empty;
    return line >= 1 && line <= 3 ? lines_[line - 1] : empty;
}

void CopyProgress::Draw(platform::Dc& dc) const
{
    const platform::ColorRef background = environment_.Colour(ColourRole::Background);
    PaintClientFrame(dc, ClientRect(), background, environment_.Colour(ColourRole::Border));

    dc.SetBkMode(platform::BackgroundMode::Opaque);
    // Each line has its 20 rows: a menu font whose line is taller is written at the largest size
    // of its face whose ink keeps within 19 of them (a glyph's ink can reach a row below its
    // measure), instead of being cut at their foot.
    const int room = kLineHeight - 1;
    const platform::Font* oldFont
        = dc.SelectFont(&lineFont_.ForLine(environment_.LargeMenuFont(), room));
    const platform::ColorRef oldText = dc.SetTextColor(environment_.Colour(ColourRole::Text));
    const platform::ColorRef oldBackground = dc.SetBkColor(background);
    for (int line = 1; line <= 3; ++line) {
        const platform::Rect clip { kLineX, kLineHeight * line, kLineRight,
            kLineHeight * line + kLineHeight };
        dc.ExtTextOut(kLineX, lineFont_.LineTop(clip.top, clip.top, room),
            platform::TextOpaque | platform::TextClipped, &clip, lines_[line - 1]);
    }
    dc.SetBkColor(oldBackground);
    dc.SetTextColor(oldText);
    dc.SelectFont(oldFont);

    BevelFrame(dc, 0, 2, kBarFrame, "High", "Nothing", "Down", "In");
    const int x = kBarLeft + kPixelsPerPercent * percent_;
    dc.FillRect({ kBarLeft, kBarTop, x, kBarBottom }, platform::Brush(platform::Rgb(0, 0, 255)));
    dc.FillRect(
        { x, kBarTop, kBarRight, kBarBottom }, platform::Brush(platform::Rgb(192, 192, 192)));
}

void CopyProgress::OnPaint(platform::Dc& dc, const platform::Rect&)
{
    paintPending_ = false;
    Draw(dc);
}

void CopyProgress::OnCommand(int id)
{
    if (id == platform::IDCANCEL)
        OnCancel();
}

// The Cancel button, Escape and the close box: the window hides and the batch stops.
void CopyProgress::OnCancel()
{
    cancelled_ = true;
    hide();
}
