// Painting of the owner-drawn list, checked on the pixels of the real widget. The picture strip
// of these tests is made by code: every strip pixel carries its own coordinates in its colour,
// so a painted pixel tells exactly which strip pixel was copied there.
#include "panes/OwnerDrawList.h"

#include "model/FileEntry.h"
#include "platform/Bitmap.h"
#include "platform/Text.h"
#include "support/ExeFixture.h"
#include "support/TempKorvaHome.h"
#include "support/TestEnvironment.h"

#include <QApplication>
#include <QImage>
#include <gtest/gtest.h>
#include <map>

namespace {

constexpr platform::ColorRef kBackground = platform::Rgb(0x20, 0x40, 0x60);
constexpr int kStripMarker = 0x80; // the blue value of every strip pixel

QRgb Qt(platform::ColorRef colour)
{
    return qRgb(
        platform::RedValue(colour), platform::GreenValue(colour), platform::BlueValue(colour));
}

std::unique_ptr<platform::Bitmap> CodedStrip()
{
    auto strip = platform::Bitmap::Create(900, 60, 1, 32);
    QImage& image = strip->Image();
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 900; ++x)
            image.setPixel(x, y, qRgb(x & 0xFF, (x >> 8) | (y << 2), kStripMarker));
    return strip;
}

struct StripPixel {
    bool fromStrip = false;
    int x = -1;
    int y = -1;
    bool operator==(const StripPixel&) const = default;
};

std::ostream& operator<<(std::ostream& out, const StripPixel& p)
{
    if (!p.fromStrip)
        return out << "(not from the strip)";
    return out << "strip (" << p.x << ", " << p.y << ")";
}

StripPixel Decode(QRgb pixel)
{
    if (qBlue(pixel) != kStripMarker)
        return {};
    return { true, qRed(pixel) | ((qGreen(pixel) & 3) << 8), qGreen(pixel) >> 2 };
}

// Bands given as bitmaps, each the band of its slot.
class HeldBands : public SampleBands {
public:
    // Bands of 150 x 90 coloured by their pixel coordinates in a strip of `count` bands.
    explicit HeldBands(int count)
    {
        for (int band = 0; band < count; ++band) {
            bands_.push_back(platform::Bitmap::Create(150, 90, 1, 32));
            for (int y = 0; y < 90; ++y)
                for (int x = 0; x < 150; ++x)
                    bands_.back()->Image().setPixel(x, y, qRgb(x, band * 90 + y, 0x33));
        }
    }
    int Count() const override { return static_cast<int>(bands_.size()); }
    platform::Bitmap* Band(int band) override { return bands_[band].get(); }

private:
    std::vector<std::unique_ptr<platform::Bitmap>> bands_;
};

StripPixel At(int x, int y)
{
    return { true, x, y };
}

// The colours found in a rectangle of the image, with their pixel counts.
std::map<QRgb, int> Colours(const QImage& image, QRect rect)
{
    std::map<QRgb, int> found;
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x)
            ++found[image.pixel(x, y)];
    return found;
}

int CountStripPixels(const QImage& image, QRect rect)
{
    int count = 0;
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x)
            count += Decode(image.pixel(x, y)).fromStrip ? 1 : 0;
    return count;
}

std::string Line(const std::string& name, std::uint8_t attributes)
{
    EntrySource source;
    source.name = name;
    source.attributes = attributes;
    source.size = (attributes & 0x10) ? 0 : 4096;
    return MakeEntry(source);
}

class ListPaintTest : public testing::Test {
protected:
    ListPaintTest()
    {
        strip = CodedStrip();
        environment.strip = strip.get();
        environment.SetColour(ColourRole::Background, kBackground);
        environment.SetColour(ColourRole::Text, platform::Rgb(0xF0, 0xF0, 0x01));
        environment.SetColour(ColourRole::File, platform::Rgb(0x01, 0xF0, 0x02));
        environment.SetColour(ColourRole::ReadOnly, platform::Rgb(0xF0, 0x01, 0x03));
        environment.SetColour(ColourRole::System, platform::Rgb(0x01, 0x01, 0xF0));
        environment.SetColour(ColourRole::Hidden, platform::Rgb(0xF0, 0x70, 0x05));
        environment.SetColour(ColourRole::Folder, platform::Rgb(0x70, 0xF0, 0xF0));
    }

    OwnerDrawList* MakeList(
        const ListStyle& style, QSize size, ListVariant variant = ListVariant::MultipleSelection)
    {
        auto* list = new OwnerDrawList(environment, style);
        list->Create(&top, 300, variant);
        list->setGeometry(QRect(QPoint(0, 0), size));
        list->SetGeometry(style.cell.cx, style.cell.cy);
        list->show();
        return list;
    }

    QImage Grab(OwnerDrawList* list)
    {
        top.resize(800, 600);
        top.show();
        QCoreApplication::processEvents();
        return list->grab().toImage().convertToFormat(QImage::Format_RGB32);
    }

    TestEnvironment environment;
    std::unique_ptr<platform::Bitmap> strip;
    platform::Window top;
};

