#include "images/CDib.h"

#include "platform/Bitmap.h"
#include "platform/Dc.h"
#include "platform/MessageBox.h"
#include "support/BmpFixture.h"

#include "support/FileSizeLimit.h"
#include "support/TempKorvaHome.h"

#include <QImage>
#include <QTemporaryDir>
#include <filesystem>
#include <gtest/gtest.h>

using platform::ScopedModalAnswerer;

namespace {

class CDibFiles : public ::testing::Test {
protected:
    std::string Path(const std::string& name) const
    {
        return dir_.filePath(QString::fromStdString(name)).toStdString();
    }

    std::string Write(const std::string& name, const std::vector<std::uint8_t>& bytes) const
    {
        std::string path = Path(name);
        WriteBytes(path, bytes);
        return path;
    }

    // Loads through an open file, as OpenAndLoad does once it has found the file.
    static bool Load(CDib& dib, const std::string& path)
    {
        std::FILE* file = std::fopen(path.c_str(), "rb");
        if (!file)
            return false;
        bool ok = dib.LoadFromFile(file);
        std::fclose(file);
        return ok;
    }

    static bool Save(CDib& dib, const std::string& path)
    {
        std::FILE* file = std::fopen(path.c_str(), "wb");
        if (!file)
            return false;
        bool ok = dib.SaveToFile(file);
        return std::fclose(file) == 0 && ok;
    }

