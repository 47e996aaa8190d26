#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "platform/Bitmap.h"
#include "platform/Dc.h"
#include "platform/Dib.h"
#include "platform/Palette.h"
#include "support/PixelSurface.h"

using platform::Bitmap;
using platform::BitmapInfoHeader;
using platform::ColorRef;
using platform::Dc;
using platform::DibColors;
using platform::Palette;
using platform::PaletteEntry;
using platform::Rop;

namespace {

constexpr ColorRef kGrey = 0x808080;

// A DIB as the callers hold it: header and colour table in one buffer, rows in another.
struct Dib {
    std::vector<std::uint8_t> info;
    std::vector<std::uint8_t> bits;
    int width;
    int height;
    int bitCount;

    Dib(int w, int h, int depth, int tableEntries = -1)
        : width(w)
        , height(h)
        , bitCount(depth)
    {
        const int colours = tableEntries < 0 ? platform::DibColorCount(depth) : tableEntries;
        // One byte more than needed, so that the header sits at an odd address as inside a
        // BMP file image (14 bytes in).
        info.assign(1 + 40 + 4 * colours, 0);
        BitmapInfoHeader header;
        header.biWidth = w;
        header.biHeight = h;
        header.biBitCount = static_cast<std::uint16_t>(depth);
        header.biClrUsed = tableEntries < 0 ? 0 : static_cast<std::uint32_t>(tableEntries);
        platform::WriteInfoHeader(Info(), header);
        bits.assign(platform::DibRowSize(w, depth) * (h < 0 ? -h : h), 0);
    }
    std::uint8_t* Info() { return info.data() + 1; }
    std::uint8_t* Table() { return Info() + 40; }
    void SetColour(int index, int red, int green, int blue)
    {
        std::uint8_t* q = Table() + 4 * index;
        q[0] = static_cast<std::uint8_t>(blue);
        q[1] = static_cast<std::uint8_t>(green);
        q[2] = static_cast<std::uint8_t>(red);
        q[3] = 0;
    }
    // Stored row r (0 = the bottom row of a bottom-up DIB).
    std::uint8_t* Row(int r) { return bits.data() + platform::DibRowSize(width, bitCount) * r; }
    BitmapInfoHeader Header() { return platform::ReadInfoHeader(Info()); }
};

int Level(int k)
{
    return k * 51;
}

std::vector<PaletteEntry> CubeEntries()
{
    std::vector<PaletteEntry> entries(256);
    for (int i = 0; i < 216; ++i)
        entries[i] = { static_cast<std::uint8_t>(Level(i / 36)),
            static_cast<std::uint8_t>(Level(i / 6 % 6)), static_cast<std::uint8_t>(Level(i % 6)),
            0 };
    return entries;
}

// An 8-bit cube picture of 7 x 5 (rows padded to 8 bytes) whose pixel (x, stored row r) has
// index (r * 7 + x) * 6 % 216, so that most of the cube appears.
Dib CubePicture()
{
    Dib dib(7, 5, 8);
    const auto cube = CubeEntries();
    for (int i = 0; i < 256; ++i)
        dib.SetColour(i, cube[i].red, cube[i].green, cube[i].blue);
    for (int r = 0; r < 5; ++r)
        for (int x = 0; x < 7; ++x)
            dib.Row(r)[x] = static_cast<std::uint8_t>((r * 7 + x) * 6 % 216 + (r * 7 + x) / 36);
    return dib;
}

} // namespace

TEST(Dib, HeaderReadsAndWritesAtAnyAddress)
{
    std::uint8_t buffer[41] = {};
    BitmapInfoHeader header;
    header.biWidth = 150;
    header.biHeight = -90;
    header.biBitCount = 8;
    header.biSizeImage = 13680;
    header.biClrUsed = 7;
    platform::WriteInfoHeader(buffer + 1, header);
    EXPECT_EQ(buffer[1], 40);
    EXPECT_EQ(buffer[5], 150);
    EXPECT_EQ(buffer[9 + 3], 0xFF) << "negative height";
    EXPECT_EQ(buffer[15], 8);
    const BitmapInfoHeader back = platform::ReadInfoHeader(buffer + 1);
    EXPECT_EQ(back.biWidth, 150);
    EXPECT_EQ(back.biHeight, -90);
    EXPECT_EQ(back.biSizeImage, 13680u);
    EXPECT_EQ(back.biClrUsed, 7u);
    EXPECT_EQ(platform::DibRowSize(150, 8), 152u);
    EXPECT_EQ(platform::DibRowSize(7, 24), 24u);
    EXPECT_EQ(platform::DibRowSize(9, 4), 8u);
    EXPECT_EQ(platform::DibRowSize(33, 1), 8u);
}

