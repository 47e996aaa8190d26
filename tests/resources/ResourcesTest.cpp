// The artwork as the painting code sees it: the picture strip and the toolbar bitmap as 4-bit
// BMP files with the 16-colour palette, a picture in every place the lists blit from, and drag
// cursors whose hot spot lies on the cursor. The generator that draws them is run here too, on
// small art files, to pin down its pixel order and its refusals.
#include "resources/Resources.h"
#include "images/CDib.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

namespace {

// The standard 16-colour VGA palette as 0xRRGGBB, in the order of the old platform's 4-bit
// bitmaps.
const std::uint32_t kVgaPalette[16] = {
    0x000000,
    0x800000,
    0x008000,
    0x808000,
    0x000080,
    0x800080,
    0x008080,
    0xC0C0C0,
    0x808080,
    0xFF0000,
    0x00FF00,
    0xFFFF00,
    0x0000FF,
    0xFF00FF,
    0x00FFFF,
    0xFFFFFF,
};
const int kBackground = 7; // light grey, the panes' default background

unsigned Le16(const std::vector<std::uint8_t>& b, size_t at)
{
    return b[at] | (b[at + 1] << 8);
}
std::uint32_t Le32(const std::vector<std::uint8_t>& b, size_t at)
{
    return Le16(b, at) | (static_cast<std::uint32_t>(Le16(b, at + 2)) << 16);
}

// A 4-bit bottom-up BMP read by hand, so that the test does not share the generator's view of
// the format.
struct Bmp4 {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> bytes;

    int Index(int x, int y) const
    {
        size_t stride = ((static_cast<size_t>(width) * 4 + 31) / 32) * 4;
        size_t row = Le32(bytes, 10) + stride * static_cast<size_t>(height - 1 - y);
        std::uint8_t pair = bytes[row + x / 2];
        return (x % 2 == 0) ? pair >> 4 : pair & 0x0F;
    }
};

// Checks the headers of a 4-bit bitmap with the VGA palette and returns it.
Bmp4 ReadBmp4(int id)
{
    Bmp4 bmp;
    bmp.bytes = LoadBitmapResource(id);
    const std::vector<std::uint8_t>& b = bmp.bytes;
    EXPECT_GE(b.size(), 14u + 40u + 64u) << "bitmap " << id;
    if (b.size() < 14 + 40 + 64)
        return bmp;
    EXPECT_EQ(b[0], 'B');
    EXPECT_EQ(b[1], 'M');
    EXPECT_EQ(Le32(b, 2), b.size()) << "file size field";
    EXPECT_EQ(Le32(b, 10), 14u + 40u + 64u) << "offset of the pixel rows";
    EXPECT_EQ(Le32(b, 14), 40u) << "information header size";
    bmp.width = static_cast<int>(Le32(b, 18));
    bmp.height = static_cast<int>(Le32(b, 22));
    EXPECT_EQ(Le16(b, 26), 1u) << "planes";
    EXPECT_EQ(Le16(b, 28), 4u) << "bits per pixel";
    EXPECT_EQ(Le32(b, 30), 0u) << "compression";
    size_t stride = ((static_cast<size_t>(bmp.width) * 4 + 31) / 32) * 4;
    EXPECT_EQ(b.size(), 14u + 40u + 64u + stride * bmp.height) << "rows present in full";
    for (int i = 0; i < 16; ++i) {
        std::uint32_t rgb = (b[54 + 4 * i + 2] << 16) | (b[54 + 4 * i + 1] << 8) | b[54 + 4 * i];
        EXPECT_EQ(rgb, kVgaPalette[i]) << "palette entry " << i;
    }
    return bmp;
}

struct Region {
    std::string name;
    int x, y, w, h;
};

// Every place the painting code blits a picture from, with the size it blits.
std::vector<Region> StripRegions()
{
    std::vector<Region> regions;
    for (int k = 1; k <= 6; ++k) {
        std::string type = std::to_string(k);
        regions.push_back({ "icon 7 type " + type, 0, 7 * k, 7, 7 });
        regions.push_back({ "icon 10 type " + type, 10 + 10 * (k / 4), 10 * (k % 4), 10, 10 });
        regions.push_back({ "icon 12 type " + type, 30 + 12 * (k / 4), 12 * (k % 4), 12, 12 });
        regions.push_back({ "icon 20 type " + type, 60 + 20 * (k / 3), 20 * (k % 3), 20, 20 });
        regions.push_back({ "type picture " + type, 120 + 60 * k, 0, 60, 60 });
    }
    for (int r = 0; r < 3; ++r)
        regions.push_back({ "drive " + std::to_string(r), 600, 20 * r, 26, 12 });
    for (int i = 0; i < 9; ++i)
        regions.push_back(
            { "arrow " + std::to_string(i), 640 + 20 * (i / 4), 10 * (i % 4), 13, 10 });
    for (int n = 0; n < 26; ++n)
        regions.push_back(
            { "command " + std::to_string(n), 702 + 18 * (n / 3), 18 * (n % 3), 18, 18 });
    regions.push_back({ "delete button", 550, 10, 40, 40 });
    regions.push_back({ "tree folder", 866, 0, 20, 17 });
    regions.push_back({ "tree folder with subfolders", 866, 20, 20, 17 });
    regions.push_back({ "tree current folder", 866, 40, 26, 17 });
    return regions;
}

std::vector<int> Pixels(const Bmp4& bmp, const Region& r)
{
    std::vector<int> pixels;
    for (int y = r.y; y < r.y + r.h; ++y) {
        for (int x = r.x; x < r.x + r.w; ++x)
            pixels.push_back(bmp.Index(x, y));
    }
    return pixels;
}

double DrawnShare(const std::vector<int>& pixels)
{
    size_t drawn = 0;
    for (int p : pixels)
        drawn += (p != kBackground);
    return static_cast<double>(drawn) / static_cast<double>(pixels.size());
}

} // namespace

