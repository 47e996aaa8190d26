// The CDib operations that meet the drawing layer: capturing a memory context's bitmap, making a
// device bitmap, and drawing.
#include "images/CDib.h"

#include "platform/Bitmap.h"
#include "platform/Dc.h"
#include "platform/Dib.h"
#include "platform/MessageBox.h"
#include "platform/Palette.h"

#include <algorithm>

bool CDib::FromDeviceBitmap(platform::Dc& dc, int bitCount, Compress compress)
{
    FreeBuffer();
    FreePalette();
    length_ = 0;
    bitCount_ = 0;

    // The bitmap a context holds is found by selecting another in its place; it must not stay
    // selected while its bits are read.
    std::unique_ptr<platform::Bitmap> stand = platform::Bitmap::CreateCompatible(dc, 0, 0);
    if (!stand)
        return false;
    platform::Bitmap* captured = dc.SelectBitmap(stand.get());
    if (!captured)
        return false;
    struct Reselect {
        platform::Dc& dc;
        platform::Bitmap* bitmap;
        ~Reselect() { dc.SelectBitmap(bitmap); }
    } reselect { dc, captured };

    const platform::BitmapInfo object = captured->Info();
    const int depth = (bitCount == 1 || bitCount == 4 || bitCount == 8 || bitCount == 24)
        ? bitCount
        : object.planes * object.bitsPixel;
    const std::uint32_t colours = platform::DibColorCount(depth);
    length_ = kBitmapFileHeaderSize + kBitmapInfoHeaderSize + 4 * colours;
    if (!AllocBuffer(Alloc::New))
        return false;
    bitCount_ = static_cast<std::uint16_t>(depth);
    infoHeader_->biSize = kBitmapInfoHeaderSize;
    infoHeader_->biWidth = object.width;
    infoHeader_->biHeight = object.height;
    infoHeader_->biPlanes = 1;
    infoHeader_->biBitCount = static_cast<std::uint16_t>(depth);
    infoHeader_->biCompression = compress == Compress::Yes && depth == 4 ? BI_RLE4
        : compress == Compress::Yes && depth == 8                        ? BI_RLE8
                                                                         : BI_RGB;
    const unsigned lines = static_cast<unsigned>(std::max(object.height, 0));

    // Asked without a destination, the platform fills the colour table and the image size.
    platform::GetDIBits(dc, *captured, 0, lines, nullptr, bitmapInfo_, platform::DibColors::Rgb);
    std::uint64_t length = length_;
    if (infoHeader_->biSizeImage != 0) {
        length += infoHeader_->biSizeImage;
    } else {
        length += platform::DibRowSize(object.width, depth) * lines;
        infoHeader_->biCompression = BI_RGB;
    }
    if (length > kMaxLength) {
        platform::MessageBox(kAllocMessage);
        FreeBuffer();
        length_ = 0;
        bitCount_ = 0;
        return false;
    }
    length_ = static_cast<std::uint32_t>(length);
    if (!AllocBuffer(Alloc::Resize)) {
        FreeBuffer();
        return false;
    }
    const std::uint32_t offBits = kBitmapFileHeaderSize + kBitmapInfoHeaderSize + 4 * colours;
    bits_ = buffer_ + offBits;
    pixelBytes_ = length_ - offBits;
    fileHeader_->bfType = kBitmapSignature;
    fileHeader_->bfSize = length_;
    fileHeader_->bfReserved1 = fileHeader_->bfReserved2 = 0;
    fileHeader_->bfOffBits = offBits;
    if (platform::GetDIBits(dc, *captured, 0, lines, bits_, bitmapInfo_, platform::DibColors::Rgb,
            static_cast<std::size_t>(pixelBytes_))
        == 0) {
        length_ = 0;
        pixelBytes_ = 0;
    }
    return BuildPalette();
}

std::unique_ptr<platform::Bitmap> CDib::ToDeviceBitmap(
    platform::Dc& dc, platform::Size* size, int* planes, int* bitsPixel)
{
    if (size)
        *size = platform::Size { 0, 0 };
    if (length_ == 0 || !buffer_ || !bits_)
        return nullptr;

    // The new bitmap takes the format of the one selected: monochrome for a 1-bit image, the
    // device's otherwise.
    std::unique_ptr<platform::Bitmap> format = bitCount_ == 1
        ? platform::Bitmap::Create(1, 1, 1, 1)
        : platform::Bitmap::Create(1, 1, dc.GetDeviceCaps(platform::DeviceCap::Planes),
            dc.GetDeviceCaps(platform::DeviceCap::BitsPixel));
    platform::Bitmap* previous = format ? dc.SelectBitmap(format.get()) : nullptr;
    if (bitCount_ == 1)
        SetMonoPair(0x000000, 0xFFFFFF);
    std::unique_ptr<platform::Bitmap> bitmap = platform::CreateDIBitmap(dc, infoHeader_, true,
        bits_, bitmapInfo_, platform::DibColors::Rgb, static_cast<std::size_t>(pixelBytes_));
    if (previous)
        dc.SelectBitmap(previous);
    if (!bitmap)
        return nullptr;
    const platform::BitmapInfo object = bitmap->Info();
    if (size)
        *size = platform::Size { object.width, object.height };
    if (planes)
        *planes = object.planes;
    if (bitsPixel)
        *bitsPixel = object.bitsPixel;
    return bitmap;
}

bool CDib::DrawAt(platform::Dc& dc, const platform::Point& point) const
{
    if (!buffer_ || !bits_ || length_ == 0)
        return false;
    const int width = infoHeader_->biWidth;
    const int height = infoHeader_->biHeight;
    return platform::SetDIBitsToDevice(dc, point.x, point.y, width, height, 0, 0, 0,
               static_cast<unsigned>(height), bits_, bitmapInfo_, platform::DibColors::Rgb,
               static_cast<std::size_t>(pixelBytes_))
        != 0;
}

bool CDib::DrawStretched(
    platform::Dc& dc, const platform::Point& point, const platform::Size& size) const
{
    if (!buffer_ || !bits_ || length_ == 0)
        return false;
    return platform::StretchDIBits(dc, point.x, point.y, size.cx, size.cy, 0, 0,
               infoHeader_->biWidth, infoHeader_->biHeight, bits_, bitmapInfo_,
               platform::DibColors::Rgb, platform::Rop::SrcCopy,
               static_cast<std::size_t>(pixelBytes_))
        != 0;
}

std::unique_ptr<platform::Palette> CDib::CreateDevicePalette() const
{
    if (!palette_)
        return nullptr;
    return platform::Palette::FromLogPalette(palette_, platform::BlockSize(paletteHandle_));
}