TEST(Dib, CubePictureRoundTripsThroughATrueColourBitmap)
{
    Dib picture = CubePicture();
    auto bitmap = Bitmap::Create(7, 5, 1, 24);
    Dc dc;
    dc.SelectBitmap(bitmap.get());
    const auto cube = CubeEntries();
    Palette palette(cube);
    EXPECT_EQ(dc.SelectPalette(&palette), nullptr);
    EXPECT_EQ(dc.RealizePalette(), 256);
    ASSERT_EQ(platform::SetDIBitsToDevice(dc, 0, 0, 7, 5, 0, 0, 0, 5, picture.bits.data(),
                  picture.Info(), DibColors::Rgb, picture.bits.size()),
        5);
    // The bottom stored row is the bottom of the picture.
    EXPECT_EQ(dc.GetPixel(0, 4), platform::Rgb(0, 0, 0));
    EXPECT_EQ(dc.GetPixel(1, 4), platform::Rgb(0, Level(1), 0));

    Dib back(7, 5, 8);
    std::fill(back.bits.begin(), back.bits.end(), 0xEE);
    EXPECT_EQ(platform::GetDIBits(dc, *bitmap, 0, 5, nullptr, back.Info(), DibColors::Rgb), 5);
    EXPECT_EQ(back.Header().biSizeImage, 40u);
    ASSERT_EQ(platform::GetDIBits(dc, *bitmap, 0, 5, back.bits.data(), back.Info(), DibColors::Rgb,
                  back.bits.size()),
        5);
    for (int r = 0; r < 5; ++r) {
        for (int x = 0; x < 7; ++x)
            EXPECT_EQ(back.Row(r)[x], picture.Row(r)[x]) << "pixel " << x << " of row " << r;
        EXPECT_EQ(back.Row(r)[7], 0) << "row padding is zero";
    }
    EXPECT_EQ(std::memcmp(back.Table(), picture.Table(), 4 * 216), 0) << "colour table";
}

TEST(Dib, ReadBackTakesTheNearestEntryOfTheContextPalette)
{
    PixelSurface surface(4, 1);
    surface.dc.SetPixel(0, 0, platform::Rgb(250, 5, 5)); // near red
    surface.dc.SetPixel(1, 0, platform::Rgb(40, 40, 40)); // near cube level 1 grey
    surface.dc.SetPixel(2, 0, platform::Rgb(255, 255, 255));
    surface.dc.SetPixel(3, 0, platform::Rgb(0, 0, 0));

    // Without a palette of its own the context reads into the 20 static colours.
    Dib withDefault(4, 1, 8);
    ASSERT_EQ(platform::GetDIBits(surface.dc, *surface.bitmap, 0, 1, withDefault.bits.data(),
                  withDefault.Info(), DibColors::Rgb),
        1);
    EXPECT_EQ(withDefault.Row(0)[0], 13) << "static red";
    EXPECT_EQ(withDefault.Row(0)[2], 19) << "static white";
    EXPECT_EQ(withDefault.Row(0)[3], 0);

    const auto cube = CubeEntries();
    Palette palette(cube);
    surface.dc.SelectPalette(&palette);
    surface.dc.RealizePalette();
    Dib withCube(4, 1, 8);
    ASSERT_EQ(platform::GetDIBits(surface.dc, *surface.bitmap, 0, 1, withCube.bits.data(),
                  withCube.Info(), DibColors::Rgb),
        1);
    EXPECT_EQ(withCube.Row(0)[0], 180) << "5 * 36";
    EXPECT_EQ(withCube.Row(0)[1], 43) << "36 + 6 + 1";
    EXPECT_EQ(withCube.Row(0)[2], 215);
    EXPECT_EQ(withCube.Row(0)[3], 0);
    // With palette indexes as colours the table holds 0, 1, 2, ...
    Dib indexes(4, 1, 8);
    platform::GetDIBits(surface.dc, *surface.bitmap, 0, 1, nullptr, indexes.Info(), DibColors::Pal);
    EXPECT_EQ(indexes.Table()[2 * 5], 5);
    EXPECT_EQ(indexes.Table()[2 * 5 + 1], 0);
}

