#include "images/Os2Bitmap.h"

#include "platform/BmpRecords.h"
#include "platform/Dib.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr std::uint32_t kCoreHeaderSize = 12;
constexpr std::uint32_t kOs2MinimumSize = 16;
constexpr std::uint32_t kOs2MaximumSize = 64;
// OS/2's compressions beyond those of the Windows form.
constexpr std::uint32_t kOs2Huffman = 3;
constexpr std::uint32_t kOs2Rle24 = 4;

std::uint32_t Read(const std::uint8_t* at, int bytes)
{
    std::uint32_t value = 0;
    std::memcpy(&value, at, bytes);
    return value;
}

// The sizes of the second OS/2 form; 40, 52 and 56 are the Windows headers of those sizes.
bool IsOs2SecondForm(std::uint32_t size)
{
    return size >= kOs2MinimumSize && size <= kOs2MaximumSize && size != 40 && size != 52
        && size != 56;
}

} // namespace

Os2Form ConvertOs2Bitmap(
    const std::uint8_t* file, std::uint64_t length, std::vector<std::uint8_t>& converted)
{
    constexpr std::uint64_t kHeaders = platform::kBitmapFileHeaderSize;
    if (length < kHeaders + 4)
        return Os2Form::None;
    const std::uint32_t headerSize = Read(file + kHeaders, 4);
    const bool core = headerSize == kCoreHeaderSize;
    if (!core && !IsOs2SecondForm(headerSize))
        return Os2Form::None;
    const std::uint64_t offBits = Read(file + 10, 4);
    if (length < kHeaders + headerSize || offBits < kHeaders + headerSize || offBits > length)
        return Os2Form::Unreadable;

    // The fields of the header; those the second form leaves out are 0.
    const std::uint8_t* header = file + kHeaders;
    platform::BitmapInfoHeader info;
    if (core) {
        info.biWidth = static_cast<std::int32_t>(Read(header + 4, 2));
        info.biHeight = static_cast<std::int32_t>(Read(header + 6, 2));
        info.biPlanes = static_cast<std::uint16_t>(Read(header + 8, 2));
        info.biBitCount = static_cast<std::uint16_t>(Read(header + 10, 2));
    } else {
        std::uint8_t fields[40] = {};
        std::memcpy(fields, header, std::min<std::uint32_t>(headerSize, 40));
        std::memcpy(&info, fields, 40);
        info.biSize = platform::kBitmapInfoHeaderSize;
        if (info.biCompression == kOs2Huffman || info.biCompression == kOs2Rle24)
            return Os2Form::Unreadable;
    }

    // The colour table: the entries the depth has, as far as they lie before the pixel rows.
    const std::uint32_t entrySize = core ? 3 : 4;
    const std::uint64_t room = (offBits - kHeaders - headerSize) / entrySize;
    std::uint64_t colours = std::uint64_t(platform::DibColorCount(info.biBitCount));
    if (info.biClrUsed != 0 && info.biClrUsed < colours)
        colours = info.biClrUsed;
    colours = std::min(colours, room);
    const std::uint64_t full = std::uint64_t(platform::DibColorCount(info.biBitCount));
    info.biClrUsed = colours < full ? static_cast<std::uint32_t>(colours) : 0;
    info.biClrImportant = 0;

    const std::uint64_t pixelBytes = length - offBits;
    const std::uint64_t newOffBits = kHeaders + platform::kBitmapInfoHeaderSize + 4 * colours;
    const std::uint64_t newLength = newOffBits + pixelBytes;
    if (newLength > 0xFFFFFFFFu)
        return Os2Form::Unreadable;
    converted.assign(newLength, 0);
    platform::BitmapFileHeader fileHeader;
    fileHeader.bfType = platform::kBitmapSignature;
    fileHeader.bfSize = static_cast<std::uint32_t>(newLength);
    fileHeader.bfOffBits = static_cast<std::uint32_t>(newOffBits);
    std::memcpy(converted.data(), &fileHeader, kHeaders);
    std::memcpy(converted.data() + kHeaders, &info, platform::kBitmapInfoHeaderSize);
    const std::uint8_t* table = header + headerSize;
    std::uint8_t* to = converted.data() + kHeaders + platform::kBitmapInfoHeaderSize;
    for (std::uint64_t i = 0; i < colours; ++i) {
        std::memcpy(to + 4 * i, table + entrySize * i, 3);
        to[4 * i + 3] = 0;
    }
    std::memcpy(converted.data() + newOffBits, file + offBits, pixelBytes);
    return Os2Form::Converted;
}
