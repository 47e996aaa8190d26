#include "images/ColourCube.h"
#include "images/CDib.h"

#include "platform/MessageBox.h"
#include "support/BmpFixture.h"

#include <QTemporaryDir>
#include <array>
#include <gtest/gtest.h>

using platform::ScopedModalAnswerer;

namespace {

// Loads recipe bytes through a temporary file.
bool LoadRecipe(CDib& dib, const BmpRecipe& recipe)
{
    QTemporaryDir dir;
    const std::string path = dir.filePath("in.bmp").toStdString();
    WriteBytes(path, recipe.Bytes());
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return false;
    const bool ok = dib.LoadFromFile(file);
    std::fclose(file);
    return ok;
}

// The index at (x, y) of an 8-bit picture, rows in buffer order (row 0 is the bottom row).
int IndexAt(const CDib& dib, int x, int y)
{
    return dib.Bits()[y * platform::DibRowSize(dib.Width(), 8) + x];
}

std::array<int, 4> Block(const CDib& dib, int x, int y)
{
    return { IndexAt(dib, x, y), IndexAt(dib, x + 1, y), IndexAt(dib, x, y + 1),
        IndexAt(dib, x + 1, y + 1) };
}

TEST(ColourCube, CubeIndexTakesTheNearestLevelOfEachChannel)
{
    struct Case {
        int red, green, blue, index;
    };
    const Case cases[] = {
        { 0, 0, 0, 0 },
        { 255, 255, 255, 215 },
        { 25, 26, 230, 11 },
        { 26, 0, 0, 36 },
        { 76, 77, 0, 36 + 12 },
        { 127, 128, 178, 72 + 18 + 3 },
        { 179, 229, 230, 144 + 24 + 5 },
        { 255, 0, 0, 180 },
        { 0, 255, 0, 30 },
        { 0, 0, 255, 5 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(CDib::CubeIndex(c.red, c.green, c.blue), c.index)
            << c.red << "," << c.green << "," << c.blue;
    for (int i = 0; i < 216; ++i)
        ASSERT_EQ(
            CDib::CubeIndex(colour_cube::Red(i), colour_cube::Green(i), colour_cube::Blue(i)), i);
}

// A uniform 24-bit source gives one dithered pattern per 2 x 2 block: (x, y), (x + 1, y),
// (x, y + 1), (x + 1, y + 1) with rows in buffer order.
TEST(ColourCube, DitherOfUniformGreysGivesTheOrderedPattern)
{
    struct Case {
        int value;
        std::array<int, 4> block;
    };
    const Case cases[] = {
        { 0, { 0, 0, 0, 0 } }, { 120, { 129, 86, 86, 86 } }, // level 2, fraction 1
        { 128, { 86, 129, 129, 86 } }, // level 2, fraction 2
        { 254, { 215, 215, 215, 172 } }, // level 4, fraction 3
        { 255, { 215, 215, 215, 215 } }, { 102, { 86, 86, 86, 86 } }, // exactly a level: fraction 0
    };
    ScopedModalAnswerer boxes;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        BmpRecipe recipe;
        recipe.width = 4;
        recipe.height = 2;
        const auto v = static_cast<std::uint8_t>(c.value);
        recipe.pixels = Uniform24(4, 2, v, v, v);
        CDib source, reduced;
        ASSERT_TRUE(LoadRecipe(source, recipe));
        ASSERT_TRUE(CDib::DitherTo8Bit(source, reduced));
        EXPECT_EQ(Block(reduced, 0, 0), c.block);
        EXPECT_EQ(Block(reduced, 2, 0), c.block);
    }
    EXPECT_TRUE(boxes.Texts().empty());
}

TEST(ColourCube, DitherAveragesEachChannelOfTheBlockOnItsOwn)
{
    // Block pixels: red 255, 255, 0, 0 -> 127 (level 2, fraction 1); green 0 -> 0; blue
    // 51, 51, 51, 51 -> level 1. (x, y) is one red level up.
    BmpRecipe recipe;
    recipe.width = 2;
    recipe.height = 2;
    recipe.pixels = { 51, 0, 255, 51, 0, 255, 0, 0, 51, 0, 0, 51, 0, 0, 0, 0 };
    CDib source, reduced;
    ASSERT_TRUE(LoadRecipe(source, recipe));
    ASSERT_TRUE(CDib::DitherTo8Bit(source, reduced));
    EXPECT_EQ(Block(reduced, 0, 0),
        (std::array<int, 4> { 3 * 36 + 1, 2 * 36 + 1, 2 * 36 + 1, 2 * 36 + 1 }));
}

TEST(ColourCube, DitheredPictureIsACubeSampleFile)
{
    BmpRecipe recipe;
    recipe.width = 3;
    recipe.height = 3;
    recipe.pixels = Uniform24(3, 3, 255, 255, 255);
    CDib source, reduced;
    ASSERT_TRUE(LoadRecipe(source, recipe));
    ASSERT_TRUE(CDib::DitherTo8Bit(source, reduced));

    const std::size_t stride = 4;
    EXPECT_EQ(reduced.Length(), 1078 + 3 * stride);
    EXPECT_EQ(reduced.BitCount(), 8);
    EXPECT_EQ(+reduced.FileHeader()->bfType, 0x4D42);
    EXPECT_EQ(+reduced.FileHeader()->bfSize, reduced.Length());
    EXPECT_EQ(+reduced.FileHeader()->bfOffBits, 1078u);
    const platform::BitmapInfoHeader& info = *reduced.InfoHeader();
    EXPECT_EQ(+info.biSize, 40u);
    EXPECT_EQ(+info.biWidth, 3);
    EXPECT_EQ(+info.biHeight, 3);
    EXPECT_EQ(+info.biPlanes, 1);
    EXPECT_EQ(+info.biCompression, 0u);
    EXPECT_EQ(+info.biSizeImage, 0u);
    EXPECT_EQ(+info.biClrUsed, 0u);
    EXPECT_EQ(reduced.Bits(), reduced.Buffer() + 1078);
    // One block is written; the third column and the third row stay black, padding zero.
    const std::uint8_t expected[3][4] = { { 215, 215, 0, 0 }, { 215, 215, 0, 0 }, { 0, 0, 0, 0 } };
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(reduced.Bits()[y * stride + x], expected[y][x]) << x << "," << y;
    // The cube is both the logical palette and the colour table.
    ASSERT_EQ(reduced.Palette()->palNumEntries, 256);
    for (int i : { 0, 1, 42, 129, 215 }) {
        EXPECT_EQ(reduced.Palette()->palPalEntry[i].red, colour_cube::Red(i));
        EXPECT_EQ(reduced.ColourTable()[i].rgbRed, colour_cube::Red(i));
        EXPECT_EQ(reduced.ColourTable()[i].rgbGreen, colour_cube::Green(i));
        EXPECT_EQ(reduced.ColourTable()[i].rgbBlue, colour_cube::Blue(i));
    }
}

// Palette sources (4 and 8 bits, plain and run-length compressed) give the same picture as the
// 24-bit source of the same colours.
TEST(ColourCube, PaletteAndCompressedSourcesDitherLikeTheirColours)
{
    // A 4 x 2 picture; palette entries 1..4 and the pixels that use them.
    const platform::RgbQuad colours[5] = { { 0, 0, 0, 0 }, { 10, 200, 120, 0 }, { 250, 30, 60, 0 },
        { 128, 128, 128, 0 }, { 0, 90, 255, 0 } };
    const std::uint8_t indices[2][4] = { { 1, 2, 3, 4 }, { 4, 3, 2, 1 } };

    BmpRecipe colour24;
    colour24.width = 4;
    colour24.height = 2;
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x) {
            const platform::RgbQuad& c = colours[indices[y][x]];
            colour24.pixels.insert(colour24.pixels.end(), { c.rgbBlue, c.rgbGreen, c.rgbRed });
        }
    CDib source24, expected;
    ASSERT_TRUE(LoadRecipe(source24, colour24));
    ASSERT_TRUE(CDib::DitherTo8Bit(source24, expected));
    const std::vector<std::uint8_t> want(expected.Bits(), expected.Bits() + 8);

    auto recipe
        = [&](std::uint16_t depth, std::uint32_t compression, std::vector<std::uint8_t> pixels) {
              BmpRecipe r;
              r.width = 4;
              r.height = 2;
              r.bitCount = depth;
              r.compression = compression;
              r.colours.assign(colours, colours + 5);
              r.colours.resize(depth == 4 ? 16 : 256);
              r.pixels = std::move(pixels);
              return r;
          };
    struct Case {
        const char* name;
        BmpRecipe recipe;
    };
    const Case cases[] = {
        { "8-bit", recipe(8, platform::kCompressionNone, { 1, 2, 3, 4, 4, 3, 2, 1 }) },
        { "4-bit", recipe(4, platform::kCompressionNone, { 0x12, 0x34, 0, 0, 0x43, 0x21, 0, 0 }) },
        // Row 0 as an absolute run of three (with its padding byte) and a run of one; row 1 as
        // four runs of one pixel.
        { "RLE8",
            recipe(8, platform::kCompressionRle8,
                { 0, 3, 1, 2, 3, 0, 1, 4, 0, 0, 1, 4, 1, 3, 1, 2, 1, 1, 0, 1 }) },
        // Row 0 as an absolute run of three nibbles and a run of one; row 1 as a run of two
        // alternating nibbles and an absolute run of three whose last nibble falls outside the
        // picture, then a needless end of line before the end of the picture.
        { "RLE4",
            recipe(4, platform::kCompressionRle4,
                { 0, 3, 0x12, 0x30, 1, 0x40, 0, 0, 2, 0x43, 0, 3, 0x21, 0, 0, 0, 0, 1 }) },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CDib source, reduced;
        ASSERT_TRUE(LoadRecipe(source, c.recipe));
        ASSERT_TRUE(CDib::DitherTo8Bit(source, reduced));
        EXPECT_EQ(std::vector<std::uint8_t>(reduced.Bits(), reduced.Bits() + 8), want);
        // The reduction for samples reads them alike; at their own size it is the same dither.
        CDib same;
        ASSERT_TRUE(CDib::ReduceToCube(source, { 4, 2 }, same));
        EXPECT_EQ(std::vector<std::uint8_t>(same.Bits(), same.Bits() + 8), want);
    }
}

// Run-length data that lies (runs past the row, deltas past the picture, absolute runs past the
// data, no end marker) is decoded as far as it goes; nothing outside the picture is touched.
TEST(ColourCube, BrokenRunLengthDataStaysInsideThePicture)
{
    const std::vector<std::vector<std::uint8_t>> streams = {
        { 255, 7, 255, 7, 255, 7 }, // runs far past the row, no end of line
        { 0, 2, 200, 200, 5, 7 }, // a delta out of the picture
        { 0, 2, 1 }, // a delta cut short
        { 0, 200, 1, 2, 3 }, // an absolute run past the data
        { 0, 0, 0, 0, 0, 0, 0, 0, 4, 7 }, // more lines than the picture has
        { 4 }, // a lone byte
    };
    ScopedModalAnswerer boxes;
    for (std::uint16_t depth : { 4, 8 }) {
        for (const auto& stream : streams) {
            BmpRecipe r;
            r.width = 3;
            r.height = 3;
            r.bitCount = depth;
            r.compression = depth == 8 ? platform::kCompressionRle8 : platform::kCompressionRle4;
            r.pixels = stream;
            CDib source, reduced;
            ASSERT_TRUE(LoadRecipe(source, r));
            ASSERT_TRUE(CDib::DitherTo8Bit(source, reduced));
            for (int y = 0; y < 3; ++y) {
                EXPECT_EQ(IndexAt(reduced, 2, y), 0); // the odd column stays black
                EXPECT_EQ(reduced.Bits()[y * 4 + 3], 0); // padding
            }
            for (int x = 0; x < 3; ++x)
                EXPECT_EQ(IndexAt(reduced, x, 2), 0); // the odd row stays black
        }
    }
    EXPECT_TRUE(boxes.Texts().empty());
}

// A few bytes of run-length data cannot stand for a picture of billions of pixels: such a source
// is refused before a destination of that size is made.
TEST(ColourCube, RunLengthSourcesClaimingHugePicturesAreRefused)
{
    ScopedModalAnswerer boxes;
    struct Case {
        std::int32_t width, height;
        bool reduced;
    };
    const Case cases[] = {
        { 60000, 60000, false },
        { 0x7FFFFFFF, 1, false },
        { 256 * 6 / 2, 2, true }, // 6 bytes of data: 768 pixels are within reach
        { 256 * 6 / 2 + 1, 2, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        BmpRecipe r;
        r.width = c.width;
        r.height = c.height;
        r.bitCount = 8;
        r.compression = platform::kCompressionRle8;
        r.pixels = { 255, 7, 0, 0, 0, 1 };
        CDib source, reduced;
        ASSERT_TRUE(LoadRecipe(source, r));
        EXPECT_EQ(CDib::DitherTo8Bit(source, reduced), c.reduced);
    }
    EXPECT_TRUE(boxes.Texts().empty());
}

// A picture of more than 2^28 pixels is not reduced, even when its run-length data could
// describe it: the allocation message comes before any destination is allocated.
TEST(ColourCube, ReductionsOfMoreThan2To28PixelsAreRefusedBeforeAllocating)
{
    struct Case {
        std::int32_t width, height;
    };
    const Case cases[] = { { 16385, 16385 }, { 1 << 20, 257 } };
    ScopedModalAnswerer boxes;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        const std::uint64_t pixels = std::uint64_t(c.width) * std::uint64_t(c.height);
        ASSERT_GT(pixels, CDib::kMaxDitherPixels);
        // Enough bytes that the data could spell out every pixel; it ends the picture at once.
        const std::size_t bytes = pixels / CDib::kRlePixelsPerByte + 2;
        platform::MemoryHandle header = platform::AllocateBlock(40 + 1024);
        platform::MemoryHandle data = platform::AllocateBlock(bytes);
        *reinterpret_cast<platform::BitmapInfoHeader*>(platform::LockBlock(header))
            = platform::BitmapInfoHeader { 40, c.width, c.height, 1, 8, platform::kCompressionRle8,
                  static_cast<std::uint32_t>(bytes), 0, 0, 0, 0 };
        platform::LockBlock(data)[1] = 1; // 0, 1: the end of the picture
        boxes.Clear();
        {
            CDib source, reduced;
            ASSERT_TRUE(source.FromHandles(data, header));
            EXPECT_FALSE(CDib::DitherTo8Bit(source, reduced));
            EXPECT_EQ(boxes.Texts(), std::vector<std::string> { CDib::kAllocMessage });
            EXPECT_EQ(reduced.Buffer(), nullptr);
            EXPECT_EQ(reduced.Length(), 0u);
        }
        platform::UnlockBlock(header);
        platform::UnlockBlock(data);
        platform::FreeBlock(header);
        platform::FreeBlock(data);
    }
}

TEST(ColourCube, DitherRefusesWhatItCannotReduce)
{
    ScopedModalAnswerer boxes;
    CDib empty, out;
    EXPECT_FALSE(CDib::DitherTo8Bit(empty, out));

    // A bit-field picture whose masks are not in the file: the pixel rows begin right after the
    // 40-byte header, where the masks should be.
    for (std::uint16_t depth : { 16, 32 }) {
        BmpRecipe r;
        r.bitCount = depth;
        r.compression = platform::kCompressionBitFields;
        r.offBits = 14 + 40;
        r.pixels.assign(platform::DibRowSize(r.width, depth) * r.height, 0);
        CDib source, reduced;
        ASSERT_TRUE(LoadRecipe(source, r));
        EXPECT_FALSE(CDib::DitherTo8Bit(source, reduced)) << depth;
        EXPECT_EQ(reduced.Buffer(), nullptr);
    }
    EXPECT_TRUE(boxes.Texts().empty());

    // A picture is not reduced into itself.
    BmpRecipe colour;
    CDib self;
    ASSERT_TRUE(LoadRecipe(self, colour));
    EXPECT_FALSE(CDib::DitherTo8Bit(self, self));
    EXPECT_EQ(self.BitCount(), 24);

    // A picture made in memory whose block is shorter than its rows: false, no message.
    CDib made;
    made.SetLength(1078 + 10);
    ASSERT_TRUE(made.AllocBuffer(CDib::Alloc::New));
    ASSERT_TRUE(made.InitCubePicture(4, 4)); // a proper picture first ...
    made.InfoHeader()->biHeight = 100; // ... that then claims more rows than it holds
    CDib reduced;
    EXPECT_FALSE(CDib::DitherTo8Bit(made, reduced));
    EXPECT_TRUE(boxes.Texts().empty());
}

TEST(ColourCube, PicturesTooLargeForALengthAreRefusedWithTheAllocationMessage)
{
    ScopedModalAnswerer boxes;
    struct Case {
        std::int64_t width, height;
        bool message;
    };
    const Case cases[] = {
        { 150, std::int64_t { 1 } << 31, true }, // a height no header can state
        { std::int64_t { 1 } << 31, 1, true }, // a width no header can state
        { 0x7FFF0000, 3, true }, // rows too wide for a length
        { 150, 30000000, true }, // 4.5e9 bytes
        { 0, 90, false },
        { 150, -1, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        SCOPED_TRACE(c.height);
        boxes.Clear();
        CDib picture;
        EXPECT_FALSE(picture.InitCubePicture(c.width, c.height));
        EXPECT_EQ(boxes.Texts().size(), c.message ? 1u : 0u);
        EXPECT_EQ(picture.Length(), 0u);
        EXPECT_EQ(picture.Buffer(), nullptr);
    }

    // A plug-in picture whose reduction would not fit a 32-bit length: 4 bits of 70000 x 70000
    // pixels fit into 2.45e9 bytes, their 8-bit form does not.
    const std::uint64_t rows = platform::DibRowSize(70000, 4) * 70000;
    platform::MemoryHandle header = platform::AllocateBlock(40 + 64);
    platform::MemoryHandle pixels = platform::AllocateBlock(rows);
    if (!pixels)
        GTEST_SKIP() << "no memory for the large source";
    auto* info = reinterpret_cast<platform::BitmapInfoHeader*>(platform::LockBlock(header));
    *info = platform::BitmapInfoHeader { 40, 70000, 70000, 1, 4, 0, 0, 0, 0, 0, 0 };
    boxes.Clear();
    {
        CDib source, reduced;
        ASSERT_TRUE(source.FromHandles(pixels, header));
        EXPECT_FALSE(CDib::DitherTo8Bit(source, reduced));
        EXPECT_EQ(boxes.Texts(), std::vector<std::string> { CDib::kAllocMessage });
    }
    platform::FreeBlock(header);
    platform::FreeBlock(pixels);
}

TEST(ColourCube, SnapToCubeMapsEachPaletteColourToItsNearestCubeEntry)
{
    BmpRecipe r;
    r.width = 4;
    r.height = 2;
    r.bitCount = 8;
    r.colours.assign(256, platform::RgbQuad {});
    r.colours[1] = platform::RgbQuad { 230, 26, 25, 0 }; // -> 11
    r.colours[2] = platform::RgbQuad { 255, 255, 255, 0 }; // -> 215
    r.colours[3] = platform::RgbQuad { 100, 0, 200, 0 }; // red 200 -> 4, blue 100 -> 2: 146
    r.pixels = { 1, 2, 3, 0, 3, 2, 1, 0 };
    CDib dib;
    ASSERT_TRUE(LoadRecipe(dib, r));
    ASSERT_TRUE(dib.SnapToCube());
    EXPECT_EQ(std::vector<std::uint8_t>(dib.Bits(), dib.Bits() + 8),
        (std::vector<std::uint8_t> { 11, 215, 146, 0, 146, 215, 11, 0 }));
    EXPECT_EQ(dib.ColourTable()[146].rgbRed, 204);
    EXPECT_EQ(dib.ColourTable()[146].rgbBlue, 102);
    EXPECT_EQ(dib.Palette()->palPalEntry[11].blue, 255);

    // A picture already in the cube keeps every index.
    BmpRecipe cube;
    cube.width = 216;
    cube.height = 1;
    cube.bitCount = 8;
    cube.colours = CubeColourTable();
    for (int i = 0; i < 216; ++i)
        cube.pixels.push_back(static_cast<std::uint8_t>(i));
    CDib inCube;
    ASSERT_TRUE(LoadRecipe(inCube, cube));
    ASSERT_TRUE(inCube.SnapToCube());
    for (int i = 0; i < 216; ++i)
        ASSERT_EQ(inCube.Bits()[i], i);

    // Compressed rows are not bytes of pixels: they are left alone and the snap refuses.
    BmpRecipe rle;
    rle.width = 4;
    rle.height = 1;
    rle.bitCount = 8;
    rle.compression = platform::kCompressionRle8;
    rle.colours.assign(256, platform::RgbQuad { 255, 255, 255, 0 });
    rle.pixels = { 4, 1, 0, 1 };
    CDib compressed;
    ASSERT_TRUE(LoadRecipe(compressed, rle));
    EXPECT_FALSE(compressed.SnapToCube());
    EXPECT_EQ(std::vector<std::uint8_t>(compressed.Bits(), compressed.Bits() + 4),
        (std::vector<std::uint8_t> { 4, 1, 0, 1 }));

    // Other depths are left as they are.
    BmpRecipe colour;
    colour.pixels = Uniform24(2, 2, 7, 8, 9);
    CDib dib24;
    ASSERT_TRUE(LoadRecipe(dib24, colour));
    ASSERT_TRUE(dib24.SnapToCube());
    EXPECT_EQ(dib24.Bits()[0], 7);
    EXPECT_EQ(dib24.Palette()->palNumEntries, 0);
}

} // namespace

// The reduction for samples dithers every pixel of an odd size: the last column and row are
// dithered with their neighbours instead of left black as DitherTo8Bit leaves them. Yellow is
// a cube colour, so every pixel must be yellow.
TEST(ColourCube, ReduceToCubeLeavesNoBlackEdgeAtAnySize)
{
    const std::uint8_t yellow = 36 * 5 + 6 * 5;
    struct Case {
        int width, height, toWidth, toHeight;
    };
    const Case cases[] = { { 1, 1, 1, 1 }, { 3, 3, 3, 3 }, { 99, 61, 99, 61 },
        { 200, 113, 150, 90 }, { 151, 91, 150, 90 }, { 299, 179, 150, 90 }, { 300, 180, 151, 91 },
        { 75, 45, 150, 90 } };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
            << c.width << "x" << c.height << " to " << c.toWidth << "x" << c.toHeight);
        BmpRecipe recipe;
        recipe.width = c.width;
        recipe.height = c.height;
        recipe.pixels = Uniform24(c.width, c.height, 0, 255, 255);
        CDib source, reduced;
        ASSERT_TRUE(LoadRecipe(source, recipe));
        ASSERT_TRUE(CDib::ReduceToCube(source, { c.toWidth, c.toHeight }, reduced));
        ASSERT_EQ(reduced.Width(), c.toWidth);
        ASSERT_EQ(reduced.Height(), c.toHeight);
        int wrong = 0;
        for (int y = 0; y < c.toHeight; ++y)
            for (int x = 0; x < c.toWidth; ++x)
                wrong += IndexAt(reduced, x, y) != yellow;
        EXPECT_EQ(wrong, 0);
        EXPECT_EQ(reduced.ColourTable()[yellow].rgbRed, 255);
    }
}