TEST(Dib, GetBitsAtOtherDepthsAndBands)
{
    PixelSurface surface(3, 3);
    surface.dc.FillRect(platform::Rect { 0, 0, 3, 1 }, platform::Brush(0x0000FF)); // top row red
    surface.dc.FillRect(platform::Rect { 0, 2, 3, 3 }, platform::Brush(0xFFFFFF)); // bottom white
    Dib full(3, 3, 24);
    ASSERT_EQ(platform::GetDIBits(
                  surface.dc, *surface.bitmap, 0, 3, full.bits.data(), full.Info(), DibColors::Rgb),
        3);
    EXPECT_EQ(full.Row(0)[0], 0xFF) << "bottom row first";
    EXPECT_EQ(full.Row(2)[0], 0x00);
    EXPECT_EQ(full.Row(2)[2], 0xFF) << "red is the third byte";
    EXPECT_EQ(full.Row(1)[3], 0x80);

    // Scan line 2 only (the top row), into a buffer of one row.
    Dib band(3, 3, 24);
    std::vector<std::uint8_t> one(platform::DibRowSize(3, 24));
    EXPECT_EQ(platform::GetDIBits(surface.dc, *surface.bitmap, 2, 5, one.data(), band.Info(),
                  DibColors::Rgb, one.size()),
        1);
    EXPECT_EQ(one[2], 0xFF);
    // A buffer that cannot hold the lines asked for is refused untouched.
    std::vector<std::uint8_t> shortBuffer(5, 0xAB);
    EXPECT_EQ(platform::GetDIBits(surface.dc, *surface.bitmap, 0, 3, shortBuffer.data(),
                  band.Info(), DibColors::Rgb, shortBuffer.size()),
        0);
    EXPECT_EQ(shortBuffer[0], 0xAB);

    // Top-down: the first row is the top.
    Dib topDown(3, -3, 4);
    ASSERT_EQ(platform::GetDIBits(surface.dc, *surface.bitmap, 0, 3, topDown.bits.data(),
                  topDown.Info(), DibColors::Rgb),
        3);
    EXPECT_EQ(topDown.Row(0)[0], 0x99) << "red is entry 9 of the 16 colours";
    EXPECT_EQ(topDown.Row(1)[0], 0x88);
    EXPECT_EQ(topDown.Row(2)[0], 0xFF);
    EXPECT_EQ(topDown.Row(2)[1], 0xF0);

    Dib mono(3, 3, 1);
    ASSERT_EQ(platform::GetDIBits(
                  surface.dc, *surface.bitmap, 0, 3, mono.bits.data(), mono.Info(), DibColors::Rgb),
        3);
    EXPECT_EQ(mono.Row(0)[0], 0xE0) << "white bottom row";
    EXPECT_EQ(mono.Row(2)[0], 0x00);
    EXPECT_EQ(mono.Table()[4], 0xFF);
}

TEST(Dib, GetBitsRefusesWhatItCannotDo)
{
    PixelSurface surface(4, 2);
    std::vector<std::uint8_t> bits(64);
    // Asked for the header only (depth 0): the bitmap's own format.
    Dib headerOnly(1, 1, 0);
    EXPECT_EQ(platform::GetDIBits(
                  surface.dc, *surface.bitmap, 0, 2, nullptr, headerOnly.Info(), DibColors::Rgb),
        2);
    EXPECT_EQ(headerOnly.Header().biWidth, 4);
    EXPECT_EQ(headerOnly.Header().biBitCount, 24);
    EXPECT_EQ(headerOnly.Header().biSizeImage, 24u);

    Dib wrongWidth(5, 2, 8);
    EXPECT_EQ(platform::GetDIBits(surface.dc, *surface.bitmap, 0, 2, bits.data(), wrongWidth.Info(),
                  DibColors::Rgb),
        0);
    Dib oddDepth(4, 2, 3);
    EXPECT_EQ(platform::GetDIBits(
                  surface.dc, *surface.bitmap, 0, 2, bits.data(), oddDepth.Info(), DibColors::Rgb),
        0);
    EXPECT_EQ(platform::GetDIBits(
                  surface.dc, *surface.bitmap, 0, 2, bits.data(), nullptr, DibColors::Rgb),
        0);
    // Compressed rows are not produced: the size query says 0 and the read fails.
    Dib rle(4, 2, 8);
    BitmapInfoHeader header = rle.Header();
    header.biCompression = platform::kCompressionRle8;
    platform::WriteInfoHeader(rle.Info(), header);
    EXPECT_EQ(
        platform::GetDIBits(surface.dc, *surface.bitmap, 0, 2, nullptr, rle.Info(), DibColors::Rgb),
        2);
    EXPECT_EQ(rle.Header().biSizeImage, 0u);
    EXPECT_EQ(platform::GetDIBits(
                  surface.dc, *surface.bitmap, 0, 2, bits.data(), rle.Info(), DibColors::Rgb),
        0);
    Dib pastTheEnd(4, 2, 8);
    EXPECT_EQ(platform::GetDIBits(surface.dc, *surface.bitmap, 2, 1, bits.data(), pastTheEnd.Info(),
                  DibColors::Rgb),
        0);
}

