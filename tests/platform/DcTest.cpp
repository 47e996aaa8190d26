#include <QPixmap>
#include <QWidget>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Bitmap.h"
#include "platform/Dc.h"
#include "platform/Text.h"
#include "support/PixelSurface.h"

using platform::Bitmap;
using platform::Brush;
using platform::ColorRef;
using platform::Dc;
using platform::Pen;
using platform::Point;
using platform::Rect;
using platform::Rop;

namespace {

constexpr ColorRef kGrey = 0x808080;
constexpr ColorRef kBlack = 0x000000;
constexpr ColorRef kWhite = 0xFFFFFF;
constexpr ColorRef kRed = 0x0000FF;
constexpr ColorRef kGreen = 0x00FF00;
constexpr ColorRef kBlue = 0xFF0000;
constexpr ColorRef kInvalid = 0xFFFFFFFF;

std::string Rows(const std::vector<std::string>& rows)
{
    std::string picture;
    for (const std::string& row : rows)
        picture += row + "\n";
    return picture;
}

int CountPixels(const PixelSurface& surface, int width, int height, ColorRef color)
{
    int count = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            count += surface.dc.GetPixel(x, y) == color;
    return count;
}

} // namespace

TEST(DcLines, EndPointIsNeverPainted)
{
    struct Case {
        const char* name;
        Point from;
        Point to;
        std::vector<std::string> picture; // 8 x 5
    };
    const std::vector<Case> cases = {
        { "right", { 1, 1 }, { 5, 1 },
            { "........", ".BBBB...", "........", "........", "........" } },
        { "left", { 5, 1 }, { 1, 1 },
            { "........", "..BBBB..", "........", "........", "........" } },
        { "down", { 2, 0 }, { 2, 4 },
            { "..B.....", "..B.....", "..B.....", "..B.....", "........" } },
        { "up", { 2, 4 }, { 2, 0 },
            { "........", "..B.....", "..B.....", "..B.....", "..B....." } },
        { "diagonal down right", { 0, 0 }, { 4, 4 },
            { "B.......", ".B......", "..B.....", "...B....", "........" } },
        { "diagonal up left", { 4, 4 }, { 0, 0 },
            { "........", ".B......", "..B.....", "...B....", "....B..." } },
        { "diagonal up right", { 1, 4 }, { 5, 0 },
            { "........", "....B...", "...B....", "..B.....", ".B......" } },
        { "one pixel", { 3, 2 }, { 4, 2 },
            { "........", "........", "...B....", "........", "........" } },
        { "zero length", { 3, 2 }, { 3, 2 },
            { "........", "........", "........", "........", "........" } },
    };
    for (const Case& c : cases) {
        PixelSurface surface(8, 5);
        surface.dc.MoveTo(c.from.x, c.from.y);
        EXPECT_TRUE(surface.dc.LineTo(c.to.x, c.to.y));
        EXPECT_EQ(surface.Picture(), Rows(c.picture)) << c.name;
        EXPECT_EQ(surface.dc.CurrentPosition(), c.to) << c.name;
    }
}

TEST(DcLines, ShallowLineHasOnePixelPerColumnUpToTheEnd)
{
    PixelSurface surface(8, 4);
    surface.dc.MoveTo(0, 0);
    surface.dc.LineTo(6, 2);
    EXPECT_EQ(surface.dc.GetPixel(0, 0), kBlack) << surface.Picture();
    EXPECT_NE(surface.dc.GetPixel(6, 2), kBlack) << surface.Picture();
    for (int x = 0; x < 8; ++x) {
        int inColumn = 0;
        for (int y = 0; y < 4; ++y)
            inColumn += surface.dc.GetPixel(x, y) == kBlack;
        EXPECT_EQ(inColumn, x < 6 ? 1 : 0) << "column " << x << "\n" << surface.Picture();
    }
}