TEST_F(ListPaintTest, RowIconSizeFollowsTheItemHeight)
{
    struct Case {
        int itemHeight;
        int size;
        StripPixel origin; // the image icon (type 4) at that size
    };
    const Case cases[] = {
        { 13, 7, At(0, 28) },
        { 14, 10, At(20, 0) },
        { 15, 10, At(20, 0) },
        { 16, 12, At(42, 0) },
        { 18, 12, At(42, 0) }, // the default file font's row
        { 23, 12, At(42, 0) },
        { 24, 20, At(80, 20) },
        { 25, 20, At(80, 20) },
    };
    for (const Case& c : cases) {
        OwnerDrawList* list = MakeList({ .drawing = DrawingStyle::FileRow,
                                           .focus = FocusTracking::SelectionAndCaret,
                                           .cell = { 200, c.itemHeight } },
            { 200, 60 });
        list->Add(Line("PHOTO.BMP", 0x20));
        const QImage image = Grab(list);
        EXPECT_EQ(Decode(image.pixel(1, 3)), c.origin) << "item height " << c.itemHeight;
        const int last = c.size - 1;
        EXPECT_EQ(Decode(image.pixel(1 + last, 3 + last)), At(c.origin.x + last, c.origin.y + last))
            << "item height " << c.itemHeight;
        EXPECT_EQ(CountStripPixels(image, QRect(0, 0, c.itemHeight, c.itemHeight)), c.size * c.size)
            << "item height " << c.itemHeight;
        delete list;
    }
}

TEST_F(ListPaintTest, RowIconByKind)
{
    struct Case {
        const char* name;
        std::uint8_t attributes;
        int type;
    };
    const Case cases[] = {
        { "SUB", 0x10, 6 },
        { "..", 0x10, 6 },
        { "A.BMP", 0x20, 4 },
        { "A.JPG", 0x20, 4 },
        { "A.AVI", 0x20, 5 },
        { "A.MOV", 0x20, 5 },
        { "A.ZIP", 0x20, 2 },
        { "A.COM", 0x20, 1 },
        { "A.EXE", 0x20, 1 },
        { "A.ICO", 0x20, 3 },
        { "README", 0x20, 3 },
        { "A.jpg", 0x20, 3 },
    };
    for (const Case& c : cases) {
        OwnerDrawList* list = MakeList({ .drawing = DrawingStyle::FileRow,
                                           .focus = FocusTracking::SelectionAndCaret,
                                           .cell = { 200, 25 } },
            { 200, 60 });
        list->Add(Line(c.name, c.attributes));
        const QImage image = Grab(list);
        EXPECT_EQ(Decode(image.pixel(1, 3)), At(60 + 20 * (c.type / 3), 20 * (c.type % 3)))
            << c.name;
        delete list;
    }
}

TEST_F(ListPaintTest, RowTextColourByAttributeLetters)
{
    struct Case {
        std::uint8_t attributes;
        ColourRole colour;
        const char* what;
    };
    const Case cases[] = {
        { 0x20, ColourRole::File, "archive" },
        { 0x21, ColourRole::ReadOnly, "read-only archive" },
        { 0x03, ColourRole::Hidden, "read-only hidden" },
        { 0x26, ColourRole::System, "hidden system archive" },
        { 0x10, ColourRole::Folder, "folder" },
        { 0x12, ColourRole::Folder, "hidden folder" },
    };
    for (const Case& c : cases) {
        OwnerDrawList* list = MakeList({ .drawing = DrawingStyle::FileRow,
                                           .focus = FocusTracking::SelectionAndCaret,
                                           .cell = { 300, 25 } },
            { 300, 60 });
        list->Add(Line((c.attributes & 0x10) ? "SUB" : "NOTE.TXT", c.attributes));
        const QImage image = Grab(list);
        std::map<QRgb, int> text = Colours(image, QRect(25, 0, 275, 25));
        text.erase(Qt(kBackground));
        ASSERT_EQ(text.size(), 1u) << c.what;
        EXPECT_EQ(text.begin()->first, Qt(environment.Colour(c.colour))) << c.what;
        delete list;
    }
}

TEST_F(ListPaintTest, RowTextStartsAfterTheIconSquareAndShowsTheColumnsFromTheName)
{
    // 13 columns fit a column of 25 + 13 x 8 + 3: the name and extension, nothing of the size.
    OwnerDrawList* narrow = MakeList({ .drawing = DrawingStyle::FileRow,
                                         .focus = FocusTracking::SelectionAndCaret,
                                         .cell = { 25 + 3 + 13 * 8, 25 } },
        { 300, 60 });
    OwnerDrawList* wide = MakeList({ .drawing = DrawingStyle::FileRow,
                                       .focus = FocusTracking::SelectionAndCaret,
                                       .cell = { 300, 25 } },
        { 300, 60 });
    narrow->Add(Line("NOTE.TXT", 0x20));
    wide->Add(Line("NOTE.TXT", 0x20));
    const QImage a = Grab(narrow);
    const QImage b = Grab(wide);
    EXPECT_EQ(Colours(a, QRect(25, 0, 3, 25)).size(), 1u) << "the 3-pixel lead of the text";
    EXPECT_EQ(Colours(a, QRect(25, 0, 3 + 13 * 8, 25)), Colours(b, QRect(25, 0, 3 + 13 * 8, 25)));
    EXPECT_GT(Colours(b, QRect(28 + 13 * 8, 0, 8 * 9, 25)).size(), 1u) << "the size shows";
}