TEST(Dib, SetToDeviceTakesSourceRectangleAndBands)
{
    // 4 x 3, 4 bits: stored row r, pixel x has colour index r * 4 + x + 1 of a table where
    // index i is the grey (i * 16).
    Dib dib(4, 3, 4);
    for (int i = 0; i < 16; ++i)
        dib.SetColour(i, i * 16, i * 16, i * 16);
    for (int r = 0; r < 3; ++r)
        for (int x = 0; x < 4; ++x)
            dib.Row(r)[x / 2] |= static_cast<std::uint8_t>((r * 4 + x + 1) << (x % 2 ? 0 : 4));
    const auto grey = [](int index) { return platform::Rgb(index * 16, index * 16, index * 16); };

    PixelSurface whole(6, 4);
    ASSERT_EQ(platform::SetDIBitsToDevice(
                  whole.dc, 1, 1, 4, 3, 0, 0, 0, 3, dib.bits.data(), dib.Info(), DibColors::Rgb),
        3);
    EXPECT_EQ(whole.dc.GetPixel(1, 3), grey(1)) << "stored row 0 is at the bottom";
    EXPECT_EQ(whole.dc.GetPixel(4, 1), grey(12));
    EXPECT_EQ(whole.dc.GetPixel(0, 0), kGrey);
    EXPECT_EQ(whole.dc.GetPixel(5, 3), kGrey);

    // Source rectangle (1, 1)-(3, 3) in DIB coordinates: columns 1..2 of stored rows 1..2.
    PixelSurface part(4, 4);
    platform::SetDIBitsToDevice(
        part.dc, 0, 0, 2, 2, 1, 1, 0, 3, dib.bits.data(), dib.Info(), DibColors::Rgb);
    EXPECT_EQ(part.dc.GetPixel(0, 0), grey(10));
    EXPECT_EQ(part.dc.GetPixel(1, 1), grey(7));
    EXPECT_EQ(part.dc.GetPixel(2, 0), kGrey);
    EXPECT_EQ(part.dc.GetPixel(0, 2), kGrey);

    // A band: the buffer holds stored row 1 only.
    PixelSurface band(4, 3);
    EXPECT_EQ(platform::SetDIBitsToDevice(band.dc, 0, 0, 4, 3, 0, 0, 1, 1, dib.Row(1), dib.Info(),
                  DibColors::Rgb, platform::DibRowSize(4, 4)),
        1);
    EXPECT_EQ(band.Row(0, { { kGrey, '.' } }), "....");
    EXPECT_EQ(band.dc.GetPixel(0, 1), grey(5));
    EXPECT_EQ(band.Row(2, { { kGrey, '.' } }), "....");
}