TEST(DcLines, PenColourAndNullPen)
{
    PixelSurface surface(6, 3);
    const Pen red(kRed);
    EXPECT_EQ(surface.dc.SelectPen(&red), &Pen::Black());
    surface.dc.MoveTo(0, 0);
    surface.dc.LineTo(3, 0);
    EXPECT_EQ(surface.dc.SelectPen(&Pen::Null()), &red);
    surface.dc.MoveTo(0, 1);
    surface.dc.LineTo(5, 1);
    EXPECT_EQ(surface.Picture(), Rows({ "RRR...", "......", "......" }));
    EXPECT_EQ(surface.dc.MoveTo(2, 2), (Point { 5, 1 }));
}

TEST(DcShapes, RectanglesAreRightAndBottomExclusive)
{
    struct Case {
        const char* name;
        const Pen* pen;
        const Brush* brush;
        Rect rect;
        std::vector<std::string> picture; // 7 x 5
    };
    const Brush white(kWhite);
    const Pen red(kRed);
    const std::vector<Case> cases = {
        { "outline and fill", &Pen::Black(), &white, { 1, 1, 5, 4 },
            { ".......", ".BBBB..", ".BWWB..", ".BBBB..", "......." } },
        { "red pen, null brush", &red, &Brush::Null(), { 0, 0, 4, 3 },
            { "RRRR...", "R..R...", "RRRR...", ".......", "......." } },
        { "null pen fills one less", &Pen::Null(), &white, { 1, 1, 5, 4 },
            { ".......", ".WWW...", ".WWW...", ".......", "......." } },
        { "given right to left", &Pen::Black(), &white, { 5, 4, 1, 1 },
            { ".......", ".BBBB..", ".BWWB..", ".BBBB..", "......." } },
    };
    for (const Case& c : cases) {
        PixelSurface surface(7, 5);
        surface.dc.SelectPen(c.pen);
        surface.dc.SelectBrush(c.brush);
        EXPECT_TRUE(surface.dc.Rectangle(c.rect.left, c.rect.top, c.rect.right, c.rect.bottom));
        EXPECT_EQ(surface.Picture(), Rows(c.picture)) << c.name;
    }
    PixelSurface empty(7, 5);
    EXPECT_FALSE(empty.dc.Rectangle(3, 1, 3, 4));
    EXPECT_EQ(CountPixels(empty, 7, 5, kGrey), 35);
}

TEST(DcShapes, FillFrameInvertAndPixels)
{
    PixelSurface surface(7, 5);
    surface.dc.FillRect(Rect { 1, 1, 3, 3 }, Brush(kRed));
    surface.dc.FrameRect(Rect { 3, 0, 7, 4 }, Brush(kGreen));
    surface.dc.FillRect(Rect { 0, 4, 2, 4 }, Brush(kBlack)); // empty: nothing
    EXPECT_EQ(surface.dc.SetPixel(0, 4, kBlue), kBlue);
    EXPECT_EQ(surface.Picture(), Rows({ "...GGGG", ".RRG..G", ".RRG..G", "...GGGG", "U......" }));
    surface.dc.InvertRect(Rect { 0, 0, 1, 1 });
    EXPECT_EQ(surface.dc.GetPixel(0, 0), 0x7F7F7Fu);
    EXPECT_EQ(surface.dc.GetPixel(7, 0), kInvalid);
    EXPECT_EQ(surface.dc.GetPixel(-1, 0), kInvalid);
}

TEST(DcText, OpaqueTextFillsItsCellWithTheBackground)
{
    PixelSurface surface(40, 24);
    surface.dc.SetTextColor(kBlack);
    surface.dc.SetBkColor(kRed);
    const platform::Size extent = surface.dc.GetTextExtent("AB");
    EXPECT_EQ(extent.cx, 16);
    EXPECT_EQ(extent.cy, surface.dc.GetTextMetrics().height);
    ASSERT_GE(extent.cy, 16);
    ASSERT_TRUE(surface.dc.TextOut(2, 3, "AB"));
    int black = 0;
    for (int y = 0; y < 24; ++y) {
        for (int x = 0; x < 40; ++x) {
            const ColorRef c = surface.dc.GetPixel(x, y);
            const bool inCell = x >= 2 && x < 2 + extent.cx && y >= 3 && y < 3 + extent.cy;
            if (inCell) {
                EXPECT_TRUE(c == kRed || c == kBlack) << x << "," << y << "\n" << surface.Picture();
                black += c == kBlack;
            } else {
                EXPECT_EQ(c, kGrey) << x << "," << y << "\n" << surface.Picture();
            }
        }
    }
    EXPECT_GT(black, 10) << "the letters themselves are drawn\n" << surface.Picture();
}

