#include "platform/Dib.h"

#include <cstring>

#include "platform/Bitmap.h"

namespace platform {

namespace {

std::uint32_t Get32(const std::uint8_t* p)
{
    return p[0] | (p[1] << 8) | (p[2] << 16) | (std::uint32_t(p[3]) << 24);
}
std::uint16_t Get16(const std::uint8_t* p)
{
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}
void Put32(std::uint8_t* p, std::uint32_t v)
{
    p[0] = v & 0xFF;
    p[1] = (v >> 8) & 0xFF;
    p[2] = (v >> 16) & 0xFF;
    p[3] = (v >> 24) & 0xFF;
}
void Put16(std::uint8_t* p, std::uint16_t v)
{
    p[0] = v & 0xFF;
    p[1] = (v >> 8) & 0xFF;
}

} // namespace

BitmapInfoHeader ReadInfoHeader(const void* info)
{
    const auto* p = static_cast<const std::uint8_t*>(info);
    BitmapInfoHeader h;
    h.size = Get32(p);
    h.width = static_cast<std::int32_t>(Get32(p + 4));
    h.height = static_cast<std::int32_t>(Get32(p + 8));
    h.planes = Get16(p + 12);
    h.bitCount = Get16(p + 14);
    h.compression = Get32(p + 16);
    h.sizeImage = Get32(p + 20);
    h.xPelsPerMeter = static_cast<std::int32_t>(Get32(p + 24));
    h.yPelsPerMeter = static_cast<std::int32_t>(Get32(p + 28));
    h.clrUsed = Get32(p + 32);
    h.clrImportant = Get32(p + 36);
    return h;
}

void WriteInfoHeader(void* info, const BitmapInfoHeader& h)
{
    auto* p = static_cast<std::uint8_t*>(info);
    Put32(p, h.size);
    Put32(p + 4, static_cast<std::uint32_t>(h.width));
    Put32(p + 8, static_cast<std::uint32_t>(h.height));
    Put16(p + 12, h.planes);
    Put16(p + 14, h.bitCount);
    Put32(p + 16, h.compression);
    Put32(p + 20, h.sizeImage);
    Put32(p + 24, static_cast<std::uint32_t>(h.xPelsPerMeter));
    Put32(p + 28, static_cast<std::uint32_t>(h.yPelsPerMeter));
    Put32(p + 32, h.clrUsed);
    Put32(p + 36, h.clrImportant);
}

std::size_t DibRowSize(int width, int bitCount)
{
    if (width <= 0 || bitCount <= 0)
        return 0;
    return ((static_cast<std::size_t>(width) * bitCount + 31) / 32) * 4;
}

int DibColorCount(int bitCount)
{
    switch (bitCount) {
    case 1:
        return 2;
    case 4:
        return 16;
    case 8:
        return 256;
    default:
        return 0;
    }
}

int GetDIBits(const Dc&, const Bitmap&, unsigned, unsigned, void*, void*, DibColors, std::size_t)
{
    return 0;
}

int SetDIBitsToDevice(Dc&, int, int, int, int, int, int, unsigned, unsigned, const void*,
    const void*, DibColors, std::size_t)
{
    return 0;
}

int StretchDIBits(Dc&, int, int, int, int, int, int, int, int, const void*, const void*, DibColors,
    Rop, std::size_t)
{
    return 0;
}

std::unique_ptr<Bitmap> CreateDIBitmap(
    const Dc&, const void*, bool, const void*, const void*, DibColors, std::size_t)
{
    return nullptr;
}

QImage DibToImage(const void*, const void*, DibColors, const Dc*, std::size_t)
{
    return {};
}

} // namespace platform