    QTemporaryDir dir_;
    ScopedModalAnswerer boxes_;
};

// Well-formed files of every depth and layout the system meets load with the fields their
// headers state and save back byte for byte.
struct GoodFile {
    const char* name;
    BmpRecipe recipe;
    std::uint32_t paletteEntries;
};

std::vector<GoodFile> GoodFiles()
{
    std::vector<GoodFile> files;
    BmpRecipe mono;
    mono.width = 9;
    mono.height = 3;
    mono.bitCount = 1;
    mono.pixels.assign(4 * 3, 0xA5);
    files.push_back({ "mono 9x3", mono, 2 });

    BmpRecipe sixteen;
    sixteen.width = 5;
    sixteen.height = 2;
    sixteen.bitCount = 4;
    sixteen.pixels = { 0x01, 0x23, 0x40, 0, 0x56, 0x78, 0x90, 0 };
    files.push_back({ "4-bit 5x2", sixteen, 16 });

    BmpRecipe sample; // the sample layout: 150 x 90, cube table, pixels at 1078
    sample.width = 150;
    sample.height = 90;
    sample.bitCount = 8;
    sample.colours = CubeColourTable();
    sample.pixels.assign(152 * 90, 0);
    for (std::size_t i = 0; i < sample.pixels.size(); ++i)
        sample.pixels[i] = (i % 152) < 150 ? static_cast<std::uint8_t>(i % 216) : 0;
    files.push_back({ "cube sample 150x90", sample, 256 });

    BmpRecipe shortTable; // 8 bits with a 4-entry table: pixels right behind it
    shortTable.width = 4;
    shortTable.height = 1;
    shortTable.bitCount = 8;
    shortTable.colours
        = { { 10, 20, 30, 0 }, { 40, 50, 60, 0 }, { 70, 80, 90, 0 }, { 1, 2, 3, 0 } };
    shortTable.clrUsed = 4;
    shortTable.pixels = { 0, 1, 2, 3 };
    files.push_back({ "8-bit short table", shortTable, 256 });

    BmpRecipe odd24;
    odd24.width = 3;
    odd24.height = 2;
    odd24.pixels = Uniform24(3, 2, 1, 2, 3);
    files.push_back({ "24-bit 3x2 padded rows", odd24, 0 });

    BmpRecipe longHeader; // the longer header form other programs write
    longHeader.width = 2;
    longHeader.height = 2;
    longHeader.bitCount = 8;
    longHeader.extraHeaderBytes = 84;
    longHeader.pixels = { 7, 7, 0, 0, 7, 7, 0, 0 };
    files.push_back({ "8-bit 124-byte header", longHeader, 256 });

    BmpRecipe noSize; // writers that leave bfSize 0 (or short of the file) are common
    noSize.fileSize = 0;
    files.push_back({ "24-bit with bfSize 0", noSize, 0 });

    BmpRecipe rle8;
    rle8.width = 4;
    rle8.height = 2;
    rle8.bitCount = 8;
    rle8.compression = platform::kCompressionRle8;
    rle8.pixels = { 4, 9, 0, 0, 4, 9, 0, 1 };
    files.push_back({ "RLE8 4x2", rle8, 256 });
    return files;
}

TEST_F(CDibFiles, WellFormedFilesLoadWithTheirHeaderFieldsAndSaveBackByteForByte)
{
    for (const GoodFile& good : GoodFiles()) {
        SCOPED_TRACE(good.name);
        const std::vector<std::uint8_t> bytes = good.recipe.Bytes();
        const std::string path = Write("in.bmp", bytes);
        CDib dib;
        ASSERT_TRUE(Load(dib, path));
        EXPECT_EQ(dib.Length(), bytes.size());
        EXPECT_EQ(dib.BitCount(), good.recipe.bitCount);
        EXPECT_EQ(dib.Width(), good.recipe.width);
        EXPECT_EQ(dib.Height(), good.recipe.height);
        EXPECT_EQ(dib.Bits(), dib.Buffer() + dib.FileHeader()->bfOffBits);
        ASSERT_NE(dib.Palette(), nullptr);
        EXPECT_EQ(dib.Palette()->palVersion, 0x300);
        EXPECT_EQ(dib.Palette()->palNumEntries, good.paletteEntries);

        const std::string out = Path("out.bmp");
        ASSERT_TRUE(Save(dib, out));
        EXPECT_EQ(ReadBytes(out), bytes);
    }
    EXPECT_TRUE(boxes_.Texts().empty());
}

// Rows of `height` rows for a depth, each row's bytes telling its row and column apart; the rows
// in the order given, bottom-up or top-down as the file says.
std::vector<std::uint8_t> NumberedRows(
    std::int32_t width, std::int32_t height, std::uint16_t bitCount, bool topDown)
{
    const std::size_t stride = platform::DibRowSize(width, bitCount);
    std::vector<std::uint8_t> rows(stride * height);
    for (std::int32_t y = 0; y < height; ++y) {
        const std::int32_t stored = topDown ? height - 1 - y : y;
        for (std::size_t i = 0; i < stride; ++i)
            rows[stored * stride + i] = static_cast<std::uint8_t>(16 * y + i + 1);
    }
    return rows;
}

// A top-down file is held as the bottom-up file of the same picture: every reader sees the
// bottom row first, and saving it writes that bottom-up file byte for byte.
TEST_F(CDibFiles, TopDownFilesLoadAsTheBottomUpFileOfTheSamePicture)
{
    struct Case {
        std::uint16_t bitCount;
        std::int32_t width, height;
    };
    const Case cases[] = { { 1, 9, 3 }, { 4, 5, 4 }, { 8, 3, 5 }, { 16, 2, 2 }, { 24, 3, 3 },
        { 32, 1, 4 }, { 8, 4, 1 } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bitCount);
        BmpRecipe bottomUp;
        bottomUp.width = c.width;
        bottomUp.height = c.height;
        bottomUp.bitCount = c.bitCount;
        bottomUp.pixels = NumberedRows(c.width, c.height, c.bitCount, false);
        BmpRecipe topDown = bottomUp;
        topDown.height = -c.height;
        topDown.pixels = NumberedRows(c.width, c.height, c.bitCount, true);

        CDib dib;
        ASSERT_TRUE(Load(dib, Write("top-down.bmp", topDown.Bytes())));
        EXPECT_EQ(dib.Height(), c.height);
        const std::string out = Path("out.bmp");
        ASSERT_TRUE(Save(dib, out));
        EXPECT_EQ(ReadBytes(out), bottomUp.Bytes());
    }
    EXPECT_TRUE(boxes_.Texts().empty());
}

TEST_F(CDibFiles, PaletteTakesTheFullTableEvenBehindAShortenedOne)
{
    BmpRecipe recipe;
    recipe.width = 4;
    recipe.height = 1;
    recipe.bitCount = 8;
    recipe.colours = { { 10, 20, 30, 0 }, { 40, 50, 60, 0 } };
    recipe.clrUsed = 2;
    recipe.pixels = { 1, 0, 1, 0 };
    CDib dib;
    ASSERT_TRUE(Load(dib, Write("short.bmp", recipe.Bytes())));
    EXPECT_EQ(+dib.FileHeader()->bfOffBits, 14u + 40 + 8);
    EXPECT_EQ(dib.Bits()[0], 1);
    const platform::LogPalette* palette = dib.Palette();
    ASSERT_EQ(palette->palNumEntries, 256);
    EXPECT_EQ(palette->palPalEntry[0].red, 30);
    EXPECT_EQ(palette->palPalEntry[0].green, 20);
    EXPECT_EQ(palette->palPalEntry[0].blue, 10);
    EXPECT_EQ(palette->palPalEntry[1].red, 60);
    // Entry 2 is read from the pixel rows (bytes 1, 0, 1, 0); entries past the file stay black.
    EXPECT_EQ(palette->palPalEntry[2].blue, 1);
    EXPECT_EQ(palette->palPalEntry[2].red, 1);
    EXPECT_EQ(palette->palPalEntry[255].red, 0);
    // Nothing is ever written into the rows that begin inside the table.
    EXPECT_EQ(dib.ColourTableRoom(), 2u);
    dib.SyncColorTable();
    EXPECT_EQ(dib.Bits()[0], 1);
}

