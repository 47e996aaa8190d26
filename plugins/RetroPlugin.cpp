// The plug-ins of the Japanese computer picture formats: one source serves "mag.plg", "pi.plg",
// "pic.plg" and "p2.plg", and the build gives each its pattern, its kind and its decoder. A file is
// read whole (these pictures are small; a file beyond kLargestFile is no such picture) and decoded
// by our own code into 8-bit rows with the file's colours, or 24-bit rows.

#include "plugins/MagDecoder.h"
#include "plugins/P2Decoder.h"
#include "plugins/PiDecoder.h"
#include "plugins/PicDecoder.h"
#include "plugins/PluginResult.h"

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

const PluginTexts kTexts { "KORVA " KORVA_RETRO_KIND " decoder", KORVA_PLUGIN_PATTERN,
    KORVA_RETRO_KIND };

constexpr long kLargestFile = 64L << 20;

// The whole file, or nothing when it cannot be read or is too large.
bool ReadWhole(const char* fileName, std::vector<std::uint8_t>& bytes)
{
    std::FILE* file = std::fopen(fileName, "rb");
    if (!file)
        return false;
    bool read = std::fseek(file, 0, SEEK_END) == 0;
    const long size = read ? std::ftell(file) : -1;
    read = size >= 0 && size <= kLargestFile && std::fseek(file, 0, SEEK_SET) == 0;
    if (read) {
        bytes.resize(std::size_t(size));
        read = std::fread(bytes.data(), 1, bytes.size(), file) == bytes.size();
    }
    std::fclose(file);
    return read;
}

// The picture as the host's two blocks.
std::int16_t HandOver(
    const RetroPicture& picture, platform::MemoryHandle* info, platform::MemoryHandle* pixels)
{
    PluginResult result;
    const int bitCount = picture.Indexed() ? 8 : 24;
    if (!result.Allocate(picture.width, picture.height, bitCount, int(picture.colours.size())))
        return kPluginNoMemory;
    for (std::size_t i = 0; i < picture.colours.size(); ++i) {
        const RetroColour& colour = picture.colours[i];
        result.SetColour(int(i), colour.red, colour.green, colour.blue);
    }
    for (int y = 0; y < picture.height; ++y) {
        std::uint8_t* row = result.Row(y);
        if (picture.Indexed()) {
            std::memcpy(row, &picture.pixels[std::size_t(y) * picture.width], picture.width);
            continue;
        }
        for (int x = 0; x < picture.width; ++x) {
            const RetroColour colour = picture.At(x, y);
            row[x * 3] = colour.blue;
            row[x * 3 + 1] = colour.green;
            row[x * 3 + 2] = colour.red;
        }
    }
    return result.HandOver(info, pixels);
}

} // namespace

extern "C" {

std::int16_t GETPLUGININFO(std::int16_t infoNumber, char* buffer, std::int16_t bufferLength)
{
    return AnswerPluginInfo(kTexts, infoNumber, buffer, bufferLength);
}

std::int16_t GETPICTURE(const char* fileName, std::int32_t, std::int16_t,
    platform::MemoryHandle* info, platform::MemoryHandle* pixels, PluginProgress, std::int32_t)
{
    if (!fileName || !info || !pixels)
        return kPluginInternalError;
    std::vector<std::uint8_t> bytes;
    if (!ReadWhole(fileName, bytes))
        return kPluginReadError;
    const std::optional<RetroPicture> picture = KORVA_RETRO_DECODE(bytes);
    if (!picture)
        return kPluginUnknownFormat;
    return HandOver(*picture, info, pixels);
}

} // extern "C"