TEST(DcText, TransparentTextLeavesTheBackground)
{
    PixelSurface surface(40, 24);
    surface.dc.SetTextColor(kBlue);
    surface.dc.SetBkColor(kRed);
    EXPECT_EQ(surface.dc.SetBkMode(platform::BackgroundMode::Transparent),
        platform::BackgroundMode::Opaque);
    surface.dc.TextOut(0, 0, platform::Cp932FromUtf8("ア"));
    EXPECT_EQ(CountPixels(surface, 40, 24, kRed), 0);
    const int blue = CountPixels(surface, 40, 24, kBlue);
    EXPECT_GT(blue, 10);
    EXPECT_EQ(blue + CountPixels(surface, 40, 24, kGrey), 40 * 24) << "no blended pixels";
}

TEST(DcText, ClippedOpaqueTextStaysInItsRectangle)
{
    PixelSurface surface(40, 24);
    surface.dc.SetTextColor(kBlack);
    surface.dc.SetBkColor(kRed);
    const Rect rect { 1, 1, 12, 20 };
    surface.dc.ExtTextOut(4, 2, platform::TextOpaque | platform::TextClipped, &rect, "WWWW");
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 40; ++x) {
            const ColorRef c = surface.dc.GetPixel(x, y);
            if (rect.Contains(Point { x, y }))
                EXPECT_TRUE(c == kRed || c == kBlack) << x << "," << y;
            else
                EXPECT_EQ(c, kGrey) << x << "," << y << "\n" << surface.Picture();
        }
    EXPECT_GT(CountPixels(surface, 40, 24, kBlack), 5);
}

// The runs of columns that hold ink of `colour` (the glyphs as they stand apart), each as its
// first column and its width.
std::vector<std::pair<int, int>> InkRuns(
    const PixelSurface& surface, int width, int height, ColorRef colour)
{
    std::vector<std::pair<int, int>> runs;
    bool inRun = false;
    for (int x = 0; x < width; ++x) {
        bool ink = false;
        for (int y = 0; y < height && !ink; ++y)
            ink = surface.dc.GetPixel(x, y) == colour;
        if (ink && !inRun)
            runs.push_back({ x, 0 });
        if (ink)
            ++runs.back().second;
        inRun = ink;
    }
    return runs;
}

// A text wider than its room is condensed to end within it and keeps every character: blanks
// and gaps narrow first (the glyphs keep their widths), then the glyphs are scaled. The
// opaque background covers the condensed text only.
TEST(DcText, AFittedTextEndsWithinItsWidthAndKeepsEveryCharacter)
{
    struct Case {
        const char* text;
        int width;
        std::size_t glyphs;
        bool glyphsKeepTheirWidth;
    } cases[] = {
        { "| | | | |", 60, 5, true }, // 72 wide: the blanks give what is needed
        { "| | | |   ", 50, 4, true }, // the blanks at the end go altogether
        { "||||||||||", 50, 10, false }, // 80 wide, no blanks: scaled
        { "|||||| | | ", 30, 8, false },
    };
    for (const Case& c : cases) {
        PixelSurface natural(200, 20);
        natural.dc.SetTextColor(kBlack);
        natural.dc.SetBkMode(platform::BackgroundMode::Transparent);
        natural.dc.TextOut(10, 0, c.text);
        const auto wide = InkRuns(natural, 200, 20, kBlack);
        ASSERT_EQ(wide.size(), c.glyphs) << c.text;
        ASSERT_GT(natural.dc.GetTextExtent(c.text).cx, c.width) << c.text;

        PixelSurface fitted(200, 20);
        fitted.dc.SetTextColor(kBlack);
        fitted.dc.SetBkColor(kRed);
        ASSERT_TRUE(fitted.dc.ExtTextOutFitted(10, 0, 0, nullptr, c.text, c.width));
        const auto runs = InkRuns(fitted, 200, 20, kBlack);
        ASSERT_EQ(runs.size(), c.glyphs) << c.text << "\n" << fitted.Picture();
        EXPECT_LT(runs.back().first + runs.back().second, 10 + c.width + 1) << c.text;
        for (std::size_t i = 0; c.glyphsKeepTheirWidth && i < runs.size(); ++i)
            EXPECT_EQ(runs[i].second, wide[i].second) << c.text << " glyph " << i;
        for (int x = 0; x < 200; ++x) {
            const bool background
                = fitted.dc.GetPixel(x, 10) == kRed || fitted.dc.GetPixel(x, 10) == kBlack;
            EXPECT_EQ(background, x >= 10 && x < 10 + c.width) << c.text << " column " << x;
        }
    }
}