TEST(PictureStrip, IsA900By60BitmapOf16Colours)
{
    Bmp4 strip = ReadBmp4(kPictureStrip);
    EXPECT_EQ(strip.width, 900);
    EXPECT_EQ(strip.height, 60);

    // Ordinary image readers take it as it is.
    QImage image;
    ASSERT_TRUE(
        image.loadFromData(strip.bytes.data(), static_cast<int>(strip.bytes.size()), "BMP"));
    EXPECT_EQ(image.size(), QSize(900, 60));
    for (const Region& r : StripRegions()) {
        int x = r.x + r.w / 2;
        int y = r.y + r.h / 2;
        EXPECT_EQ(image.pixel(x, y) & 0xFFFFFF, kVgaPalette[strip.Index(x, y)]) << r.name;
    }
}

TEST(PictureStrip, EveryRegionHoldsAPictureOfItsOwn)
{
    Bmp4 strip = ReadBmp4(kPictureStrip);
    ASSERT_EQ(strip.width, 900);
    ASSERT_EQ(strip.height, 60);
    std::set<std::vector<int>> seen;
    for (const Region& r : StripRegions()) {
        std::vector<int> pixels = Pixels(strip, r);
        EXPECT_GE(DrawnShare(pixels), 0.15) << r.name << " is (nearly) empty";
        EXPECT_TRUE(seen.insert(pixels).second) << r.name << " repeats another picture";
    }
}

TEST(PictureStrip, NothingIsDrawnOutsideTheRegions)
{
    // A picture placed a few pixels off would be cut by the blits and leave a stray edge beside
    // its neighbour.
    Bmp4 strip = ReadBmp4(kPictureStrip);
    ASSERT_EQ(strip.width, 900);
    ASSERT_EQ(strip.height, 60);
    std::vector<Region> regions = StripRegions();
    int stray = 0;
    for (int y = 0; y < 60; ++y) {
        for (int x = 0; x < 900; ++x) {
            if (strip.Index(x, y) == kBackground)
                continue;
            bool inside = false;
            for (const Region& r : regions)
                inside = inside || (x >= r.x && x < r.x + r.w && y >= r.y && y < r.y + r.h);
            if (!inside && ++stray <= 5)
                ADD_FAILURE() << "drawn pixel outside every region at " << x << "," << y;
        }
    }
    EXPECT_EQ(stray, 0);
}

TEST(PictureStrip, UnusedPlacesStayBackground)
{
    // Type index 0 has no pictures; a picture drawn there would mean the indexes are off by one.
    Bmp4 strip = ReadBmp4(kPictureStrip);
    ASSERT_EQ(strip.width, 900);
    const Region unused[] = {
        { "icon 7 type 0", 0, 0, 7, 7 },
        { "icon 10 type 0", 10, 0, 10, 10 },
        { "icon 12 type 0", 30, 0, 12, 12 },
        { "icon 20 type 0", 60, 0, 20, 20 },
        { "type picture 0", 120, 0, 60, 60 },
    };
    for (const Region& r : unused)
        EXPECT_EQ(DrawnShare(Pixels(strip, r)), 0.0) << r.name;
}