TEST_F(CDibFiles, LongerHeaderFormsKeepTheirColourTableAfterTheHeader)
{
    BmpRecipe recipe;
    recipe.width = 2;
    recipe.height = 1;
    recipe.bitCount = 8;
    recipe.extraHeaderBytes = 84;
    recipe.colours.assign(256, platform::RgbQuad {});
    recipe.colours[7] = platform::RgbQuad { 200, 100, 50, 0 };
    recipe.pixels = { 7, 7, 0, 0 };
    CDib dib;
    ASSERT_TRUE(Load(dib, Write("v5.bmp", recipe.Bytes())));
    EXPECT_EQ(dib.Palette()->palPalEntry[7].red, 50);
    EXPECT_EQ(dib.Palette()->palPalEntry[7].blue, 200);
}

TEST_F(CDibFiles, MonoPairActsOnlyOnOneBitImages)
{
    BmpRecipe mono;
    mono.bitCount = 1;
    mono.width = 8;
    mono.height = 1;
    CDib dib;
    ASSERT_TRUE(Load(dib, Write("mono.bmp", mono.Bytes())));
    ASSERT_TRUE(dib.SetMonoPair(0x00112233, 0x00AABBCC));
    std::uint32_t c0 = 0, c1 = 0;
    ASSERT_TRUE(dib.GetMonoPair(c0, c1));
    EXPECT_EQ(c0, 0x00112233u);
    EXPECT_EQ(c1, 0x00AABBCCu);
    EXPECT_EQ(dib.ColourTable()[0].rgbRed, 0x33);
    EXPECT_EQ(dib.ColourTable()[0].rgbBlue, 0x11);

    BmpRecipe colour;
    CDib dib24;
    ASSERT_TRUE(Load(dib24, Write("c.bmp", colour.Bytes())));
    EXPECT_EQ(dib24.Palette()->palNumEntries, 0);
    EXPECT_FALSE(dib24.GetMonoPair(c0, c1));
    EXPECT_FALSE(dib24.SetMonoPair(0, 0));
}

// Each malformed file is refused with the message a user sees, never read past its end.
struct BadFile {
    const char* name;
    std::vector<std::uint8_t> bytes;
    const char* message;
};

