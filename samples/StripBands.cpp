#include "samples/StripBands.h"

#include "images/ColourCube.h"
#include "platform/BmpRecords.h"
#include "platform/Dib.h"
#include "platform/DosFs.h"
#include "samples/ReadOnlyFile.h"

#include <algorithm>
#include <cstring>
#include <sys/stat.h>

namespace {

// The form the store writes its strips in, which the bitmap reader takes as it stands: every
// check it makes of such a file holds here, so that the rows read from the file are the rows it
// would load.
bool IsPlainStrip(const platform::BitmapFileHeader& file, const platform::BitmapInfoHeader& info,
    std::uint64_t size)
{
    constexpr std::uint32_t offset = colour_cube::kPixelOffset;
    if (size > CDib::kMaxLength || size < offset || file.bfType != platform::kBitmapSignature
        || file.bfSize > size || file.bfOffBits != offset
        || info.biSize != platform::kBitmapInfoHeaderSize)
        return false;
    if (info.biWidth <= 0 || info.biHeight <= 0 || info.biBitCount != 8
        || info.biCompression != platform::kCompressionNone || info.biClrUsed > 256
        || info.biSizeImage > size - offset)
        return false;
    return platform::DibRowsFit(platform::DibRowSize(info.biWidth, 8),
        static_cast<std::uint64_t>(info.biHeight), size - offset);
}

} // namespace

std::unique_ptr<StripBands> StripBands::Open(const std::string& path, int bandHeight)
{
    const std::optional<std::string> native = platform::NativeFromDos(path);
    return native ? OpenNative(*native, bandHeight) : nullptr;
}

std::unique_ptr<StripBands> StripBands::OpenNative(const std::string& native, int bandHeight)
{
    if (bandHeight <= 0)
        return nullptr;
    std::unique_ptr<StripBands> bands(new StripBands);
    if (!bands->OpenPlain(native, bandHeight) && !bands->LoadWhole(native, bandHeight))
        return nullptr;
    return bands;
}

// Takes the headers and colour table of a plain strip from the file; false for any other file,
// which is then loaded whole.
bool StripBands::OpenPlain(const std::string& native, int bandHeight)
{
    const ReadOnlyFile file(native);
    struct stat status { };
    std::uint8_t head[platform::kBitmapFileHeaderSize + platform::kBitmapInfoHeaderSize];
    if (!file.Status(status) || !S_ISREG(status.st_mode) || !file.ReadAt(head, sizeof head, 0))
        return false;
    platform::BitmapFileHeader fileHeader;
    platform::BitmapInfoHeader info;
    std::memcpy(&fileHeader, head, platform::kBitmapFileHeaderSize);
    std::memcpy(&info, head + platform::kBitmapFileHeaderSize, platform::kBitmapInfoHeaderSize);
    if (!IsPlainStrip(fileHeader, info, static_cast<std::uint64_t>(status.st_size))
        || !Shape(info.biWidth, info.biHeight, bandHeight))
        return false;
    if (!file.ReadAt(band_.ColourTable(), 256 * sizeof(platform::RgbQuad), sizeof head)
        || !band_.BuildPalette())
        return false;
    native_ = native;
    opened_ = StateOf(status);
    return true;
}

bool StripBands::LoadWhole(const std::string& native, int bandHeight)
{
    if (!whole_.LoadFromNativePath(native))
        return false;
    const platform::BitmapInfoHeader& info = *whole_.InfoHeader();
    if (whole_.BitCount() != 8 || info.biCompression != platform::kCompressionNone
        || !Shape(info.biWidth, info.biHeight, bandHeight))
        return false;
    const std::uint32_t entries = std::min(whole_.ColourTableRoom(), band_.ColourTableRoom());
    std::memcpy(band_.ColourTable(), whole_.ColourTable(), entries * sizeof(platform::RgbQuad));
    return band_.BuildPalette();
}

// The strip's measures, and the one-band picture its bands are converted through. False when it
// holds no whole band.
bool StripBands::Shape(std::int32_t width, std::int32_t height, int bandHeight)
{
    if (height < bandHeight || !band_.InitCubePicture(width, bandHeight))
        return false;
    stride_ = platform::DibRowSize(width, 8);
    rows_ = height;
    bandHeight_ = bandHeight;
    count_ = height / bandHeight;
    return true;
}

StripBands::FileState StripBands::StateOf(const struct stat& status)
{
    return { static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino),
        static_cast<std::uint64_t>(status.st_size), status.st_mtim.tv_sec, status.st_mtim.tv_nsec };
}

platform::Bitmap* StripBands::Band(int band)
{
    if (band < 0 || band >= count_)
        return nullptr;
    const auto found = kept_.find(band);
    if (found != kept_.end()) {
        found->second.lastUse = ++uses_;
        return found->second.bitmap.get();
    }
    if (!ReadBand(band))
        return nullptr;
    std::unique_ptr<platform::Bitmap> bitmap = band_.ToDeviceBitmap(dc_);
    if (!bitmap)
        return nullptr;
    MakeRoom();
    Kept& kept = kept_[band];
    kept.bitmap = std::move(bitmap);
    kept.lastUse = ++uses_;
    return kept.bitmap.get();
}

// Reads the rows of `band` into the one-band picture. Rows are stored bottom-up: band 0, the
// topmost, is the last in the file.
bool StripBands::ReadBand(int band)
{
    const std::uint64_t firstRow = static_cast<std::uint64_t>(rows_ - (band + 1) * bandHeight_);
    const std::uint64_t bytes = stride_ * static_cast<std::uint64_t>(bandHeight_);
    if (native_.empty()) {
        std::memcpy(band_.Bits(), whole_.Bits() + firstRow * stride_, bytes);
        return true;
    }
    const ReadOnlyFile file(native_);
    struct stat status { };
    return file.Status(status) && StateOf(status) == opened_
        && file.ReadAt(band_.Bits(), bytes, colour_cube::kPixelOffset + firstRow * stride_);
}

// Drops the band drawn longest ago when the kept ones are many; never one selected into a
// context, which is being drawn from.
void StripBands::MakeRoom()
{
    if (kept_.size() < kKeptBands)
        return;
    auto oldest = kept_.end();
    for (auto at = kept_.begin(); at != kept_.end(); ++at) {
        if (!at->second.bitmap->SelectedInto()
            && (oldest == kept_.end() || at->second.lastUse < oldest->second.lastUse))
            oldest = at;
    }
    if (oldest != kept_.end())
        kept_.erase(oldest);
}

std::unique_ptr<platform::Palette> StripBands::CreateDevicePalette() const
{
    return band_.CreateDevicePalette();
}