TEST(PictureStrip, LoadsAsACDib)
{
    // The system's own bitmap reader checks every header field against the file's length.
    for (int id : { kPictureStrip, kToolbarBitmap }) {
        std::vector<std::uint8_t> bytes = LoadBitmapResource(id);
        ASSERT_FALSE(bytes.empty()) << id;
        std::FILE* file = fmemopen(bytes.data(), bytes.size(), "rb");
        ASSERT_NE(file, nullptr);
        CDib dib;
        EXPECT_TRUE(dib.LoadFromFile(file)) << id;
        std::fclose(file);
        EXPECT_EQ(dib.BitCount(), 4) << id;
        EXPECT_EQ(dib.Length(), bytes.size()) << id;
        ASSERT_NE(dib.Palette(), nullptr) << id;
        EXPECT_EQ(dib.Palette()->palNumEntries, 16) << id;
    }
}

TEST(ToolbarBitmap, HoldsOneDistinctImagePerButton)
{
    Bmp4 toolbar = ReadBmp4(kToolbarBitmap);
    const int buttons = 10; // redisplay, menu form, screen mode, two OS, three options, two more
    ASSERT_EQ(static_cast<int>(kToolbarCommands.size()), buttons);
    EXPECT_EQ(toolbar.width, kToolbarImageWidth * buttons);
    EXPECT_EQ(toolbar.height, kToolbarImageHeight);
    EXPECT_EQ(kToolbarImageWidth, 24);
    EXPECT_EQ(kToolbarImageHeight, 12);
    ASSERT_EQ(toolbar.width, 240);
    std::set<std::vector<int>> seen;
    for (int i = 0; i < buttons; ++i) {
        Region r { "button " + std::to_string(i), 24 * i, 0, 24, 12 };
        std::vector<int> pixels = Pixels(toolbar, r);
        EXPECT_GE(DrawnShare(pixels), 0.15) << r.name << " is (nearly) empty";
        EXPECT_TRUE(seen.insert(pixels).second) << r.name << " repeats another image";
    }
}

TEST(BitmapResource, UnknownIdGivesNothing)
{
    for (int id : { 0, 1, 3, 106, 111, 113, -1 })
        EXPECT_TRUE(LoadBitmapResource(id).empty()) << id;
}

TEST(CursorResources, LoadWithTheirHotSpotOnTheCursor)
{
    std::set<std::vector<std::uint32_t>> seen;
    for (int id : { kCursorDropSeveral, kCursorNoDrop, kCursorDropOne }) {
        CursorResource cursor = LoadCursorResource(id);
        ASSERT_EQ(cursor.width, 32) << id;
        ASSERT_EQ(cursor.height, 32) << id;
        ASSERT_EQ(cursor.pixels.size(), 32u * 32u) << id;
        ASSERT_GE(cursor.hotX, 0);
        ASSERT_LT(cursor.hotX, 32);
        ASSERT_GE(cursor.hotY, 0);
        ASSERT_LT(cursor.hotY, 32);
        EXPECT_EQ(cursor.pixels[cursor.hotY * 32 + cursor.hotX] >> 24, 0xFFu)
            << "cursor " << id << ": the hot spot lies on a transparent pixel";
        int black = 0;
        int white = 0;
        for (std::uint32_t p : cursor.pixels) {
            if (p == 0xFF000000u)
                ++black;
            else if (p == 0xFFFFFFFFu)
                ++white;
            else
                EXPECT_EQ(p >> 24, 0u) << "cursor " << id << ": only black, white, transparent";
        }
        EXPECT_GT(black, 40) << id;
        EXPECT_GT(white, 20) << id;
        EXPECT_TRUE(seen.insert(cursor.pixels).second) << "cursor " << id << " repeats another";
    }
    EXPECT_EQ(LoadCursorResource(109).width, 0);
    EXPECT_EQ(LoadCursorResource(kPictureStrip).width, 0);
}

