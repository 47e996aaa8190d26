// CDib meeting the drawing layer: capture from a memory context, device bitmaps, drawing.
#include "images/CDib.h"

#include "platform/Bitmap.h"
#include "platform/Dc.h"
#include "platform/Dib.h"
#include "platform/MessageBox.h"
#include "platform/Palette.h"

#include <QImage>
#include <gtest/gtest.h>

using platform::Bitmap;
using platform::Dc;
using platform::Rgb;

namespace {

constexpr platform::ColorRef CubeColour(int index)
{
    return Rgb(index / 36 * 51, index / 6 % 6 * 51, index % 6 * 51);
}

// A memory context holding a true-colour bitmap with the cube palette selected.
struct CubeSurface {
    CubeSurface(int width, int height)
        : bitmap(Bitmap::Create(width, height, 1, 32))
    {
        cube.InitCubePicture(1, 1);
        palette = cube.CreateDevicePalette();
        dc.SelectBitmap(bitmap.get());
        dc.SelectPalette(palette.get());
        dc.RealizePalette();
    }
    ~CubeSurface() { dc.SelectBitmap(nullptr); }

    CDib cube;
    std::unique_ptr<platform::Palette> palette;
    std::unique_ptr<Bitmap> bitmap;
    Dc dc;
};

int IndexAt(const CDib& dib, int x, int bufferRow)
{
    return dib.Bits()[bufferRow * platform::DibRowSize(dib.Width(), 8) + x];
}

TEST(CDibDevice, CaptureOfASampleFrameHasTheSampleLengthAndReadsCubeColoursBack)
{
    platform::ScopedModalAnswerer boxes;
    for (CDib::Compress compress : { CDib::Compress::No, CDib::Compress::Yes }) {
        CubeSurface surface(150, 90);
        for (int y = 0; y < 90; ++y)
            for (int x = 0; x < 150; ++x)
                surface.dc.SetPixel(x, y, CubeColour((x + 7 * y) % 216));
        CDib dib;
        ASSERT_TRUE(dib.FromDeviceBitmap(surface.dc, 8, compress));
        // The platform compresses nothing: the capture falls back to plain rows.
        EXPECT_EQ(dib.Length(), 14u + 40 + 1024 + 152 * 90);
        EXPECT_EQ(+dib.InfoHeader()->biCompression, 0u);
        EXPECT_EQ(dib.BitCount(), 8);
        EXPECT_EQ(dib.Width(), 150);
        EXPECT_EQ(dib.Height(), 90);
        EXPECT_EQ(+dib.FileHeader()->bfType, 0x4D42);
        EXPECT_EQ(+dib.FileHeader()->bfSize, dib.Length());
        EXPECT_EQ(+dib.FileHeader()->bfOffBits, 1078u);
        // Screen row y is buffer row 89 - y.
        for (int y = 0; y < 90; y += 11)
            for (int x = 0; x < 150; x += 13)
                ASSERT_EQ(IndexAt(dib, x, 89 - y), (x + 7 * y) % 216) << x << "," << y;
        // The same bitmap is selected again afterwards.
        EXPECT_EQ(surface.dc.CurrentBitmap(), surface.bitmap.get());
        // Snapping a capture in the cube changes no index.
        const std::vector<std::uint8_t> before(dib.Bits(), dib.Bits() + dib.PixelBytes());
        ASSERT_TRUE(dib.SnapToCube());
        EXPECT_EQ(std::vector<std::uint8_t>(dib.Bits(), dib.Bits() + dib.PixelBytes()), before);
    }
    EXPECT_TRUE(boxes.Texts().empty());
}

TEST(CDibDevice, CaptureTakesTheBitmapsOwnDepthForOtherCounts)
{
    CubeSurface surface(3, 2);
    surface.dc.SetPixel(0, 0, Rgb(10, 20, 30));
    CDib dib;
    ASSERT_TRUE(dib.FromDeviceBitmap(surface.dc, 0));
    const platform::BitmapInfo info = surface.bitmap->Info();
    EXPECT_EQ(dib.BitCount(), info.planes * info.bitsPixel);
    EXPECT_EQ(dib.Length(), 54 + platform::DibRowSize(3, dib.BitCount()) * 2);

    // A new memory context holds its first 1 x 1 bitmap; a context on a device holds none, and
    // the object stays empty.
    Dc fresh;
    CDib tiny;
    ASSERT_TRUE(tiny.FromDeviceBitmap(fresh, 8));
    EXPECT_EQ(tiny.Length(), 54u + 1024 + 4);
    QImage image(4, 4, QImage::Format_RGB32);
    Dc onImage(&image);
    CDib none;
    EXPECT_FALSE(none.FromDeviceBitmap(onImage, 8));
    EXPECT_EQ(none.Length(), 0u);
    EXPECT_EQ(none.BitCount(), 0);
}

// A 4 x 2 cube picture: bottom buffer row indices 1, 2, 3, 4; top row 5, 6, 7, 8.
void MakePicture(CDib& dib)
{
    ASSERT_TRUE(dib.InitCubePicture(4, 2));
    const std::uint8_t rows[8] = { 1, 2, 3, 4, 5, 6, 7, 8 };
    std::copy(rows, rows + 8, dib.Bits());
}

TEST(CDibDevice, DrawAtPutsTheLastBufferRowAtTheTop)
{
    CDib dib;
    MakePicture(dib);
    CubeSurface surface(10, 10);
    surface.dc.FillRect(platform::Rect { 0, 0, 10, 10 }, platform::Brush(Rgb(255, 255, 255)));
    ASSERT_TRUE(dib.DrawAt(surface.dc, platform::Point { 3, 4 }));
    for (int x = 0; x < 4; ++x) {
        EXPECT_EQ(surface.dc.GetPixel(3 + x, 4), CubeColour(5 + x));
        EXPECT_EQ(surface.dc.GetPixel(3 + x, 5), CubeColour(1 + x));
    }
    EXPECT_EQ(surface.dc.GetPixel(2, 4), Rgb(255, 255, 255));
    EXPECT_EQ(surface.dc.GetPixel(3, 6), Rgb(255, 255, 255));

    ASSERT_TRUE(dib.DrawStretched(surface.dc, platform::Point { 0, 0 }, platform::Size { 8, 4 }));
    EXPECT_EQ(surface.dc.GetPixel(0, 0), CubeColour(5));
    EXPECT_EQ(surface.dc.GetPixel(7, 1), CubeColour(8));
    EXPECT_EQ(surface.dc.GetPixel(0, 3), CubeColour(1));
    EXPECT_EQ(surface.dc.GetPixel(6, 2), CubeColour(4));
}

TEST(CDibDevice, ObjectsWithoutAFileImageAreNeitherDrawnNorConverted)
{
    CubeSurface surface(4, 4);
    CDib empty;
    EXPECT_FALSE(empty.DrawAt(surface.dc, platform::Point { 0, 0 }));
    EXPECT_FALSE(
        empty.DrawStretched(surface.dc, platform::Point { 0, 0 }, platform::Size { 4, 4 }));
    platform::Size size { 9, 9 };
    EXPECT_EQ(empty.ToDeviceBitmap(surface.dc, &size), nullptr);
    EXPECT_EQ(size, (platform::Size { 0, 0 }));

    platform::MemoryHandle header = platform::AllocateBlock(40 + 1024);
    platform::MemoryHandle pixels = platform::AllocateBlock(8);
    *reinterpret_cast<platform::BitmapInfoHeader*>(platform::LockBlock(header))
        = platform::BitmapInfoHeader { 40, 4, 2, 1, 8, 0, 8, 0, 0, 0, 0 };
    {
        CDib plugin;
        ASSERT_TRUE(plugin.FromHandles(pixels, header));
        EXPECT_FALSE(plugin.DrawAt(surface.dc, platform::Point { 0, 0 }));
        EXPECT_EQ(plugin.ToDeviceBitmap(surface.dc), nullptr);
    }
    platform::FreeBlock(header);
    platform::FreeBlock(pixels);
}

TEST(CDibDevice, ToDeviceBitmapMakesABitmapOfThePicture)
{
    CDib dib;
    MakePicture(dib);
    CubeSurface surface(2, 2);
    platform::Size size;
    int planes = 0, bitsPixel = 0;
    std::unique_ptr<Bitmap> bitmap = dib.ToDeviceBitmap(surface.dc, &size, &planes, &bitsPixel);
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(size, (platform::Size { 4, 2 }));
    EXPECT_EQ(planes, bitmap->Info().planes);
    EXPECT_EQ(bitsPixel, bitmap->Info().bitsPixel);
    EXPECT_EQ(surface.dc.CurrentBitmap(), surface.bitmap.get());
    Dc reader;
    reader.SelectBitmap(bitmap.get());
    EXPECT_EQ(reader.GetPixel(0, 0), CubeColour(5));
    EXPECT_EQ(reader.GetPixel(3, 1), CubeColour(4));
    reader.SelectBitmap(nullptr);
}

TEST(CDibDevice, OneBitPicturesBecomeBlackAndWhiteDeviceBitmaps)
{
    CDib mono;
    mono.SetLength(14 + 40 + 8 + 4 * 2);
    ASSERT_TRUE(mono.AllocBuffer(CDib::Alloc::New));
    *mono.InfoHeader() = platform::BitmapInfoHeader { 40, 8, 2, 1, 1, 0, 0, 0, 0, 0, 0 };
    *mono.FileHeader() = platform::BitmapFileHeader { 0x4D42, mono.Length(), 0, 0, 14 + 40 + 8 };
    std::FILE* memory = std::tmpfile();
    ASSERT_NE(memory, nullptr);
    // Through a file, so that the object is set up as a loaded one.
    std::uint8_t* bytes = mono.Buffer();
    bytes[54] = 0x00; // entry 0 red, entry 1 green: the device bitmap ignores them
    bytes[56] = 0xFF;
    bytes[59] = 0xFF;
    bytes[62] = 0xF0; // bottom row: four set pixels, four clear
    bytes[66] = 0x0F; // top row: the other way round
    ASSERT_TRUE(mono.SaveToFile(memory));
    CDib loaded;
    std::rewind(memory);
    ASSERT_TRUE(loaded.LoadFromFile(memory));
    std::fclose(memory);

    CubeSurface surface(2, 2);
    std::unique_ptr<Bitmap> bitmap = loaded.ToDeviceBitmap(surface.dc);
    ASSERT_NE(bitmap, nullptr);
    EXPECT_TRUE(bitmap->IsMonochrome());
    std::uint32_t c0 = 1, c1 = 1;
    ASSERT_TRUE(loaded.GetMonoPair(c0, c1));
    EXPECT_EQ(c0, 0x000000u);
    EXPECT_EQ(c1, 0xFFFFFFu);
    Dc reader;
    reader.SelectBitmap(bitmap.get());
    EXPECT_EQ(reader.GetPixel(0, 1), Rgb(255, 255, 255));
    EXPECT_EQ(reader.GetPixel(7, 1), Rgb(0, 0, 0));
    EXPECT_EQ(reader.GetPixel(0, 0), Rgb(0, 0, 0));
    EXPECT_EQ(reader.GetPixel(7, 0), Rgb(255, 255, 255));
    reader.SelectBitmap(nullptr);
}

} // namespace