std::vector<BadFile> BadFiles()
{
    std::vector<BadFile> files;
    auto with = [](auto change) {
        BmpRecipe recipe;
        recipe.width = 4;
        recipe.height = 4;
        recipe.bitCount = 8;
        change(recipe);
        return recipe.Bytes();
    };
    auto cut = [](std::vector<std::uint8_t> bytes, std::size_t size) {
        bytes.resize(size);
        return bytes;
    };
    const std::vector<std::uint8_t> good = with([](BmpRecipe&) {});

    files.push_back({ "empty file", {}, CDib::kAllocMessage });
    files.push_back({ "one byte", { 'B' }, CDib::kInvalidFileMessage });
    files.push_back({ "not BM", { 'P', 'K', 3, 4, 0, 0, 0, 0 }, CDib::kInvalidFileMessage });
    files.push_back({ "file header cut short", cut(good, 10), CDib::kReadErrorMessage });
    files.push_back({ "info header cut short", cut(good, 30), CDib::kReadErrorMessage });
    files.push_back(
        { "pixel rows cut short", cut(good, good.size() - 3), CDib::kReadErrorMessage });
    {
        std::vector<std::uint8_t> tiny = cut(good, 30);
        tiny[2] = 30; // its own length field agrees: a header that is simply too short
        tiny[3] = tiny[4] = tiny[5] = 0;
        files.push_back({ "whole file shorter than the headers", tiny, CDib::kInvalidFileMessage });
    }
    files.push_back({ "bfOffBits past the end", with([](BmpRecipe& r) { r.offBits = 0x7FFFFFF0; }),
        CDib::kInvalidFileMessage });
    files.push_back({ "bfOffBits leaves rows short",
        with([](BmpRecipe& r) { r.offBits = 14 + 40 + 1024 + 8; }), CDib::kInvalidFileMessage });
    files.push_back({ "bfOffBits inside the headers", with([](BmpRecipe& r) { r.offBits = 20; }),
        CDib::kInvalidFileMessage });
    files.push_back(
        { "width zero", with([](BmpRecipe& r) { r.width = 0; }), CDib::kInvalidFileMessage });
    files.push_back(
        { "width negative", with([](BmpRecipe& r) { r.width = -4; }), CDib::kInvalidFileMessage });
    files.push_back(
        { "height zero", with([](BmpRecipe& r) { r.height = 0; }), CDib::kInvalidFileMessage });
    files.push_back({ "top-down RLE8", with([](BmpRecipe& r) {
                         r.height = -4;
                         r.compression = platform::kCompressionRle8;
                         r.pixels = { 4, 1, 0, 0, 4, 1, 0, 1 };
                     }),
        CDib::kInvalidFileMessage });
    files.push_back({ "top-down RLE4", with([](BmpRecipe& r) {
                         r.height = -4;
                         r.bitCount = 4;
                         r.compression = platform::kCompressionRle4;
                         r.pixels = { 4, 0x12, 0, 0, 4, 0x34, 0, 1 };
                     }),
        CDib::kInvalidFileMessage });
    files.push_back({ "height of -2^31", with([](BmpRecipe& r) {
                         r.height = INT32_MIN;
                         r.pixels.assign(16, 0);
                     }),
        CDib::kInvalidFileMessage });
    files.push_back({ "width huge", with([](BmpRecipe& r) {
                         r.width = 0x7FFFFFFF;
                         r.pixels.assign(16, 0);
                     }),
        CDib::kInvalidFileMessage });
    files.push_back({ "height huge", with([](BmpRecipe& r) {
                         r.height = 0x7FFFFFFF;
                         r.pixels.assign(16, 0);
                     }),
        CDib::kInvalidFileMessage });
    files.push_back(
        { "width and height huge: the row product overflows 32 bits", with([](BmpRecipe& r) {
             r.width = 0x40000001;
             r.height = 0x40000001;
             r.bitCount = 24;
             r.pixels.assign(64, 0);
         }),
            CDib::kInvalidFileMessage });
    for (std::uint16_t depth : { 0, 3, 64 }) {
        static const char* names[] = { "biBitCount 0", "biBitCount 3", "biBitCount 64" };
        files.push_back({ names[depth == 0     ? 0
                                  : depth == 3 ? 1
                                               : 2],
            with([depth](BmpRecipe& r) {
                r.bitCount = depth;
                r.pixels.assign(64, 0);
            }),
            CDib::kInvalidFileMessage });
    }
    files.push_back({ "biClrUsed larger than the depth allows",
        with([](BmpRecipe& r) { r.clrUsed = 257; }), CDib::kInvalidFileMessage });
    files.push_back({ "biClrUsed larger than the table before the rows", with([](BmpRecipe& r) {
                         r.colours.assign(2, platform::RgbQuad {});
                         r.clrUsed = 200;
                     }),
        CDib::kInvalidFileMessage });
    files.push_back({ "biSizeImage larger than the rows",
        with([](BmpRecipe& r) { r.sizeImage = 100000; }), CDib::kInvalidFileMessage });
    files.push_back({ "biSize below 40", with([](BmpRecipe& r) { r.infoSize = 12; }),
        CDib::kInvalidFileMessage });
    files.push_back({ "biSize beyond the pixel offset",
        with([](BmpRecipe& r) { r.infoSize = 4000; }), CDib::kInvalidFileMessage });
    files.push_back({ "RLE8 on a 24-bit image", with([](BmpRecipe& r) {
                         r.bitCount = 24;
                         r.compression = platform::kCompressionRle8;
                         r.pixels = { 0, 1 };
                     }),
        CDib::kInvalidFileMessage });
    files.push_back({ "RLE8 claiming more data than the file holds", with([](BmpRecipe& r) {
                         r.compression = platform::kCompressionRle8;
                         r.pixels = { 4, 1, 0, 1 };
                         r.sizeImage = 5000;
                     }),
        CDib::kInvalidFileMessage });
    files.push_back({ "unknown compression", with([](BmpRecipe& r) { r.compression = 4; }),
        CDib::kInvalidFileMessage });
    return files;
}

TEST_F(CDibFiles, MalformedFilesAreRefusedWithTheirMessage)
{
    for (const BadFile& bad : BadFiles()) {
        SCOPED_TRACE(bad.name);
        boxes_.Clear();
        CDib dib;
        EXPECT_FALSE(Load(dib, Write("bad.bmp", bad.bytes)));
        EXPECT_EQ(boxes_.Texts(), std::vector<std::string> { bad.message });
        EXPECT_EQ(dib.BitCount(), 0);
        EXPECT_EQ(dib.Buffer(), nullptr);
        // A refused picture is not reduced.
        CDib reduced;
        EXPECT_FALSE(CDib::DitherTo8Bit(dib, reduced));
    }
}

