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

bool PlaceBand(CDib& strip, int slot, int count, const std::uint8_t* rows, int height)
{
    const platform::BitmapInfoHeader* whole = strip.InfoHeader();
    if (!whole || !strip.Bits() || !rows || strip.BitCount() != 8
        || whole->biCompression != platform::kCompressionNone)
        return false;
    if (count <= 0 || slot < 0 || slot >= count || height <= 0
        || std::int64_t { height } * count != whole->biHeight)
        return false;
    const std::uint64_t stride = platform::DibRowSize(whole->biWidth, 8);
    const std::uint64_t bandBytes = stride * std::uint64_t(height);
    const std::uint64_t offset = std::uint64_t(count - 1 - slot) * bandBytes;
    if (offset + bandBytes > strip.PixelBytes())
        return false;
    // Rows are stored bottom-up, so slot 0, the topmost band, is the last in the block. Only the
    // pixels are copied: the padding of a strip's rows stays 0, whatever the source held there.
    for (int row = 0; row < height; ++row)
        std::memcpy(strip.Bits() + offset + row * stride, rows + row * stride,
            static_cast<std::size_t>(whole->biWidth));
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