TEST_F(ListPaintTest, RowFramesMarkTheCaretAndTheSelection)
{
    OwnerDrawList* list = MakeList({ .drawing = DrawingStyle::FileRow,
                                       .frame = FrameStyle::FileRow,
                                       .focus = FocusTracking::SelectionAndCaret,
                                       .cell = { 160, 25 } },
        { 160, 100 });
    for (const char* name : { "A.TXT", "B.TXT", "C.TXT" })
        list->Add(Line(name, 0x20));
    list->SetSel(1);
    list->SetCaretIndex(2);
    const QImage image = Grab(list);
    const QRgb red = qRgb(255, 0, 0);
    const QRgb yellow = qRgb(255, 255, 0);
    const QRgb background = Qt(kBackground);
    struct Case {
        int item;
        QRgb row, icon;
    };
    const Case cases[]
        = { { 0, background, background }, { 1, background, red }, { 2, yellow, background } };
    for (const Case& c : cases) {
        const int top = 25 * c.item;
        // The row outline on the row itself: (0, 0)-(160, 25).
        EXPECT_EQ(image.pixel(100, top), c.row) << "item " << c.item;
        EXPECT_EQ(image.pixel(159, top + 10), c.row) << "item " << c.item;
        EXPECT_EQ(image.pixel(100, top + 24), c.row) << "item " << c.item;
        // The icon square outline (0, 0)-(25, 25) is drawn after the row's.
        EXPECT_EQ(image.pixel(24, top + 10), c.icon) << "item " << c.item;
    }
    EXPECT_TRUE(Decode(image.pixel(1, 3)).fromStrip) << "inside the outlines the icon shows";
}

// The outlines of a file row never touch its text: a row of 18 pixels (a 16-pixel font) framed
// with its caret and selection differs from the unframed row only on its outer edge.
TEST_F(ListPaintTest, RowFramesLeaveTheTextWhole)
{
    OwnerDrawList* framed = MakeList({ .drawing = DrawingStyle::FileRow,
                                         .frame = FrameStyle::FileRow,
                                         .focus = FocusTracking::SelectionAndCaret,
                                         .cell = { 200, 18 } },
        { 200, 18 });
    OwnerDrawList* plain = MakeList({ .drawing = DrawingStyle::FileRow,
                                        .focus = FocusTracking::SelectionAndCaret,
                                        .cell = { 200, 18 } },
        { 200, 18 });
    for (OwnerDrawList* list : { framed, plain }) {
        list->Add(Line("TYPE7", 0x20));
        list->SetSel(0);
    }
    const QImage a = Grab(framed);
    const QImage b = Grab(plain);
    for (int y = 1; y < 17; ++y) {
        for (int x = 1; x < 199; ++x) {
            if (x != 17) { // the icon square's right edge
                ASSERT_EQ(a.pixel(x, y), b.pixel(x, y)) << x << "," << y;
            }
        }
    }
}

TEST_F(ListPaintTest, PictureCellFramesAndSample)
{
    // Three cells of 160 x 120; two bands coloured by their pixel coordinates in the strip.
    OwnerDrawList* list = MakeList({ .drawing = DrawingStyle::FileCell,
                                       .frame = FrameStyle::FileCell,
                                       .focus = FocusTracking::SelectionAndCaret,
                                       .cell = { 160, 120 } },
        { 480, 120 });
    list->Add(Line("CAT.BMP", 0x20));
    list->Add(Line("DOG.BMP", 0x20));
    list->Add(Line("SUB", 0x10));
    list->SetSamples({ "DOG", "CAT" }, std::make_unique<HeldBands>(2), nullptr);
    list->SetSel(0);
    list->SetCaretIndex(1);
    const QImage image = Grab(list);

    // Picture area (2, 2)-(158, 98), sunken; the 150 x 90 sample centred in it at (5, 5).
    EXPECT_EQ(image.pixel(2, 2), qRgb(0, 0, 0));
    EXPECT_EQ(image.pixel(158, 98), qRgb(255, 255, 255));
    EXPECT_EQ(image.pixel(5, 5), qRgb(0, 90, 0x33)) << "CAT is band 1";
    EXPECT_EQ(image.pixel(154, 94), qRgb(149, 179, 0x33));
    EXPECT_EQ(image.pixel(160 + 5, 5), qRgb(0, 0, 0x33)) << "DOG is band 0";
    EXPECT_NE(qBlue(image.pixel(4, 5)), 0x33);

    // Icon square (0, 102)-(20, 120): red ring when selected, raised otherwise.
    EXPECT_EQ(image.pixel(0, 102), qRgb(255, 0, 0));
    EXPECT_EQ(image.pixel(20, 120 - 1), qRgb(255, 0, 0));
    EXPECT_EQ(image.pixel(160, 102), qRgb(255, 255, 255));
    // Name area (22, 102)-(160, 120): yellow rings when it holds the caret.
    EXPECT_EQ(image.pixel(160 + 22, 102), qRgb(255, 255, 0));
    EXPECT_EQ(image.pixel(160 + 23, 103), qRgb(255, 255, 0));
    EXPECT_EQ(image.pixel(22, 102), qRgb(0, 0, 0));

    // The folder shows type picture 6 at the area's top-left, under the area's sunken rings.
    EXPECT_EQ(Decode(image.pixel(320 + 4, 4)), At(482, 2));
    EXPECT_EQ(Decode(image.pixel(320 + 61, 61)), At(539, 59));
}