// The generator, run on small art files in a temporary folder.
class ArtGenerator : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        program_ = QCoreApplication::applicationDirPath() + "/../tools/korva-artgen";
        ASSERT_TRUE(QFile::exists(program_)) << program_.toStdString();
        QDir(dir_.path()).mkdir("out");
        Write("bitmap2.txt", "canvas 2 1\npicture a 0 0 2 1\nkw\n");
        Write("cursors.txt", "cursor 106 0 0\n" + CursorRows('k'));
    }

    void Write(const std::string& name, const std::string& text)
    {
        QFile file(dir_.filePath(QString::fromStdString(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text.data(), static_cast<qint64>(text.size()));
    }

    static std::string CursorRows(char first)
    {
        std::string rows;
        for (int y = 0; y < 32; ++y)
            rows += std::string(1, y == 0 ? first : '.') + std::string(31, y == 0 ? 'w' : '.')
                + "\n";
        return rows;
    }

    // Runs the generator; returns its exit status and keeps its error text.
    int Run()
    {
        QProcess process;
        process.start(program_, { dir_.path(), dir_.filePath("out") });
        EXPECT_TRUE(process.waitForFinished(20000));
        errors_ = process.readAllStandardError().toStdString();
        return process.exitCode();
    }

    QString Out(const char* name) const { return dir_.filePath(QString("out/") + name); }

    QTemporaryDir dir_;
    QString program_;
    std::string errors_;
};

TEST_F(ArtGenerator, PlacesEveryLetterAtItsPixel)
{
    // An odd width and three rows show the row padding, the nibble order and the bottom-up rows.
    Write("bitmap112.txt",
        "# a comment\n"
        "canvas 5 3\n"
        "picture p 1 0 3 2\n"
        "kRw\n"
        "bYd\n"
        "picture q 4 2 1 1\n"
        "M\n");
    ASSERT_EQ(Run(), 0) << errors_;
    QImage image(Out("bitmap112.bmp"));
    ASSERT_EQ(image.size(), QSize(5, 3));
    const std::uint32_t expected[3][5] = {
        { 0xC0C0C0, 0x000000, 0xFF0000, 0xFFFFFF, 0xC0C0C0 },
        { 0xC0C0C0, 0x000080, 0xFFFF00, 0x808080, 0xC0C0C0 },
        { 0xC0C0C0, 0xC0C0C0, 0xC0C0C0, 0xC0C0C0, 0xFF00FF },
    };
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 5; ++x)
            EXPECT_EQ(image.pixel(x, y) & 0xFFFFFF, expected[y][x]) << x << "," << y;
    }
    QImage cursor(Out("cursor106.png"));
    EXPECT_EQ(cursor.text("HotSpotX"), "0");
    EXPECT_EQ(cursor.text("HotSpotY"), "0");
}

TEST_F(ArtGenerator, RefusesBrokenArtAndWritesNothing)
{
    struct Case {
        const char* what;
        std::string strip;
        std::string cursors;
        const char* message;
    };
    const std::string goodStrip = "canvas 4 2\npicture p 0 0 2 2\nkk\nkk\n";
    const std::string goodCursor = "cursor 106 0 0\n" + CursorRows('k');
    const Case cases[] = {
        { "row too wide", "canvas 4 2\npicture p 0 0 2 2\nkkk\nkk\n", goodCursor, ":3:" },
        { "too few rows", "canvas 4 2\npicture p 0 0 2 2\nkk\n", goodCursor, "too few rows" },
        { "unknown letter", "canvas 4 2\npicture p 0 0 2 2\nkq\nkk\n", goodCursor, "'q'" },
        { "outside the canvas", "canvas 4 2\npicture p 3 0 2 2\nkk\nkk\n", goodCursor, "outside" },
        { "overlap", "canvas 4 2\npicture p 0 0 2 2\nkk\nkk\npicture q 1 1 2 1\nww\n", goodCursor,
            "overlaps" },
        { "no canvas", "picture p 0 0 1 1\nk\n", goodCursor, "before 'canvas'" },
        { "hot spot on a transparent pixel", goodStrip, "cursor 106 0 0\n" + CursorRows('.'),
            "hot spot" },
        { "hot spot outside", goodStrip, "cursor 106 32 0\n" + CursorRows('k'), "outside" },
    };
    for (const Case& c : cases) {
        Write("bitmap112.txt", c.strip);
        Write("cursors.txt", c.cursors);
        QFile::remove(Out("bitmap112.bmp"));
        EXPECT_EQ(Run(), 1) << c.what;
        EXPECT_NE(errors_.find(c.message), std::string::npos) << c.what << ": " << errors_;
        EXPECT_FALSE(QFile::exists(Out("bitmap112.bmp"))) << c.what;
    }
}