TEST(Dib, DepthsAndTopDownDraw)
{
    struct Case {
        const char* name;
        int depth;
        std::vector<std::uint8_t> row; // one stored row of 2 pixels
        ColorRef first;
        ColorRef second;
    };
    const std::vector<Case> cases = {
        { "1 bit", 1, { 0x40, 0, 0, 0 }, 0x0000FF, 0x00FF00 },
        { "4 bits", 4, { 0x10, 0, 0, 0 }, 0x00FF00, 0x0000FF },
        { "8 bits", 8, { 1, 0, 0, 0 }, 0x00FF00, 0x0000FF },
        { "16 bits", 16, { 0x00, 0x7C, 0xE0, 0x03 }, 0x0000FF, 0x00FF00 },
        { "24 bits", 24, { 0xFF, 0, 0, 0, 0xFF, 0, 0, 0 }, 0xFF0000, 0x00FF00 },
        { "32 bits", 32, { 0, 0, 0xFF, 0, 0xFF, 0xFF, 0xFF, 0 }, 0x0000FF, 0xFFFFFF },
    };
    for (const Case& c : cases) {
        Dib dib(2, -1, c.depth);
        if (c.depth <= 8) {
            dib.SetColour(0, 255, 0, 0);
            dib.SetColour(1, 0, 255, 0);
        }
        ASSERT_LE(dib.bits.size(), c.row.size()) << c.name;
        std::copy_n(c.row.begin(), dib.bits.size(), dib.bits.begin());
        PixelSurface surface(2, 1);
        EXPECT_EQ(platform::StretchDIBits(surface.dc, 0, 0, 2, 1, 0, 0, 2, 1, dib.bits.data(),
                      dib.Info(), DibColors::Rgb, Rop::SrcCopy),
            1)
            << c.name;
        EXPECT_EQ(surface.dc.GetPixel(0, 0), c.first) << c.name;
        EXPECT_EQ(surface.dc.GetPixel(1, 0), c.second) << c.name;
    }
}

TEST(Dib, StretchScalesTheSourceRectangle)
{
    // 2 x 2, 8 bits: bottom row red green, top row blue white.
    Dib dib(2, 2, 8);
    dib.SetColour(1, 255, 0, 0);
    dib.SetColour(2, 0, 255, 0);
    dib.SetColour(3, 0, 0, 255);
    dib.SetColour(4, 255, 255, 255);
    dib.Row(0)[0] = 1;
    dib.Row(0)[1] = 2;
    dib.Row(1)[0] = 3;
    dib.Row(1)[1] = 4;
    PixelSurface surface(5, 4);
    EXPECT_EQ(platform::StretchDIBits(surface.dc, 0, 0, 4, 4, 0, 0, 2, 2, dib.bits.data(),
                  dib.Info(), DibColors::Rgb, Rop::SrcCopy),
        2);
    EXPECT_EQ(surface.Picture(), "UUWW.\nUUWW.\nRRGG.\nRRGG.\n");
    // ySrc counts from the bottom: (1, 0, 1, 1) is the green pixel.
    PixelSurface one(3, 3);
    platform::StretchDIBits(
        one.dc, 0, 0, 3, 3, 1, 0, 1, 1, dib.bits.data(), dib.Info(), DibColors::Rgb, Rop::SrcCopy);
    EXPECT_EQ(one.Picture(), "GGG\nGGG\nGGG\n");
    // A source reaching past the picture draws only the part inside, in proportion.
    PixelSurface past(4, 2);
    platform::StretchDIBits(
        past.dc, 0, 0, 4, 2, 1, 0, 2, 1, dib.bits.data(), dib.Info(), DibColors::Rgb, Rop::SrcCopy);
    EXPECT_EQ(past.Picture(), "GG..\nGG..\n");
}