TEST_F(ListPaintTest, PictureFilesWithoutSampleAndOtherKinds)
{
    OwnerDrawList* list = MakeList({ .drawing = DrawingStyle::FileCell,
                                       .frame = FrameStyle::FileCell,
                                       .focus = FocusTracking::SelectionAndCaret,
                                       .cell = { 100, 100 } },
        { 500, 100 });
    for (const char* name : { "NEW.BMP", "A.ZIP", "A.BAT", "A.TXT", "A.EXE" })
        list->Add(Line(name, 0x20));
    const QImage image = Grab(list);
    // A ".BMP" file without a stored sample: an empty sunken area, the name below.
    std::map<QRgb, int> inside = Colours(image, QRect(4, 4, 92, 72));
    EXPECT_EQ(inside.size(), 1u);
    EXPECT_EQ(inside.begin()->first, Qt(kBackground));
    EXPECT_GT(
        Colours(image, QRect(24, 84, 74, 14)).count(Qt(environment.Colour(ColourRole::File))), 0u);
    EXPECT_EQ(Decode(image.pixel(100 + 4, 4)), At(120 + 60 * 2 + 2, 2)) << "archive";
    EXPECT_EQ(Decode(image.pixel(200 + 4, 4)), At(120 + 60 * 1 + 2, 2)) << "batch file";
    EXPECT_EQ(Decode(image.pixel(300 + 4, 4)), At(120 + 60 * 3 + 2, 2)) << "other file";
    EXPECT_EQ(Decode(image.pixel(400 + 4, 4)), At(120 + 60 * 1 + 2, 2))
        << "a program without an icon";
}

TEST_F(ListPaintTest, ProgramFilesAndProgramItemsShowTheProgramsOwnIcon)
{
    TempKorvaHome home;
    const std::vector<std::uint8_t> exe = MakePe({ { 32, 0xFF0000FF } }).bytes;
    home.AddFile("C:/APPS/VIEW.EXE", FixtureFile().Content(std::string(exe.begin(), exe.end())));
    OwnerDrawList* cells = MakeList({ .drawing = DrawingStyle::FileCell,
                                        .frame = FrameStyle::FileCell,
                                        .focus = FocusTracking::SelectionAndCaret,
                                        .cell = { 100, 100 } },
        { 200, 100 });
    cells->Data().folder = "C:\\APPS";
    cells->Add(Line("VIEW.EXE", 0x20));
    cells->Add(Line("NONE.EXE", 0x20));
    QImage image = Grab(cells);
    // 32 x 32 doubled to 64 x 64 at the picture area's top-left (2, 2).
    EXPECT_EQ(image.pixel(10, 10), qRgb(0, 0, 255));
    EXPECT_EQ(image.pixel(65, 65), qRgb(0, 0, 255));
    EXPECT_NE(image.pixel(67, 67), qRgb(0, 0, 255));
    EXPECT_EQ(Decode(image.pixel(100 + 4, 4)), At(120 + 60 * 1 + 2, 2))
        << "no icon: the program picture";
    delete cells;

    OwnerDrawList* items = MakeList(
        { .drawing = DrawingStyle::ProgramItem, .frame = FrameStyle::Bevel, .cell = { 120, 45 } },
        { 120, 90 }, ListVariant::SingleColumn);
    items->Add("VIEW|C:\\APPS\\VIEW.EXE");
    items->Add("NONE|C:\\NO\\NONE.EXE");
    image = Grab(items);
    EXPECT_EQ(image.pixel(6, 6), qRgb(0, 0, 255));
    EXPECT_EQ(image.pixel(37, 37), qRgb(0, 0, 255));
    // No icon: the strip's 20 x 20 program icon in the middle of the 32 x 32 square.
    EXPECT_EQ(Decode(image.pixel(12, 45 + 12)), At(60, 20));
}

TEST_F(ListPaintTest, SampleLargerThanTheAreaShowsItsMiddle)
{
    // Mode 3 cells of 100 x 100: the picture area is (2, 2)-(98, 78), 96 x 76.
    OwnerDrawList* list = MakeList({ .drawing = DrawingStyle::FileCell,
                                       .frame = FrameStyle::FileCell,
                                       .focus = FocusTracking::SelectionAndCaret,
                                       .cell = { 100, 100 } },
        { 100, 100 });
    list->Add(Line("CAT.BMP", 0x20));
    list->SetSamples({ "CAT" }, std::make_unique<HeldBands>(1), nullptr);
    const QImage image = Grab(list);
    EXPECT_EQ(image.pixel(4, 4), qRgb(29, 9, 0x33));
    EXPECT_EQ(image.pixel(95, 75), qRgb(120, 80, 0x33));
}

