#include "plugins/PluginResult.h"

#include "plugins/Orientation.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

// The fields of the 40-byte information header, written by offset: the plug-ins share no record
// type with the host, only the layout of the interface.
void Put16(std::uint8_t* at, std::uint16_t value)
{
    std::memcpy(at, &value, 2);
}

void Put32(std::uint8_t* at, std::uint32_t value)
{
    std::memcpy(at, &value, 4);
}

constexpr std::uint32_t kInfoHeaderSize = 40;

} // namespace

std::int16_t AnswerPluginInfo(
    const PluginTexts& texts, std::int16_t infoNumber, char* buffer, std::int16_t bufferLength)
{
    const char* text = nullptr;
    switch (infoNumber) {
    case kPluginInfoVersion:
        text = "00IN";
        break;
    case kPluginInfoName:
        text = texts.name;
        break;
    case kPluginInfoPattern:
        text = texts.pattern;
        break;
    case kPluginInfoKind:
        text = texts.kind;
        break;
    default:
        return 0;
    }
    if (!buffer || bufferLength <= 0)
        return 0;
    const std::size_t length
        = std::min<std::size_t>(std::strlen(text), std::size_t(bufferLength) - 1);
    std::memcpy(buffer, text, length);
    buffer[length] = '\0';
    return static_cast<std::int16_t>(length);
}

bool ReadWholeFile(const char* fileName, long largest, std::vector<std::uint8_t>& bytes)
{
    std::FILE* file = std::fopen(fileName, "rb");
    if (!file)
        return false;
    bool read = std::fseek(file, 0, SEEK_END) == 0;
    const long size = read ? std::ftell(file) : -1;
    read = size >= 0 && size <= largest && std::fseek(file, 0, SEEK_SET) == 0;
    if (read) {
        bytes.resize(std::size_t(size));
        read = std::fread(bytes.data(), 1, bytes.size(), file) == bytes.size();
    }
    std::fclose(file);
    return read;
}

bool PictureSizeAllowed(std::int64_t width, std::int64_t height)
{
    return width > 0 && height > 0 && width <= kPluginMaxSide && height <= kPluginMaxSide
        && std::uint64_t(width) * std::uint64_t(height) <= kPluginMaxPixels;
}

PluginResult::~PluginResult()
{
    if (info_)
        KorvaGlobalFree(info_);
    if (pixels_)
        KorvaGlobalFree(pixels_);
}

bool PluginResult::Allocate(std::int32_t width, std::int32_t height, int bitCount, int colours)
{
    if (!PictureSizeAllowed(width, height) || (bitCount != 8 && bitCount != 24) || colours < 0
        || colours > 256)
        return false;
    stride_ = static_cast<std::uint32_t>((std::uint64_t(width) * bitCount + 31) / 32 * 4);
    width_ = width;
    height_ = height;
    bitCount_ = bitCount;
    colours_ = colours;
    const std::uint64_t image = std::uint64_t(stride_) * std::uint64_t(height);
    tableEntries_ = bitCount == 8 ? 256 : 0;
    info_ = KorvaGlobalAlloc(kInfoHeaderSize + 4 * tableEntries_);
    pixels_ = image <= 0xFFFFFFFFu ? KorvaGlobalAlloc(static_cast<std::uint32_t>(image)) : 0;
    header_ = info_ ? KorvaGlobalLock(info_) : nullptr;
    bits_ = pixels_ ? KorvaGlobalLock(pixels_) : nullptr;
    if (!header_ || !bits_)
        return false;
    Put32(header_, kInfoHeaderSize);
    Put32(header_ + 4, static_cast<std::uint32_t>(width));
    Put32(header_ + 8, static_cast<std::uint32_t>(height));
    Put16(header_ + 12, 1);
    Put16(header_ + 14, static_cast<std::uint16_t>(bitCount));
    Put32(header_ + 20, static_cast<std::uint32_t>(image));
    Put32(header_ + 32, static_cast<std::uint32_t>(colours));
    return true;
}

std::uint8_t* PluginResult::Row(std::int32_t y) const
{
    return bits_ + std::uint64_t(height_ - 1 - y) * stride_;
}

void PluginResult::SetColour(int index, std::uint8_t red, std::uint8_t green, std::uint8_t blue)
{
    if (index < 0 || index >= tableEntries_)
        return;
    std::uint8_t* entry = header_ + kInfoHeaderSize + 4 * index;
    entry[0] = blue;
    entry[1] = green;
    entry[2] = red;
    entry[3] = 0;
}

bool PluginResult::Orient(int orientation)
{
    if (orientation < 2 || orientation > 8 || !bits_)
        return true;
    const std::int32_t width = width_;
    const std::int32_t height = height_;
    const bool trades = TradesSides(orientation);
    PluginResult turned;
    if (!turned.Allocate(trades ? height : width, trades ? width : height, bitCount_, colours_))
        return false;
    std::memcpy(turned.header_ + kInfoHeaderSize, header_ + kInfoHeaderSize, 4 * tableEntries_);
    // Pixel (x, y) as seen is the stored pixel (u, v).
    const std::size_t bytes = std::size_t(bitCount_) / 8;
    for (std::int32_t y = 0; y < turned.height_; ++y) {
        std::uint8_t* to = turned.Row(y);
        for (std::int32_t x = 0; x < turned.width_; ++x, to += bytes) {
            std::int32_t u = x, v = y;
            switch (orientation) {
            case 2:
                u = width - 1 - x;
                break;
            case 3:
                u = width - 1 - x;
                v = height - 1 - y;
                break;
            case 4:
                v = height - 1 - y;
                break;
            case 5:
                u = y;
                v = x;
                break;
            case 6:
                u = y;
                v = height - 1 - x;
                break;
            case 7:
                u = width - 1 - y;
                v = height - 1 - x;
                break;
            case 8:
                u = width - 1 - y;
                v = x;
                break;
            }
            std::memcpy(to, Row(v) + std::size_t(u) * bytes, bytes);
        }
    }
    std::swap(info_, turned.info_);
    std::swap(pixels_, turned.pixels_);
    std::swap(header_, turned.header_);
    std::swap(bits_, turned.bits_);
    std::swap(stride_, turned.stride_);
    std::swap(width_, turned.width_);
    std::swap(height_, turned.height_);
    return true;
}

std::int16_t PluginResult::HandOver(platform::MemoryHandle* info, platform::MemoryHandle* pixels)
{
    KorvaGlobalUnlock(info_);
    KorvaGlobalUnlock(pixels_);
    *info = info_;
    *pixels = pixels_;
    info_ = pixels_ = 0;
    return kPluginSuccess;
}