TEST(DcText, AFittedTextThatFitsIsWrittenAsItIs)
{
    for (const char* text : { "ABC", "| | |" }) {
        PixelSurface plain(100, 20);
        PixelSurface fitted(100, 20);
        for (PixelSurface* surface : { &plain, &fitted }) {
            surface->dc.SetTextColor(kBlack);
            surface->dc.SetBkColor(kRed);
        }
        const Rect rect { 2, 0, 90, 20 };
        plain.dc.ExtTextOut(5, 1, platform::TextOpaque | platform::TextClipped, &rect, text);
        fitted.dc.ExtTextOutFitted(
            5, 1, platform::TextOpaque | platform::TextClipped, &rect, text, 40);
        EXPECT_EQ(fitted.Picture(), plain.Picture()) << text;
        // No room at all is no fitting.
        fitted.dc.ExtTextOutFitted(5, 1, 0, nullptr, text, 0);
        EXPECT_EQ(fitted.Picture(), plain.Picture()) << text;
    }
}

TEST(DcClip, DrawingStaysInsideTheClippingRectangle)
{
    PixelSurface surface(6, 4);
    const Rect clip { 1, 1, 4, 3 };
    surface.dc.SelectClipRect(&clip);
    surface.dc.IntersectClipRect(Rect { 2, 0, 6, 6 });
    EXPECT_EQ(surface.dc.GetClipBox(), (Rect { 2, 1, 4, 3 }));
    surface.dc.FillRect(Rect { 0, 0, 6, 4 }, Brush(kRed));
    surface.dc.MoveTo(0, 2);
    surface.dc.LineTo(6, 2);
    EXPECT_EQ(surface.dc.GetPixel(0, 0), kInvalid) << "outside the clip reads as invalid";
    surface.dc.SelectClipRect(nullptr);
    EXPECT_EQ(surface.dc.GetClipBox(), (Rect { 0, 0, 6, 4 }));
    EXPECT_EQ(surface.Picture(), Rows({ "......", "..RR..", "..BB..", "......" }));
    surface.dc.FillRect(Rect { 0, 3, 6, 4 }, Brush(kGreen));
    EXPECT_EQ(surface.Row(3), "GGGGGG");
}