TEST_F(ListPaintTest, CommandItemsAndTheBlankOne)
{
    // Command list cells of 110 x 20 with the inset -1, -2: frames on (1, 2)-(109, 18).
    OwnerDrawList* list = MakeList({ .drawing = DrawingStyle::CommandButton,
                                       .frame = FrameStyle::Bevel,
                                       .cell = { 110, 20 },
                                       .inset = { -1, -2 } },
        { 220, 40 }, ListVariant::SingleSelection);
    list->Add("05/ABC");
    list->Add("-");
    list->Add("07/");
    list->SetCurSel(2);
    const QImage image = Grab(list);
    const QRgb white = qRgb(255, 255, 255);
    const QRgb black = qRgb(0, 0, 0);

    // Item 0: raised frame, command picture 5 at the shrunk rectangle's corner (3, 3) under
    // the frame's inner ring, the caption from (23, 6).
    EXPECT_EQ(image.pixel(1, 2), white);
    EXPECT_EQ(image.pixel(109, 18), black);
    EXPECT_EQ(Decode(image.pixel(3, 3)).fromStrip, false);
    EXPECT_EQ(Decode(image.pixel(4, 4)), At(702 + 18 + 1, 18 * 2 + 1));
    EXPECT_GT(
        Colours(image, QRect(23, 6, 24, 10)).count(Qt(environment.Colour(ColourRole::Text))), 0u);

    // Item 1 ("-"): only its raised frame.
    std::map<QRgb, int> blank = Colours(image, QRect(3, 24, 105, 13));
    EXPECT_EQ(blank.size(), 1u);
    EXPECT_EQ(blank.begin()->first, Qt(kBackground));
    EXPECT_EQ(image.pixel(1, 22), white);
    EXPECT_EQ(image.pixel(109, 38), black);

    // Item 2, the current one: pressed frame, picture 7, no caption.
    EXPECT_EQ(image.pixel(111, 2), black);
    EXPECT_EQ(image.pixel(219, 18), white);
    EXPECT_EQ(Decode(image.pixel(114, 4)), At(702 + 18 * 2 + 1, 18 + 1));
}

// The column runs of a colour in rows `top` to `bottom` of an image, from x0 to x1 (the glyphs
// as they stand apart), each as its first column and width.
std::vector<std::pair<int, int>> InkRuns(
    const QImage& image, QRgb ink, int x0, int x1, int top, int bottom)
{
    std::vector<std::pair<int, int>> runs;
    bool inRun = false;
    for (int x = x0; x < x1; ++x) {
        bool found = false;
        for (int y = top; y < bottom && !found; ++y)
            found = image.pixel(x, y) == ink;
        if (found && !inRun)
            runs.push_back({ x, 0 });
        if (found)
            ++runs.back().second;
        inRun = found;
    }
    return runs;
}

// The captions of the command panel, in the large menu font, are wider than the 84 pixels right
// of the command picture; each is drawn whole, condensed, never cut at the button's edge (the
// condensing itself is the device context's, tested there).
TEST_F(ListPaintTest, CommandCaptionsWiderThanTheirButtonAreCondensedNotCut)
{
    const int h = environment.MenuRowHeight();
    OwnerDrawList* list = MakeList({ .drawing = DrawingStyle::CommandButton,
                                       .frame = FrameStyle::Bevel,
                                       .cell = { 110, h },
                                       .inset = { -1, -2 } },
        { 110, 3 * h }, ListVariant::SingleSelection);
    list->SetFont(FontRole::LargeMenu);
    const std::vector<std::string> captions
        = { "画 像 表 示 １", " 全サンプル作成 ", "テキスト表示１" };
    for (const std::string& caption : captions)
        list->Add("00/" + platform::Cp932FromUtf8(caption));
    list->SetCurSel(-1);
    const QImage image = Grab(list);
    const QRgb text = Qt(environment.Colour(ColourRole::Text));
    for (int i = 0; i < 3; ++i) {
        const std::string caption = platform::Cp932FromUtf8(captions[static_cast<std::size_t>(i)]);
        QImage wide(400, h, QImage::Format_RGB32);
        wide.fill(Qt(kBackground));
        platform::Dc dc(&wide);
        dc.SelectFont(&environment.LargeMenuFont());
        dc.SetTextColor(environment.Colour(ColourRole::Text));
        dc.SetBkMode(platform::BackgroundMode::Transparent);
        ASSERT_GT(dc.GetTextExtent(caption).cx, 84) << captions[static_cast<std::size_t>(i)];
        dc.TextOut(0, 3, caption);
        dc.EndPainting();
        const auto natural = InkRuns(wide, text, 0, 400, 0, h);
        // The caption's room: the button shrunk by 3, right of the 20 pixels of the picture.
        const int top = i * h + 3;
        const auto drawn = InkRuns(image, text, 23, 110, top, top + h - 6);
        ASSERT_FALSE(drawn.empty());
        // A cut caption runs into the last column of its room (106), or loses its last
        // characters beyond it.
        EXPECT_LE(drawn.back().first + drawn.back().second, 106)
            << captions[static_cast<std::size_t>(i)] << " reaches the edge of its button";
        // Narrowed blanks alone keep every glyph whole; without blanks the glyphs are scaled
        // and may touch.
        if (caption.find(' ') != std::string::npos && caption.front() != ' ') {
            ASSERT_EQ(drawn.size(), natural.size()) << captions[static_cast<std::size_t>(i)];
            for (std::size_t g = 0; g < drawn.size(); ++g)
                EXPECT_EQ(drawn[g].second, natural[g].second) << "glyph " << g;
        }
    }
}

