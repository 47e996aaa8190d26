/*
 * Checks how bitmaps and drawing contexts work together: a bitmap is created, selected into a
 * context, drawn on through it and read back, either with GetPixel or from the bitmap's image.
 * Selection is shared state, since a bitmap selected in one context is refused by another. The two
 * ways of reading give colours in opposite byte order, so the expected values differ in form.
 */
#include <gtest/gtest.h>

#include "platform/Bitmap.h"
#include "platform/Dc.h"
#include "support/PixelSurface.h"

using platform::Bitmap;
using platform::Brush;
using platform::ColorRef;
using platform::Dc;
using platform::Rect;

namespace {

// A ColorRef holds red in the lowest byte and blue in the highest, the reverse of QRgb. GetPixel
// returns kInvalid where there is no pixel to read.
constexpr ColorRef kWhite = 0xFFFFFF;
constexpr ColorRef kRed = 0x0000FF;
constexpr ColorRef kGreen = 0x00FF00;
constexpr ColorRef kBlue = 0xFF0000;
constexpr ColorRef kInvalid = 0xFFFFFFFF;

} // namespace

TEST(Bitmap, SelectionCompatibilityAndObjectInfo)
{
    Dc memory;
    Bitmap* first = memory.CurrentBitmap();
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->IsMonochrome());
    EXPECT_EQ(first->Width(), 1);
    // A bitmap compatible with a fresh memory context is monochrome, as the old platform had it.
    auto compatible = Bitmap::CreateCompatible(memory, 10, 4);
    ASSERT_TRUE(compatible);
    EXPECT_TRUE(compatible->IsMonochrome());
    auto colour = Bitmap::Create(150, 90, 1, memory.GetDeviceCaps(platform::DeviceCap::BitsPixel));
    ASSERT_TRUE(colour);
    // Selecting returns the bitmap that was selected before. From here on the context counts as a
    // colour one, so the next compatible bitmap is no longer monochrome.
    EXPECT_EQ(memory.SelectBitmap(colour.get()), first);
    auto fromColour = Bitmap::CreateCompatible(memory, 3, 3);
    EXPECT_FALSE(fromColour->IsMonochrome());

    const platform::BitmapInfo info = colour->Info();
    EXPECT_EQ(info.width, 150);
    EXPECT_EQ(info.height, 90);
    EXPECT_EQ(info.planes, 1);
    EXPECT_EQ(info.bitsPixel, 24);
    // A row takes 150 * 3 = 450 bytes at 24 bits per pixel, and ten one-bit pixels take 2 bytes.
    EXPECT_EQ(info.widthBytes, 450);
    EXPECT_EQ(compatible->Info().widthBytes, 2);
    EXPECT_EQ(memory.GetDeviceCaps(platform::DeviceCap::Planes), 1);

    // A bitmap is in one context at a time.
    Dc other;
    EXPECT_EQ(other.SelectBitmap(colour.get()), nullptr);
    EXPECT_EQ(other.CurrentBitmap(), other.CurrentBitmap());
    EXPECT_NE(other.CurrentBitmap(), colour.get());

    // Destroying the selected bitmap leaves the context with its first one.
    colour.reset();
    EXPECT_EQ(memory.CurrentBitmap(), first);
    memory.FillRect(Rect { 0, 0, 5, 5 }, Brush(kWhite));
    EXPECT_EQ(memory.GetPixel(0, 0), kWhite);

    EXPECT_FALSE(Bitmap::Create(-1, 4, 1, 1));
    EXPECT_FALSE(Bitmap::Create(40000, 4, 1, 24));
    auto empty = Bitmap::Create(0, 0, 1, 24);
    ASSERT_TRUE(empty);
    Dc onEmpty;
    onEmpty.SelectBitmap(empty.get());
    onEmpty.FillRect(Rect { 0, 0, 5, 5 }, Brush(kWhite)); // nothing to draw on, no crash
    EXPECT_EQ(onEmpty.GetPixel(0, 0), kInvalid);
}

TEST(Bitmap, BitmapFromBitsAndContextOnAnImage)
{
    // Rows top-down, blue, green, red per pixel: red, white / green, blue.
    const std::uint8_t rows[]
        = { 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0xFF, 0x00, 0xFF, 0x00, 0x00 };
    // Two pixels of 3 bytes fill 6 bytes per row, so the second row starts at the seventh byte.
    auto bitmap = Bitmap::Create(2, 2, 1, 24, rows);
    ASSERT_TRUE(bitmap);
    EXPECT_EQ(bitmap->ConstImage().pixel(0, 0) & 0xFFFFFF, 0xFF0000u); // QRgb is 0xRRGGBB
    EXPECT_EQ(bitmap->ConstImage().pixel(1, 0) & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_EQ(bitmap->ConstImage().pixel(0, 1) & 0xFFFFFF, 0x00FF00u);
    EXPECT_EQ(bitmap->ConstImage().pixel(1, 1) & 0xFFFFFF, 0x0000FFu);

    QImage image(3, 2, QImage::Format_RGB32);
    image.fill(Qt::black);
    {
        Dc dc(&image);
        EXPECT_FALSE(dc.IsMemory());
        // A context on an image takes no bitmap. The refused call also leaves the bitmap free for
        // the source context below.
        EXPECT_EQ(dc.SelectBitmap(bitmap.get()), nullptr);
        Dc source;
        source.SelectBitmap(bitmap.get());
        dc.BitBlt(1, 0, 2, 2, source, 0, 0);
        EXPECT_EQ(dc.GetPixel(1, 0), kRed);
    }
    EXPECT_EQ(image.pixel(1, 1) & 0xFFFFFF, 0x00FF00u);
    EXPECT_EQ(image.pixel(2, 0) & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_EQ(image.pixel(2, 1) & 0xFFFFFF, 0x0000FFu);
    EXPECT_EQ(image.pixel(0, 0) & 0xFFFFFF, 0u);
}

TEST(Bitmap, ACopyOfTheImageDoesNotChangeWhenTheContextDrawsOn)
{
    PixelSurface surface(4, 4);
    surface.dc.FillRect(Rect { 0, 0, 2, 2 }, Brush(kRed));
    // QImage copies share their pixels until one is written to, so the context's next drawing must
    // not reach this copy. Pixel (3, 3) keeps the surface's starting grey.
    const QImage snapshot = surface.bitmap->ConstImage();
    surface.dc.FillRect(Rect { 0, 0, 4, 4 }, Brush(kGreen));
    EXPECT_EQ(snapshot.pixel(0, 0) & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(snapshot.pixel(3, 3) & 0xFFFFFF, 0x808080u);
    EXPECT_EQ(surface.dc.GetPixel(0, 0), kGreen);
    // Pixels written straight into the image are seen by the context's next drawing.
    surface.bitmap->Image().setPixel(3, 3, qRgb(0, 0, 255));
    PixelSurface copy(4, 4);
    copy.dc.BitBlt(0, 0, 4, 4, surface.dc, 0, 0);
    EXPECT_EQ(copy.dc.GetPixel(3, 3), kBlue);
    EXPECT_EQ(copy.dc.GetPixel(2, 2), kGreen);
}