TEST(DcBlit, CopiesAndRasterOperations)
{
    struct Case {
        const char* name;
        Rop rop;
        ColorRef destination;
        ColorRef source;
        ColorRef expected;
    };
    const std::vector<Case> cases = {
        { "copy", Rop::SrcCopy, 0x123456, 0xABCDEF, 0xABCDEF },
        { "and", Rop::SrcAnd, 0x00F0F0, 0x0F0FFF, 0x0000F0 },
        { "or", Rop::SrcPaint, 0x00F0F0, 0x0F0FFF, 0x0FFFFF },
        { "xor", Rop::SrcInvert, 0x00F0F0, 0x0F0FFF, 0x0FFF0F },
        { "not source", Rop::NotSrcCopy, 0x00F0F0, 0x0F0FFF, 0xF0F000 },
        { "black", Rop::Blackness, 0x00F0F0, 0x0F0FFF, 0x000000 },
        { "white", Rop::Whiteness, 0x00F0F0, 0x0F0FFF, 0xFFFFFF },
        { "invert destination", Rop::DstInvert, 0x00F0F0, 0x0F0FFF, 0xFF0F0F },
    };
    for (const Case& c : cases) {
        PixelSurface destination(4, 2, c.destination);
        PixelSurface source(4, 2, c.source);
        EXPECT_TRUE(destination.dc.BitBlt(1, 0, 2, 1, source.dc, 0, 0, c.rop)) << c.name;
        EXPECT_EQ(destination.dc.GetPixel(1, 0), c.expected) << c.name;
        EXPECT_EQ(destination.dc.GetPixel(2, 0), c.expected) << c.name;
        EXPECT_EQ(destination.dc.GetPixel(0, 0), c.destination) << c.name;
        EXPECT_EQ(destination.dc.GetPixel(3, 0), c.destination) << c.name;
        EXPECT_EQ(destination.dc.GetPixel(1, 1), c.destination) << c.name;
        // Reading the pixels back for another copy must see the same colour.
        PixelSurface again(1, 1);
        again.dc.BitBlt(0, 0, 1, 1, destination.dc, 1, 0);
        EXPECT_EQ(again.dc.GetPixel(0, 0), c.expected) << c.name;
    }
}

TEST(DcBlit, SourcePartAndOverlapWithinOneSurface)
{
    PixelSurface surface(8, 2);
    surface.dc.SetPixel(0, 0, kRed);
    surface.dc.SetPixel(1, 0, kGreen);
    surface.dc.SetPixel(2, 0, kBlue);
    surface.dc.SetPixel(3, 0, kWhite);
    surface.dc.BitBlt(1, 0, 4, 1, surface.dc, 0, 0);
    EXPECT_EQ(surface.Row(0), "RRGUW...");
    // A source reaching past the surface copies only what exists.
    PixelSurface target(4, 1);
    target.dc.BitBlt(0, 0, 4, 1, surface.dc, 6, 0);
    EXPECT_EQ(target.Row(0), "....");
    target.dc.BitBlt(0, 0, 4, 1, surface.dc, 3, 0);
    EXPECT_EQ(target.Row(0), "UW..");
}

TEST(DcBlit, StretchesScaleAndMirror)
{
    PixelSurface source(2, 2);
    source.dc.SetPixel(0, 0, kRed);
    source.dc.SetPixel(1, 0, kGreen);
    source.dc.SetPixel(0, 1, kBlue);
    source.dc.SetPixel(1, 1, kWhite);

    PixelSurface larger(5, 4);
    EXPECT_TRUE(larger.dc.StretchBlt(0, 0, 4, 4, source.dc, 0, 0, 2, 2));
    EXPECT_EQ(larger.Picture(), Rows({ "RRGG.", "RRGG.", "UUWW.", "UUWW." }));

    PixelSurface mirrored(3, 2);
    EXPECT_TRUE(mirrored.dc.StretchBlt(2, 0, -2, 1, source.dc, 0, 0, 2, 1));
    EXPECT_EQ(mirrored.Row(0), "GR.");

    PixelSurface smaller(2, 2);
    PixelSurface big(4, 4, kBlue);
    big.dc.FillRect(Rect { 0, 0, 2, 2 }, Brush(kRed));
    EXPECT_TRUE(smaller.dc.StretchBlt(0, 0, 2, 2, big.dc, 0, 0, 4, 4));
    EXPECT_EQ(smaller.Picture(), Rows({ "RU", "UU" }));
}