TEST_F(CDibFiles, AFullDiskGivesTheWriteMessage)
{
    std::FILE* full = std::fopen("/dev/full", "wb");
    if (!full)
        GTEST_SKIP() << "no /dev/full here";
    BmpRecipe recipe;
    CDib dib;
    ASSERT_TRUE(Load(dib, Write("good.bmp", recipe.Bytes())));
    EXPECT_FALSE(dib.SaveToFile(full));
    std::fclose(full);
    EXPECT_EQ(boxes_.Texts(), std::vector<std::string> { CDib::kWriteErrorMessage });
}

TEST_F(CDibFiles, AllocBufferRefusesLengthZero)
{
    CDib dib;
    EXPECT_FALSE(dib.AllocBuffer(CDib::Alloc::New));
    EXPECT_EQ(boxes_.Texts(), std::vector<std::string> { CDib::kAllocMessage });
    EXPECT_EQ(dib.Length(), 0u);

    dib.SetLength(100);
    ASSERT_TRUE(dib.AllocBuffer(CDib::Alloc::New));
    dib.Buffer()[99] = 0x5A;
    dib.SetLength(5000);
    ASSERT_TRUE(dib.AllocBuffer(CDib::Alloc::Resize));
    EXPECT_EQ(dib.Buffer()[99], 0x5A);
    EXPECT_EQ(dib.Buffer()[4999], 0);
    EXPECT_EQ(reinterpret_cast<std::uint8_t*>(dib.InfoHeader()), dib.Buffer() + 14);
}

// A picture written by CDib is an ordinary BMP: Qt's own reader sees the same pixels, the same
// way up, in the cube's colours.
TEST_F(CDibFiles, QtReadsTheBitmapsCDibWrites)
{
    BmpRecipe recipe;
    recipe.width = 7;
    recipe.height = 5;
    recipe.pixels = Uniform24(7, 5, 0, 0, 0);
    const std::size_t stride = platform::DibRowSize(7, 24);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 7; ++x)
            for (int c = 0; c < 3; ++c)
                recipe.pixels[y * stride + 3 * x + c]
                    = static_cast<std::uint8_t>((x * 40 + y * 70 + c * 90) % 256);
    CDib source, reduced;
    ASSERT_TRUE(Load(source, Write("in.bmp", recipe.Bytes())));
    ASSERT_TRUE(CDib::DitherTo8Bit(source, reduced));
    const std::string out = Path("out.bmp");
    ASSERT_TRUE(Save(reduced, out));

    QImage image(QString::fromStdString(out), "BMP");
    ASSERT_FALSE(image.isNull());
    ASSERT_EQ(image.width(), 7);
    ASSERT_EQ(image.height(), 5);
    EXPECT_EQ(image.format(), QImage::Format_Indexed8);
    const std::size_t rowBytes = platform::DibRowSize(7, 8);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 7; ++x) {
            // QImage counts rows from the top, the file from the bottom.
            const int index = reduced.Bits()[(4 - y) * rowBytes + x];
            ASSERT_EQ(image.pixelIndex(x, y), index) << x << "," << y;
            ASSERT_EQ(image.pixel(x, y), qRgb(index / 36 * 51, index / 6 % 6 * 51, index % 6 * 51))
                << x << "," << y;
        }
    EXPECT_EQ(image.pixel(6, 0), qRgb(0, 0, 0)); // the odd last column and the odd top row
    EXPECT_EQ(image.pixel(0, 0), qRgb(0, 0, 0));
}