// Lines one pixel high, alternately black and white, reduced to a quarter: each sample pixel
// averages two of each, a grey of 128 (level 2, fraction 2), dithered two up and two down in
// every block. Dropping rows would give all black or all white.
TEST(ColourCube, ReduceToCubeAveragesInsteadOfDroppingPixels)
{
    const int width = 8, height = 8;
    BmpRecipe recipe;
    recipe.width = width;
    recipe.height = height;
    for (int y = 0; y < height; ++y) {
        const std::uint8_t v = y % 2 ? 255 : 0;
        const std::vector<std::uint8_t> row = Uniform24(width, 1, v, v, v);
        recipe.pixels.insert(recipe.pixels.end(), row.begin(), row.end());
    }
    CDib source, reduced;
    ASSERT_TRUE(LoadRecipe(source, recipe));
    ASSERT_TRUE(CDib::ReduceToCube(source, { 2, 2 }, reduced));
    EXPECT_EQ(Block(reduced, 0, 0), (std::array<int, 4> { 86, 129, 129, 86 }));
}

TEST(ColourCube, ReduceToCubeRefusesWhatDitherTo8BitRefuses)
{
    ScopedModalAnswerer boxes;
    CDib empty, out;
    EXPECT_FALSE(CDib::ReduceToCube(empty, { 150, 90 }, out));
    BmpRecipe recipe;
    recipe.width = 2;
    recipe.height = 2;
    recipe.pixels = Uniform24(2, 2, 1, 2, 3);
    CDib source;
    ASSERT_TRUE(LoadRecipe(source, recipe));
    EXPECT_FALSE(CDib::ReduceToCube(source, { 0, 90 }, out));
    EXPECT_FALSE(CDib::ReduceToCube(source, { 150, 90 }, source));
    EXPECT_TRUE(boxes.Texts().empty());
}