TEST_F(ListPaintTest, DriveButtonsShowPicturesFromFiftyPixels)
{
    struct Case {
        int width;
        const char* item;
        int row; // -1: no picture
    };
    const Case cases[] = { { 50, "3/C:", 0 }, { 50, "2/A:", 1 }, { 50, "4/E:", 2 },
        { 49, "3/C:", -1 }, { 45, "4/E:", -1 } };
    for (const Case& c : cases) {
        OwnerDrawList* list = MakeList({ .drawing = DrawingStyle::DriveButton,
                                           .frame = FrameStyle::Bevel,
                                           .cell = { c.width, 35 } },
            { c.width, 35 }, ListVariant::SingleSelection);
        list->Add(c.item);
        const QImage image = Grab(list);
        if (c.row < 0) {
            EXPECT_EQ(CountStripPixels(image, QRect(0, 0, c.width, 35)), 0) << c.width;
        } else {
            EXPECT_EQ(Decode(image.pixel(18, 7)), At(600, 20 * c.row)) << c.item;
            EXPECT_EQ(Decode(image.pixel(18 + 25, 7 + 11)), At(625, 20 * c.row + 11)) << c.item;
        }
        EXPECT_GT(
            Colours(image, QRect(7, 5, 16, 16)).count(Qt(environment.Colour(ColourRole::Text))), 0u)
            << c.item << " shows its letter";
        delete list;
    }
}

// Whether the text of a drive button left the pixel: it is neither the background, nor the
// picture strip's, nor the frame's black or white.
bool IsLetterInk(QRgb pixel, QRgb background)
{
    return pixel != background && !Decode(pixel).fromStrip && pixel != qRgb(0, 0, 0)
        && pixel != qRgb(255, 255, 255);
}

// The box of the letters' pixels in `area`.
QRect LetterInk(const QImage& image, QRect area, QRgb background)
{
    QRect box;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (IsLetterInk(image.pixel(x, y), background))
                box |= QRect(x, y, 1, 1);
    return box;
}

// The runs of ink in the last column of the ink's box `ink`, as `isInk` tells ink.
int ColumnRuns(const QImage& image, const QRect& ink, bool (*isInk)(QRgb, QRgb), QRgb background)
{
    int runs = 0;
    bool inRun = false;
    for (int y = ink.top(); y <= ink.bottom(); ++y) {
        const bool inked = isInk(image.pixel(ink.right(), y), background);
        runs += inked && !inRun;
        inRun = inked;
    }
    return runs;
}

// The drive letters show whole at every size of the file font that the font dialog offers (6
// to 72 points, 8 to 96 pixels, and a wide and a bold face), in buttons of the large menu font's
// rows: inside the button's frame, clear of its picture's art, never in the next button; where
// they fit at (7, 5), there.
TEST_F(ListPaintTest, DriveLettersShowWholeInsideTheirButtonsAtEveryFontSize)
{
    struct Case {
        int menuHeight;
        int fileHeight;
        int width = 0;
        int weight = 400;
    };
    const Case cases[]
        = { { -13, -8 }, { -13, -12 }, { -13, -16 }, { -13, -20 }, { -13, -22 }, { -13, -24 },
              { -13, -30 }, { -13, -36 }, { -13, -48 }, { -13, -72 }, { -13, -96 }, { -13, 40 },
              { -13, -16, 24 }, { -13, -30, 0, 700 }, { -26, -30 }, { -26, -96 }, { -9, -16 } };
    const std::vector<std::string> items = { "3/C:", "2/A:", "4/W:" };
    const QRgb background = Qt(kBackground);
    for (const Case& c : cases) {
        platform::LogFont menu = environment.FontRecord(FontRole::LargeMenu);
        menu.height = static_cast<std::int16_t>(c.menuHeight);
        environment.SetFont(FontRole::LargeMenu, menu);
        platform::LogFont file = environment.FontRecord(FontRole::File);
        file.height = static_cast<std::int16_t>(c.fileHeight);
        file.width = static_cast<std::int16_t>(c.width);
        file.weight = static_cast<std::int16_t>(c.weight);
        environment.SetFont(FontRole::File, file);
        const int h = environment.MenuRowHeight() + 4;
        const std::string what = "menu font " + std::to_string(c.menuHeight) + ", file font "
            + std::to_string(c.fileHeight) + " wide " + std::to_string(c.width) + " weight "
            + std::to_string(c.weight);

        OwnerDrawList* list = MakeList(
            { .drawing = DrawingStyle::DriveButton, .frame = FrameStyle::Bevel, .cell = { 50, h } },
            { 50, 3 * h + 20 }, ListVariant::SingleSelection);
        for (const std::string& item : items)
            list->Add(item);
        const QImage image = Grab(list);
        for (int i = 0; i < 3; ++i) {
            const int top = i * h;
            // Inside the two rings of the frame (3 pixels in from the cell) and left of the
            // drive pictures' art, which begins 7 columns into them (at 25).
            const QRect inside(5, top + 5, 20, h - 10);
            const QRect ink = LetterInk(image, QRect(0, top, 50, h), background);
            ASSERT_FALSE(ink.isEmpty()) << what << ": " << items[i] << " shows no letter";
            EXPECT_TRUE(inside.contains(ink))
                << what << ": " << items[i] << " has ink at (" << ink.left() << ", "
                << ink.top() - top << ") to (" << ink.right() << ", " << ink.bottom() - top
                << ") outside its room";
            // The colon shows both its dots: its last column holds two runs of ink.
            EXPECT_GE(ColumnRuns(image, ink, IsLetterInk, background), 2)
                << what << ": " << items[i] << " lost a dot of its colon";
        }
        EXPECT_TRUE(LetterInk(image, QRect(0, 3 * h, 50, 20), background).isEmpty())
            << what << ": letters run below the last button";

        if (c.menuHeight == -13 && c.fileHeight == -16 && c.width == 0) {
            // Where they fit, the letters stand at (7, 5).
            QImage alone(50, h, QImage::Format_RGB32);
            alone.fill(background);
            platform::Dc dc(&alone);
            dc.SelectFont(&environment.FileFont());
            dc.SetTextColor(environment.Colour(ColourRole::Text));
            dc.SetBkMode(platform::BackgroundMode::Transparent);
            dc.TextOut(7, 5, "C:");
            dc.EndPainting();
            EXPECT_EQ(LetterInk(image, QRect(0, 0, 50, h), background),
                LetterInk(alone, QRect(0, 0, 50, h), background));
        }
        delete list;
    }
}

