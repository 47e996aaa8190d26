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

bool PlaceSample(CDib& strip, int slot, int count, const CDib& sample)
{
    const platform::BitmapInfoHeader* whole = strip.InfoHeader();
    const platform::BitmapInfoHeader* band = sample.InfoHeader();
    if (!whole || !band || !strip.Bits() || !sample.Bits() || strip.BitCount() != 8
        || sample.BitCount() != 8 || whole->biCompression != platform::kCompressionNone
        || band->biCompression != platform::kCompressionNone)
        return false;
    if (count <= 0 || slot < 0 || slot >= count || band->biWidth != whole->biWidth
        || band->biHeight <= 0 || std::int64_t(band->biHeight) * count != whole->biHeight)
        return false;
    const std::uint64_t stride = platform::DibRowSize(band->biWidth, 8);
    const std::uint64_t bandBytes = stride * std::uint64_t(band->biHeight);
    const std::uint64_t offset = std::uint64_t(count - 1 - slot) * bandBytes;
    if (bandBytes > sample.PixelBytes() || offset + bandBytes > strip.PixelBytes())
        return false;
    // Rows are stored bottom-up, so slot 0, the topmost band, is the last in the block.
    for (std::int32_t row = 0; row < band->biHeight; ++row)
        std::memcpy(strip.Bits() + offset + row * stride, sample.Bits() + row * stride,
            static_cast<std::size_t>(band->biWidth));
    return true;
}
