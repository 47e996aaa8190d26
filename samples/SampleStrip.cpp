#include "samples/SampleStrip.h"

#include "images/CDib.h"
#include "platform/Dib.h"

#include <cstdint>
#include <cstring>

bool InitSampleStrip(CDib& strip, int count, int width, int height)
{
    if (count <= 0 || width <= 0 || height <= 0)
        return false;
    return strip.InitCubePicture(width, std::int64_t { count } * height);
}

std::uint8_t* BandBlock(CDib& strip, int slot, int n, int count, int height)
{
    const platform::BitmapInfoHeader* whole = strip.InfoHeader();
    if (!whole || !strip.Bits() || strip.BitCount() != 8
        || whole->biCompression != platform::kCompressionNone)
        return nullptr;
    if (count <= 0 || n <= 0 || slot < 0 || slot > count - n || height <= 0
        || std::int64_t { height } * count != whole->biHeight)
        return nullptr;
    const std::uint64_t bandBytes = platform::DibRowSize(whole->biWidth, 8) * std::uint64_t(height);
    const std::uint64_t offset = std::uint64_t(count - slot - n) * bandBytes;
    if (offset + bandBytes * std::uint64_t(n) > strip.PixelBytes())
        return nullptr;
    return strip.Bits() + offset;
}

void ClearRowPadding(const CDib& strip, std::uint8_t* block, std::uint64_t rows)
{
    const auto width = static_cast<std::uint64_t>(strip.InfoHeader()->biWidth);
    const std::uint64_t stride = platform::DibRowSize(strip.InfoHeader()->biWidth, 8);
    if (stride == width)
        return;
    for (std::uint64_t row = 0; row < rows; ++row)
        std::memset(block + row * stride + width, 0, stride - width);
}

bool PlaceBand(CDib& strip, int slot, int count, const std::uint8_t* rows, int height)
{
    std::uint8_t* block = rows ? BandBlock(strip, slot, 1, count, height) : nullptr;
    if (!block)
        return false;
    const auto width = static_cast<std::size_t>(strip.InfoHeader()->biWidth);
    const std::uint64_t stride = platform::DibRowSize(strip.InfoHeader()->biWidth, 8);
    // Only the pixels are copied: the padding of a strip's rows stays 0, whatever the source held
    // there.
    for (int row = 0; row < height; ++row)
        std::memcpy(block + row * stride, rows + row * stride, width);
    return true;
}

bool PlaceSample(CDib& strip, int slot, int count, const CDib& sample)
{
    const platform::BitmapInfoHeader* band = sample.InfoHeader();
    const platform::BitmapInfoHeader* whole = strip.InfoHeader();
    if (!band || !whole || !sample.Bits() || sample.BitCount() != 8
        || band->biCompression != platform::kCompressionNone || band->biWidth != whole->biWidth
        || band->biHeight <= 0
        || platform::DibRowSize(band->biWidth, 8) * std::uint64_t(band->biHeight)
            > sample.PixelBytes())
        return false;
    return PlaceBand(strip, slot, count, sample.Bits(), band->biHeight);
}
