#include "plugins/PluginResult.h"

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
    height_ = height;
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

std::int16_t PluginResult::HandOver(platform::MemoryHandle* info, platform::MemoryHandle* pixels)
{
    KorvaGlobalUnlock(info_);
    KorvaGlobalUnlock(pixels_);
    *info = info_;
    *pixels = pixels_;
    info_ = pixels_ = 0;
    return kPluginSuccess;
}