// OpenAndLoad and CreateAndSave take the system's DOS paths.
TEST(CDibPaths, OpenAndSaveByDosPathAndFailQuietlyWhereNoFileCanBe)
{
    TempKorvaHome home;
    home.AddDrive('D');
    ASSERT_TRUE(platform::NativeFromDos("D:\\"));
    ScopedModalAnswerer boxes;
    BmpRecipe recipe;
    const std::vector<std::uint8_t> bytes = recipe.Bytes();
    WriteBytes(home.AddFile("D:/PICS/CAT.BMP"), bytes);
    home.AddFolder("D:/PICS/FOLDER.BMP");

    CDib dib;
    ASSERT_TRUE(dib.OpenAndLoad("D:\\PICS\\CAT.BMP"));
    ASSERT_TRUE(dib.CreateAndSave("D:\\PICS\\COPY.BMP"));
    EXPECT_EQ(ReadBytes(home.Native("D:/PICS/COPY.BMP")), bytes);

    CDib other;
    EXPECT_FALSE(other.OpenAndLoad("D:\\PICS\\MISSING.BMP"));
    EXPECT_FALSE(other.OpenAndLoad("D:\\PICS\\FOLDER.BMP"));
    EXPECT_FALSE(other.OpenAndLoad("Q:\\CAT.BMP"));
    EXPECT_FALSE(dib.CreateAndSave("D:\\PICS\\FOLDER.BMP"));
    EXPECT_FALSE(dib.CreateAndSave("D:\\NO\\SUCH\\X.BMP"));
    EXPECT_TRUE(boxes.Texts().empty());
}

// A sample or strip that cannot be written whole leaves the one that was there.
TEST(CDibPaths, AFailedSaveKeepsTheOldFileAndSaysSo)
{
    TempKorvaHome home;
    home.AddDrive('D');
    ScopedModalAnswerer boxes;
    BmpRecipe small;
    const std::vector<std::uint8_t> old = small.Bytes();
    const std::string native = home.AddFile("D:/PICS/TAVREN.BMS");
    WriteBytes(native, old);

    BmpRecipe large;
    large.width = 200;
    large.height = 200;
    WriteBytes(home.AddFile("D:/PICS/LARGE.BMP"), large.Bytes());
    CDib dib;
    ASSERT_TRUE(dib.OpenAndLoad("D:\\PICS\\LARGE.BMP"));
    bool saved = true;
    {
        ScopedFileSizeLimit full(old.size() + 16);
        saved = dib.CreateAndSave("D:\\PICS\\TAVREN.BMS");
    }
    EXPECT_FALSE(saved);
    EXPECT_EQ(boxes.Texts(), std::vector<std::string> { CDib::kWriteErrorMessage });
    EXPECT_EQ(ReadBytes(native), old);
}

TEST(CDibHandles, WrapsAPluginsBlocksAndChecksThePixelBlockSize)
{
    struct Case {
        const char* name;
        std::int32_t width, height;
        std::uint16_t bitCount;
        std::size_t pixelBlock;
        std::size_t headerBlock;
        bool ok;
    };
    const Case cases[] = {
        { "24-bit exact", 3, 2, 24, 24, 40, true },
        { "8-bit with table", 4, 2, 8, 8, 40 + 1024, true },
        { "8-bit table cut short by the plug-in", 4, 2, 8, 8, 40 + 8, true },
        { "pixel block one byte short", 3, 2, 24, 23, 40, false },
        { "header block shorter than the header", 3, 2, 24, 24, 39, false },
        { "huge claims, tiny block", 0x7FFFFFFF, 0x7FFFFFFF, 24, 64, 40, false },
        { "top-down", 3, -2, 24, 24, 40, true },
        { "depth 3", 3, 2, 3, 64, 40, false },
    };
    ScopedModalAnswerer boxes;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        platform::MemoryHandle header = platform::AllocateBlock(c.headerBlock);
        platform::MemoryHandle pixels = platform::AllocateBlock(c.pixelBlock);
        if (c.headerBlock >= 40) {
            auto* info = reinterpret_cast<platform::BitmapInfoHeader*>(platform::LockBlock(header));
            info->biSize = 40;
            info->biWidth = c.width;
            info->biHeight = c.height;
            info->biPlanes = 1;
            info->biBitCount = c.bitCount;
            info->biSizeImage = static_cast<std::uint32_t>(c.pixelBlock);
            if (c.headerBlock >= 40 + 8)
                reinterpret_cast<platform::RgbQuad*>(info + 1)[1]
                    = platform::RgbQuad { 9, 8, 7, 0 };
            platform::UnlockBlock(header);
        }
        {
            CDib dib;
            EXPECT_EQ(dib.FromHandles(pixels, header), c.ok);
            if (c.ok) {
                EXPECT_EQ(dib.Buffer(), nullptr);
                EXPECT_EQ(dib.Bits(), platform::LockBlock(pixels));
                platform::UnlockBlock(pixels);
                EXPECT_EQ(dib.BitCount(), c.bitCount);
                EXPECT_EQ(dib.Width(), c.width);
                const std::uint32_t n = platform::DibColorCount(c.bitCount);
                EXPECT_EQ(dib.Length(), 54 + 4 * n + c.pixelBlock);
                if (c.bitCount == 8) {
                    ASSERT_NE(dib.Palette(), nullptr);
                    EXPECT_EQ(dib.Palette()->palNumEntries, 256);
                    EXPECT_EQ(dib.Palette()->palPalEntry[1].red, 7);
                    EXPECT_EQ(dib.Palette()->palPalEntry[2].red, 0); // past the block: black
                }
                CDib reduced;
                EXPECT_TRUE(CDib::DitherTo8Bit(dib, reduced));
            } else {
                EXPECT_EQ(dib.BitCount(), 0);
                CDib reduced;
                EXPECT_FALSE(CDib::DitherTo8Bit(dib, reduced));
            }
        }
        platform::FreeBlock(header);
        platform::FreeBlock(pixels);
    }
    EXPECT_TRUE(boxes.Texts().empty());
}