// Whether a pixel of a cell is its text's: neither a letter's background nor the strip's nor a
// frame's (black, white, the red and yellow rings of the file cells).
bool IsTextInk(QRgb pixel, QRgb background)
{
    return IsLetterInk(pixel, background) && pixel != qRgb(255, 0, 0) && pixel != qRgb(255, 255, 0);
}

// The lowest row of text ink in column x of `box`, or -1.
int LowestInk(const QImage& image, const QRect& box, int x, QRgb background)
{
    for (int y = box.bottom(); y >= box.top(); --y)
        if (IsTextInk(image.pixel(x, y), background))
            return y;
    return -1;
}

// The line of text of every kind of cell whose size the font does not set shows whole inside the
// cell's frame at every size of its font: the titles of the extension menu and of the program
// groups (cells of 45 pixels), the choice popups and the page and group buttons, the command
// captions (rows of the menu font's height plus 10), and the name line of the picture cells (18
// pixels at the foot of the mode 0 and mode 3 cells). Each text begins with "_" (the lowest ink of
// any line) and ends with ":", so that a line cut at the foot of its room loses the underscore
// below the colon's dots, and one cut at its right end loses the colon or runs into the frame.
TEST_F(ListPaintTest, TheTextOfEveryKindOfCellShowsWholeInsideItsFrameAtEveryFontSize)
{
    struct Case {
        const char* what;
        ListStyle style;
        FontRole font;
        std::string item; // UTF-8
        QMargins room; // the inside of the text's frame and clipping: the cell less these
        int height = 0; // of the cell; 0: the menu row height
    };
    const ListStyle program { .drawing = DrawingStyle::ProgramItem, .frame = FrameStyle::Bevel };
    const ListStyle text { .drawing = DrawingStyle::TextButton, .frame = FrameStyle::Bevel };
    const ListStyle command {
        .drawing = DrawingStyle::CommandButton, .frame = FrameStyle::Bevel, .inset = { -1, -2 }
    };
    ListStyle page = text;
    page.inset = { -1, -2 };
    const ListStyle cell { .drawing = DrawingStyle::FileCell, .frame = FrameStyle::FileCell };
    auto sized = [](ListStyle style, int width) {
        style.cell.cx = width;
        return style;
    };
    const Case cases[] = {
        { "extension menu entry", sized(program, 150), FontRole::LargeMenu,
            "_VIEWER##TWO:|C:\\BIN\\NONE.EXE", { 40, 5, 4, 4 }, 45 },
        { "program group entry", sized(program, 120), FontRole::LargeMenu, "_EDIT:|C:\\E.EXE",
            { 40, 5, 4, 4 }, 45 },
        { "choice popup item", sized(text, 150), FontRole::LargeMenu,
            "_システムファイル:", { 5, 5, 4, 4 } },
        { "page button", sized(page, 60), FontRole::LargeMenu, "_表示方式:", { 3, 4, 3, 3 } },
        { "group button", sized(text, 60), FontRole::LargeMenu, "_PG追加:", { 5, 5, 4, 4 } },
        { "command button", sized(command, 110), FontRole::LargeMenu,
            "08/_全サンプル作成:", { 23, 4, 3, 3 } },
        { "name of a mode 3 cell", sized(cell, 100), FontRole::File, Line("_CATALOG.JP:", 0x20),
            { 24, 100 - 16, 1, 1 }, 100 },
        { "name of a mode 0 cell", sized(cell, 160), FontRole::File, Line("_CAT.JP:", 0x20),
            { 24, 120 - 16, 1, 1 }, 120 },
    };
    const int heights[] = { -9, -13, -16, -20, -26, -30, -36, -40, -48, -60, -72, 24 };
    const QRgb background = Qt(kBackground);
    for (const int height : heights) {
        for (const FontRole role : { FontRole::File, FontRole::LargeMenu }) {
            platform::LogFont record = environment.FontRecord(role);
            record.height = static_cast<std::int16_t>(height);
            environment.SetFont(role, record);
        }
        for (const Case& c : cases) {
            const std::string what = std::string(c.what) + ", font " + std::to_string(height);
            ListStyle style = c.style;
            style.cell.cy = c.height > 0 ? c.height : environment.MenuRowHeight();
            OwnerDrawList* list
                = MakeList(style, { style.cell.cx, style.cell.cy }, ListVariant::SingleSelection);
            list->SetFont(c.font);
            list->Add(platform::Cp932FromUtf8(c.item));
            list->SetCurSel(-1);
            const QImage image = Grab(list);
            const QRect whole(0, 0, style.cell.cx, style.cell.cy);
            const QRect room = whole.marginsRemoved(c.room);

            QRect ink;
            for (int y = 0; y < whole.height(); ++y)
                for (int x = 0; x < whole.width(); ++x)
                    if (IsTextInk(image.pixel(x, y), background))
                        ink |= QRect(x, y, 1, 1);
            ASSERT_FALSE(ink.isEmpty()) << what << " shows no text";
            EXPECT_TRUE(room.contains(ink))
                << what << ": ink at (" << ink.left() << ", " << ink.top() << ") to ("
                << ink.right() << ", " << ink.bottom() << ") outside the room (" << room.left()
                << ", " << room.top() << ") to (" << room.right() << ", " << room.bottom() << ")";
            EXPECT_LT(ink.right(), room.right()) << what << " runs to the frame";
            // The colon's two dots end the line.
            EXPECT_GE(ColumnRuns(image, ink, IsTextInk, background), 2)
                << what << " lost its colon";
            // The underscore lies below them.
            EXPECT_GT(LowestInk(image, ink, ink.left(), background),
                LowestInk(image, ink, ink.right(), background))
                << what << " lost its underscore";
            delete list;
        }
    }
}