TEST(Dib, MalformedInputIsRefusedWithoutDrawing)
{
    const auto refused = [](Dib& dib, std::size_t size, const char* name) {
        PixelSurface surface(4, 4);
        EXPECT_EQ(platform::StretchDIBits(surface.dc, 0, 0, 4, 4, 0, 0, 2, 2, dib.bits.data(),
                      dib.Info(), DibColors::Rgb, Rop::SrcCopy, size),
            0)
            << name;
        EXPECT_EQ(platform::SetDIBitsToDevice(surface.dc, 0, 0, 2, 2, 0, 0, 0, 2, dib.bits.data(),
                      dib.Info(), DibColors::Rgb, size),
            0)
            << name;
        EXPECT_TRUE(platform::DibToImage(dib.bits.data(), dib.Info(), DibColors::Rgb, nullptr, size)
                        .isNull())
            << name;
        EXPECT_EQ(surface.Picture(), "....\n....\n....\n....\n") << name;
    };
    const auto withHeader = [](auto change) {
        Dib dib(2, 2, 8);
        BitmapInfoHeader header = dib.Header();
        change(header);
        platform::WriteInfoHeader(dib.Info(), header);
        return dib;
    };
    Dib shortBits(2, 2, 8);
    refused(shortBits, shortBits.bits.size() - 1, "bits one byte short");
    Dib zeroWidth = withHeader([](BitmapInfoHeader& h) { h.biWidth = 0; });
    refused(zeroWidth, platform::kUnknownSize, "zero width");
    Dib zeroHeight = withHeader([](BitmapInfoHeader& h) { h.biHeight = 0; });
    refused(zeroHeight, platform::kUnknownSize, "zero height");
    Dib huge = withHeader([](BitmapInfoHeader& h) { h.biWidth = 100000; });
    refused(huge, 8, "huge width");
    Dib depth = withHeader([](BitmapInfoHeader& h) { h.biBitCount = 7; });
    refused(depth, platform::kUnknownSize, "depth 7");
    Dib rle = withHeader([](BitmapInfoHeader& h) { h.biCompression = platform::kCompressionRle8; });
    refused(rle, platform::kUnknownSize, "RLE8");
    Dib headerSize = withHeader([](BitmapInfoHeader& h) { h.biSize = 12; });
    refused(headerSize, platform::kUnknownSize, "core header");

    PixelSurface surface(2, 2);
    Dib fine(2, 2, 8);
    EXPECT_EQ(platform::StretchDIBits(surface.dc, 0, 0, 2, 2, 0, 0, 2, 2, nullptr, fine.Info(),
                  DibColors::Rgb, Rop::SrcCopy),
        0);
    EXPECT_EQ(platform::SetDIBitsToDevice(surface.dc, 0, 0, 2, 2, 0, 0, 5, 1, fine.bits.data(),
                  fine.Info(), DibColors::Rgb),
        0)
        << "first scan line past the picture";
}

TEST(Dib, ShortColourTableOnlyReadsItsEntries)
{
    // 8 bits with 2 colours in use: the table is 2 entries long; indexes past it are black.
    Dib dib(3, 1, 8, 2);
    dib.SetColour(0, 0, 0, 255);
    dib.SetColour(1, 255, 255, 0);
    dib.Row(0)[0] = 1;
    dib.Row(0)[1] = 0;
    dib.Row(0)[2] = 200;
    const QImage image = platform::DibToImage(
        dib.bits.data(), dib.Info(), DibColors::Rgb, nullptr, dib.bits.size());
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.pixel(0, 0) & 0xFFFFFF, 0xFFFF00u);
    EXPECT_EQ(image.pixel(1, 0) & 0xFFFFFF, 0x0000FFu);
    EXPECT_EQ(image.pixel(2, 0) & 0xFFFFFF, 0u);
}

// Given the size of the block that holds header and table, every call reads only the table
// entries inside it; those beyond (here bytes of 0xFF that belong to something else) are black.
TEST(Dib, ColourEntriesOutsideTheInfoBlockReadAsBlack)
{
    Dib dib(3, 1, 8);
    std::fill(dib.Table(), dib.Table() + 1024, std::uint8_t { 0xFF });
    dib.SetColour(0, 0, 0, 255);
    dib.SetColour(1, 255, 255, 0);
    dib.Row(0)[0] = 1;
    dib.Row(0)[1] = 0;
    dib.Row(0)[2] = 5;
    const std::size_t bits = dib.bits.size();
    using Draw = std::function<bool(PixelSurface&, std::size_t)>;
    const std::pair<const char*, Draw> calls[] = {
        { "SetDIBitsToDevice",
            [&](PixelSurface& s, std::size_t info) {
                return platform::SetDIBitsToDevice(s.dc, 0, 0, 3, 1, 0, 0, 0, 1, dib.bits.data(),
                           dib.Info(), DibColors::Rgb, bits, info)
                    == 1;
            } },
        { "StretchDIBits",
            [&](PixelSurface& s, std::size_t info) {
                return platform::StretchDIBits(s.dc, 0, 0, 3, 1, 0, 0, 3, 1, dib.bits.data(),
                           dib.Info(), DibColors::Rgb, Rop::SrcCopy, bits, info)
                    == 1;
            } },
        { "CreateDIBitmap",
            [&](PixelSurface& s, std::size_t info) {
                std::unique_ptr<Bitmap> bitmap = platform::CreateDIBitmap(s.dc, dib.Info(), true,
                    dib.bits.data(), dib.Info(), DibColors::Rgb, bits, info);
                if (!bitmap)
                    return false;
                Dc reader;
                reader.SelectBitmap(bitmap.get());
                for (int x = 0; x < 3; ++x)
                    s.dc.SetPixel(x, 0, reader.GetPixel(x, 0));
                reader.SelectBitmap(nullptr);
                return true;
            } },
        { "DibToImage",
            [&](PixelSurface& s, std::size_t info) {
                const QImage image = platform::DibToImage(
                    dib.bits.data(), dib.Info(), DibColors::Rgb, nullptr, bits, info);
                for (int x = 0; x < image.width(); ++x)
                    s.dc.SetPixel(x, 0,
                        platform::Rgb(qRed(image.pixel(x, 0)), qGreen(image.pixel(x, 0)),
                            qBlue(image.pixel(x, 0))));
                return !image.isNull();
            } },
    };
    for (const auto& [name, draw] : calls) {
        SCOPED_TRACE(name);
        PixelSurface surface(3, 1);
        ASSERT_TRUE(draw(surface, 40 + 2 * 4));
        EXPECT_EQ(surface.dc.GetPixel(0, 0), platform::Rgb(255, 255, 0));
        EXPECT_EQ(surface.dc.GetPixel(1, 0), platform::Rgb(0, 0, 255));
        EXPECT_EQ(surface.dc.GetPixel(2, 0), platform::Rgb(0, 0, 0));
        // A block too short for the header itself is no picture.
        PixelSurface untouched(3, 1);
        EXPECT_FALSE(draw(untouched, 39));
        EXPECT_EQ(untouched.Picture(), "...\n");
    }
}

