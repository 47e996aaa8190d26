#include "samples/PreviousStore.h"

#include "platform/Dib.h"
#include "samples/SampleStore.h"
#include "samples/TextLines.h"

#include <algorithm>
#include <cstring>

bool PreviousStore::Load(const StorePaths& paths, int width, int height)
{
    bands_ = 0;
    const std::optional<FileTime> time = FileModified(paths.strip);
    if (!time || !ReadTextLines(paths.index, names_) || !strip_.OpenAndLoad(paths.strip))
        return false;
    const platform::BitmapInfoHeader* header = strip_.InfoHeader();
    if (strip_.BitCount() != 8 || header->biCompression != platform::kCompressionNone
        || header->biWidth != width || height <= 0)
        return false;
    stripTime_ = *time;
    width_ = width;
    height_ = height;
    bands_ = header->biHeight / height;
    return bands_ > 0;
}

int PreviousStore::BandOf(std::string_view base) const
{
    const auto found = std::find(names_.begin(), names_.end(), base);
    const int band = static_cast<int>(found - names_.begin());
    return found == names_.end() || band >= bands_ ? -1 : band;
}

bool PreviousStore::HasBand(std::string_view base, FileTime modified) const
{
    return bands_ > 0 && modified <= stripTime_ && BandOf(base) >= 0;
}

bool PreviousStore::TakeBand(std::string_view base, CDib& sample) const
{
    const int band = BandOf(base);
    if (band < 0)
        return false;
    const std::uint64_t stride = platform::DibRowSize(width_, 8);
    const std::uint64_t bandBytes = stride * static_cast<std::uint64_t>(height_);
    // Band 0 is the topmost; the rows are stored bottom-up.
    const std::uint64_t rowsBelow
        = static_cast<std::uint64_t>(strip_.Height()) - std::uint64_t(band + 1) * height_;
    if ((rowsBelow * stride + bandBytes) > strip_.PixelBytes()
        || !sample.InitCubePicture(width_, height_))
        return false;
    std::memcpy(sample.Bits(), strip_.Bits() + rowsBelow * stride, bandBytes);
    return true;
}