TEST_F(ListPaintTest, NavigationArrows)
{
    OwnerDrawList* list = MakeList({ .drawing = DrawingStyle::NavigationButton,
                                       .frame = FrameStyle::Bevel,
                                       .cell = { 60, 20 } },
        { 540, 20 }, ListVariant::SingleSelection);
    for (char digit = '0'; digit <= '8'; ++digit)
        list->Add(std::string(1, digit));
    const QImage image = Grab(list);
    const int arrowOfDigit[9] = { 8, 7, 6, 4, 0, 1, 2, 3, 5 };
    for (int d = 0; d < 9; ++d) {
        const int i = arrowOfDigit[d];
        EXPECT_EQ(Decode(image.pixel(60 * d + 15, 7)), At(640 + 20 * (i / 4), 10 * (i % 4)))
            << "digit " << d;
    }
}

TEST_F(ListPaintTest, EmptyListPaintsOnlyItsBackground)
{
    OwnerDrawList* list = MakeList(
        { .drawing = DrawingStyle::CommandButton, .frame = FrameStyle::Bevel, .cell = { 110, 20 } },
        { 220, 40 }, ListVariant::SingleSelection);
    const QImage image = Grab(list);
    const std::map<QRgb, int> colours = Colours(image, image.rect());
    EXPECT_EQ(colours.size(), 1u);
    EXPECT_EQ(colours.begin()->first, Qt(kBackground));
}

TEST_F(ListPaintTest, PaintItemRecordsTheRequestAndItsState)
{
    OwnerDrawList* list = MakeList(
        { .drawing = DrawingStyle::TextButton, .frame = FrameStyle::Bevel, .cell = { 60, 20 } },
        { 120, 20 }, ListVariant::SingleSelection);
    list->Add("A");
    list->Add("B");
    list->SetCurSel(1);
    Grab(list);
    EXPECT_EQ(list->LastPaintRequest().item, 1);
    EXPECT_EQ(list->PaintStateValue(), 0) << "the current item of a single-choice list";

    QImage canvas(120, 20, QImage::Format_RGB32);
    canvas.fill(Qt(kBackground));
    platform::Dc dc(&canvas);
    DrawRequest request;
    request.dc = &dc;
    request.item = 0;
    request.action = DrawAction::SelectChange;
    request.rect = { 0, 0, 60, 20 };
    list->PaintItem(request);
    dc.EndPainting();
    EXPECT_EQ(list->PaintStateValue(), 3);
    // A change paints the frame only: no text was written.
    EXPECT_EQ(
        Colours(canvas, QRect(6, 6, 48, 8)).count(Qt(environment.Colour(ColourRole::Text))), 0u);
    EXPECT_EQ(canvas.pixel(3, 3), qRgb(255, 255, 255));
}

} // namespace