// A plug-in's top-down picture is turned bottom-up in its own blocks; top-down run-length rows
// are refused.
TEST(CDibHandles, TopDownPicturesAreTurnedBottomUp)
{
    struct Case {
        const char* name;
        std::uint32_t compression;
        std::int32_t height;
        bool ok;
    };
    const Case cases[] = {
        { "three rows", platform::kCompressionNone, -3, true },
        { "two rows", platform::kCompressionNone, -2, true },
        { "one row", platform::kCompressionNone, -1, true },
        { "RLE8", platform::kCompressionRle8, -3, false },
    };
    ScopedModalAnswerer boxes;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::int32_t rows = -c.height;
        platform::MemoryHandle header = platform::AllocateBlock(40 + 1024);
        platform::MemoryHandle pixels = platform::AllocateBlock(4 * rows);
        auto* info = reinterpret_cast<platform::BitmapInfoHeader*>(platform::LockBlock(header));
        *info = platform::BitmapInfoHeader { 40, 4, c.height, 1, 8, c.compression,
            static_cast<std::uint32_t>(4 * rows), 0, 0, 0, 0 };
        std::uint8_t* bytes = platform::LockBlock(pixels);
        for (int i = 0; i < 4 * rows; ++i)
            bytes[i] = static_cast<std::uint8_t>(i); // the top row first
        {
            CDib dib;
            ASSERT_EQ(dib.FromHandles(pixels, header), c.ok);
            if (c.ok) {
                EXPECT_EQ(dib.Height(), rows);
                EXPECT_EQ(+info->biHeight, rows);
                for (int row = 0; row < rows; ++row)
                    for (int x = 0; x < 4; ++x)
                        ASSERT_EQ(dib.Bits()[4 * row + x], 4 * (rows - 1 - row) + x) << row;
                CDib reduced;
                EXPECT_TRUE(CDib::DitherTo8Bit(dib, reduced));
            }
        }
        platform::UnlockBlock(header);
        platform::UnlockBlock(pixels);
        platform::FreeBlock(header);
        platform::FreeBlock(pixels);
    }
    EXPECT_TRUE(boxes.Texts().empty());
}

} // namespace