TEST(DcBlit, MonochromeSourceTakesTextAndBackgroundColours)
{
    const std::uint8_t rows[] = { 0xA0, 0x00, 0x50, 0x00 }; // 4 x 2: W B W B / B W B W
    auto mono = Bitmap::Create(4, 2, 1, 1, rows);
    ASSERT_TRUE(mono);
    EXPECT_TRUE(mono->IsMonochrome());
    Dc monoDc;
    monoDc.SelectBitmap(mono.get());
    PixelSurface surface(4, 2);
    surface.dc.SetTextColor(kRed);
    surface.dc.SetBkColor(kGreen);
    surface.dc.BitBlt(0, 0, 4, 2, monoDc, 0, 0);
    EXPECT_EQ(surface.Picture(), Rows({ "GRGR", "RGRG" }));

    // Colour into monochrome: the source's background colour becomes white, the rest black.
    PixelSurface colour(4, 1, kBlue);
    colour.dc.SetPixel(1, 0, kRed);
    colour.dc.SetBkColor(kRed);
    monoDc.BitBlt(0, 0, 4, 1, colour.dc, 0, 0);
    EXPECT_EQ(monoDc.GetPixel(0, 0), kBlack);
    EXPECT_EQ(monoDc.GetPixel(1, 0), kWhite);
    // Drawing a colour on a monochrome surface gives black or white.
    monoDc.FillRect(Rect { 2, 0, 3, 1 }, Brush(0x00E0E0));
    monoDc.FillRect(Rect { 3, 0, 4, 1 }, Brush(0x400000));
    EXPECT_EQ(monoDc.GetPixel(2, 0), kWhite);
    EXPECT_EQ(monoDc.GetPixel(3, 0), kBlack);
}

TEST(DcLines, WidePenCoversItsWidthAndStopsAtTheEnd)
{
    PixelSurface surface(10, 7);
    const Pen wide(kRed, 3);
    surface.dc.SelectPen(&wide);
    surface.dc.MoveTo(1, 3);
    surface.dc.LineTo(8, 3);
    EXPECT_EQ(surface.Picture(),
        Rows({ "..........", "..........", ".RRRRRRR..", ".RRRRRRR..", ".RRRRRRR..", "..........",
            ".........." }));
}

namespace {

// A widget that paints through a context in its paint event, as the system's windows do.
class PaintedWidget : public QWidget {
public:
    platform::Size surface;
    Rect clipBox;

protected:
    void paintEvent(QPaintEvent*) override
    {
        Dc dc(this);
        surface = dc.SurfaceSize();
        clipBox = dc.GetClipBox();
        dc.FillRect(Rect { 0, 0, width(), height() }, Brush(kGrey));
        dc.SelectPen(&Pen::White());
        dc.MoveTo(0, 0);
        dc.LineTo(4, 0);
        dc.SetBkColor(kRed);
        dc.TextOut(0, 2, "A");
        EXPECT_EQ(dc.GetPixel(0, 0), kInvalid) << "a widget's pixels are not read back";
    }
};

} // namespace

TEST(DcWidget, PaintsInsideThePaintEvent)
{
    PaintedWidget widget;
    widget.resize(20, 24);
    const QImage image = widget.grab().toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(image.width(), 20);
    EXPECT_EQ(widget.surface, (platform::Size { 20, 24 }));
    EXPECT_EQ(widget.clipBox, (Rect { 0, 0, 20, 24 }));
    EXPECT_EQ(image.pixel(0, 0) & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_EQ(image.pixel(3, 0) & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_EQ(image.pixel(4, 0) & 0xFFFFFF, 0x808080u) << "no end point";
    EXPECT_EQ(image.pixel(8, 2) & 0xFFFFFF, 0x808080u) << "the cell of \"A\" is 8 wide";
    int red = 0;
    for (int y = 2; y < 18; ++y)
        for (int x = 0; x < 8; ++x)
            red += (image.pixel(x, y) & 0xFFFFFF) == 0xFF0000u;
    EXPECT_GT(red, 60);
}

TEST(DcWidget, OutsideThePaintEventNothingIsDrawnAndNothingBreaks)
{
    QWidget widget;
    widget.resize(10, 10);
    Dc dc(&widget);
    dc.FillRect(Rect { 0, 0, 10, 10 }, Brush(kRed));
    EXPECT_FALSE(dc.TextOut(0, 0, "A"));
    EXPECT_EQ(dc.SurfaceSize(), (platform::Size { 10, 10 }));
}
