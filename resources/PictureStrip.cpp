#include "resources/PictureStrip.h"

#include "platform/Dc.h"
#include "platform/Dib.h"
#include "resources/Resources.h"

#include <cstdint>
#include <vector>

std::unique_ptr<platform::Bitmap> LoadPictureStrip()
{
    // The resource is a complete BMP file: a 14-byte file header whose last field is the offset
    // of the pixel rows, then the information header with its colour table.
    std::vector<std::uint8_t> bmp = LoadBitmapResource(kPictureStrip);
    constexpr std::size_t kFileHeader = 14;
    constexpr std::size_t kInfoHeader = 40;
    if (bmp.size() < kFileHeader + kInfoHeader)
        return nullptr;
    const std::size_t offBits
        = bmp[10] | (bmp[11] << 8) | (bmp[12] << 16) | (static_cast<std::size_t>(bmp[13]) << 24);
    if (offBits < kFileHeader + kInfoHeader || offBits > bmp.size())
        return nullptr;
    // The context needs a true-colour bitmap selected, or it would make a monochrome one.
    platform::Dc dc;
    std::unique_ptr<platform::Bitmap> format = platform::Bitmap::Create(1, 1, 1, 32);
    if (!format)
        return nullptr;
    platform::Bitmap* first = dc.SelectBitmap(format.get());
    const std::uint8_t* info = bmp.data() + kFileHeader;
    std::unique_ptr<platform::Bitmap> strip = platform::CreateDIBitmap(
        dc, info, true, bmp.data() + offBits, info, platform::DibColors::Rgb, bmp.size() - offBits);
    dc.SelectBitmap(first);
    return strip;
}