namespace {

// Headers with random bytes in random fields: whatever a file claims, loading and reducing it
// either works or is refused, and never reads or writes outside its blocks (the sanitizer build
// checks that).
TEST(CDibCorruption, RandomHeaderBytesNeverLeadPastTheFile)
{
    ScopedModalAnswerer boxes;
    std::vector<std::vector<std::uint8_t>> seeds;
    for (std::uint16_t depth : { 4, 8, 24 }) {
        BmpRecipe recipe;
        recipe.width = 5;
        recipe.height = 3;
        recipe.bitCount = depth;
        seeds.push_back(recipe.Bytes());
        recipe.compression = depth == 8 ? platform::kCompressionRle8 : platform::kCompressionRle4;
        recipe.pixels = { 3, 1, 0, 3, 1, 2, 3, 0, 0, 0, 2, 1, 0, 2, 1, 1, 0, 1 };
        if (depth != 24)
            seeds.push_back(recipe.Bytes());
    }
    std::uint32_t state = 12345;
    auto next = [&state] {
        state = state * 1103515245u + 12345u;
        return state >> 8;
    };
    int loaded = 0;
    for (int round = 0; round < 20000; ++round) {
        std::vector<std::uint8_t> bytes = seeds[round % seeds.size()];
        const int changes = 1 + next() % 4;
        for (int i = 0; i < changes; ++i) {
            // Mostly the header fields, sometimes anywhere; sometimes a whole field of 0xFF or
            // 0x80.
            const std::size_t at = next() % 8 ? 2 + next() % 52 : next() % bytes.size();
            bytes[at] = next() % 3 ? static_cast<std::uint8_t>(next()) : (next() % 2 ? 0xFF : 0x80);
        }
        if (next() % 8 == 0)
            bytes.resize(next() % bytes.size());
        if (bytes.empty())
            continue;
        std::FILE* file = fmemopen(bytes.data(), bytes.size(), "rb");
        ASSERT_NE(file, nullptr);
        CDib dib;
        const bool ok = dib.LoadFromFile(file);
        std::fclose(file);
        if (!ok)
            continue;
        ++loaded;
        CDib reduced;
        if (CDib::DitherTo8Bit(dib, reduced)) {
            const std::uint64_t pixels
                = platform::DibRowSize(reduced.Width(), 8) * reduced.Height();
            for (std::uint64_t i = 0; i < pixels; ++i)
                ASSERT_LE(reduced.Bits()[i], 215);
        }
        dib.SnapToCube();
        dib.SyncColorTable();
    }
    EXPECT_GT(loaded, 100); // the corruption left enough files whole to reach the readers
}

// Loads `bytes` as a file and, when that works, draws the picture every way a pane does.
bool LoadAndDraw(const std::vector<std::uint8_t>& bytes, platform::Dc& dc)
{
    std::vector<std::uint8_t> copy = bytes;
    std::FILE* file = fmemopen(copy.data(), copy.size(), "rb");
    if (!file)
        return false;
    CDib dib;
    const bool ok = dib.LoadFromFile(file);
    std::fclose(file);
    if (!ok)
        return false;
    dib.ToDeviceBitmap(dc);
    dib.DrawAt(dc, platform::Point { 0, 0 });
    dib.DrawStretched(dc, platform::Point { 0, 0 }, platform::Size { 8, 8 });
    return true;
}

// Palette pictures whose colour table is cut short (biClrUsed 0, the rows right behind two
// entries) are drawn with the entries the block holds; the rest are black, and nothing past the
// block is read. Mutated headers of such files are drawn too (the sanitizer build checks that no
// drawing reads outside the block).
TEST(CDibCorruption, ShortColourTablesAndMutatedHeadersAreDrawnWithinTheirBlock)
{
    ScopedModalAnswerer boxes;
    std::unique_ptr<platform::Bitmap> bitmap = platform::Bitmap::Create(8, 8, 1, 32);
    platform::Dc dc;
    dc.SelectBitmap(bitmap.get());

    BmpRecipe shortTable;
    shortTable.width = 4;
    shortTable.height = 1;
    shortTable.bitCount = 8;
    shortTable.colours = { { 0, 0, 255, 0 }, { 0, 255, 0, 0 } };
    shortTable.pixels = { 1, 0, 9, 1 };
    dc.FillRect(platform::Rect { 0, 0, 8, 8 }, platform::Brush(platform::Rgb(255, 255, 255)));
    ASSERT_TRUE(LoadAndDraw(shortTable.Bytes(), dc));
    // The last drawing stretched the four pixels over the eight columns.
    EXPECT_EQ(dc.GetPixel(0, 7), platform::Rgb(0, 255, 0));
    EXPECT_EQ(dc.GetPixel(2, 7), platform::Rgb(255, 0, 0));
    EXPECT_EQ(dc.GetPixel(4, 7), platform::Rgb(0, 0, 0)); // entry 9 lies past the file
    EXPECT_EQ(dc.GetPixel(6, 7), platform::Rgb(0, 255, 0));

    std::vector<std::vector<std::uint8_t>> seeds;
    for (std::uint16_t depth : { 1, 4, 8 }) {
        BmpRecipe recipe;
        recipe.width = 5;
        recipe.height = 3;
        recipe.bitCount = depth;
        seeds.push_back(recipe.Bytes());
        recipe.colours = { { 10, 20, 30, 0 }, { 40, 50, 60, 0 } };
        seeds.push_back(recipe.Bytes());
    }
    std::uint32_t state = 777;
    auto next = [&state] {
        state = state * 1103515245u + 12345u;
        return state >> 8;
    };
    int loaded = 0;
    for (int round = 0; round < 4000; ++round) {
        std::vector<std::uint8_t> bytes = seeds[round % seeds.size()];
        const int changes = 1 + next() % 3;
        for (int i = 0; i < changes; ++i) {
            const std::size_t at = next() % 4 ? 2 + next() % 52 : next() % bytes.size();
            bytes[at] = next() % 3 ? static_cast<std::uint8_t>(next()) : (next() % 2 ? 0xFF : 0);
        }
        if (next() % 8 == 0)
            bytes.resize(1 + next() % bytes.size());
        loaded += LoadAndDraw(bytes, dc);
    }
    dc.SelectBitmap(nullptr);
    EXPECT_GT(loaded, 100);
}

} // namespace