TEST(Dib, PaletteIndexColours)
{
    // The table holds 16-bit indexes into the context's palette.
    const std::vector<PaletteEntry> entries
        = { { 0, 0, 0, 0 }, { 10, 20, 30, 0 }, { 200, 100, 50, 0 } };
    Palette palette(entries);
    PixelSurface surface(2, 1);
    surface.dc.SelectPalette(&palette);
    Dib dib(2, 1, 8);
    dib.Table()[0] = 2; // entry 0 of the table: palette index 2
    dib.Table()[2] = 1; // entry 1: palette index 1
    dib.Row(0)[0] = 0;
    dib.Row(0)[1] = 1;
    platform::SetDIBitsToDevice(
        surface.dc, 0, 0, 2, 1, 0, 0, 0, 1, dib.bits.data(), dib.Info(), DibColors::Pal);
    EXPECT_EQ(surface.dc.GetPixel(0, 0), platform::Rgb(200, 100, 50));
    EXPECT_EQ(surface.dc.GetPixel(1, 0), platform::Rgb(10, 20, 30));
}

TEST(Dib, CreateDIBitmapMakesAContextCompatibleBitmap)
{
    Dib picture = CubePicture();
    auto screenLike = Bitmap::Create(1, 1, 1, 24);
    Dc dc;
    // A fresh memory context makes monochrome bitmaps; with a colour bitmap selected, colour.
    auto mono
        = platform::CreateDIBitmap(dc, picture.Info(), false, nullptr, nullptr, DibColors::Rgb);
    ASSERT_TRUE(mono);
    EXPECT_TRUE(mono->IsMonochrome());
    dc.SelectBitmap(screenLike.get());
    auto colour = platform::CreateDIBitmap(dc, picture.Info(), true, picture.bits.data(),
        picture.Info(), DibColors::Rgb, picture.bits.size());
    ASSERT_TRUE(colour);
    EXPECT_FALSE(colour->IsMonochrome());
    EXPECT_EQ(colour->Info().width, 7);
    EXPECT_EQ(colour->Info().height, 5);
    EXPECT_EQ(colour->ConstImage().pixel(1, 4) & 0xFFFFFF, 0x003300u);
    EXPECT_EQ(
        colour->ConstImage().pixel(6, 0) & 0xFFFFFF, qRgb(Level(5), Level(4), Level(0)) & 0xFFFFFF);

    Dib bad(7, 5, 8);
    EXPECT_FALSE(
        platform::CreateDIBitmap(dc, bad.Info(), true, nullptr, bad.Info(), DibColors::Rgb));
    BitmapInfoHeader zero;
    std::uint8_t zeroBytes[40];
    platform::WriteInfoHeader(zeroBytes, zero);
    EXPECT_FALSE(platform::CreateDIBitmap(dc, zeroBytes, false, nullptr, nullptr, DibColors::Rgb));
}
