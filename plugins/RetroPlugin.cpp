// The plug-ins of the Japanese computer picture formats: one source serves "mag.plg", "pi.plg",
// "pic.plg", "p2.plg" and "q4.plg", and the build gives each its pattern, its kind and its decoder.
// A file is read whole (these pictures are small; a file beyond kLargestFile is no such picture)
// and decoded by our own code into 8-bit rows with the file's colours, or 24-bit rows; the
// reduced decode averages blocks of the decoded picture into 24-bit rows.

#include "plugins/BlockReduction.h"
#include "plugins/MagDecoder.h"
#include "plugins/P2Decoder.h"
#include "plugins/PiDecoder.h"
#include "plugins/PicDecoder.h"
#include "plugins/PluginResult.h"
#include "plugins/Q4Decoder.h"

#include <cstring>
#include <vector>

const PluginTexts kPluginTexts { "KORVA " KORVA_RETRO_KIND " decoder", KORVA_PLUGIN_PATTERN,
    KORVA_RETRO_KIND };

namespace {

constexpr long kLargestFile = 64L << 20;

// The picture in the host's two blocks.
std::int16_t Fill(const RetroPicture& picture, PluginResult& result)
{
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
    return kPluginSuccess;
}

// The picture averaged into blocks for a reduced decode (BlockReduction), at 24 bits, as the
// other plug-ins reduce theirs.
std::int16_t Reduce(const RetroPicture& picture, std::int32_t factor, PluginResult& result)
{
    BlockReduction reduction;
    if (!reduction.Start(picture.width, picture.height, factor, result))
        return kPluginNoMemory;
    std::vector<std::uint8_t> bgr(std::size_t(picture.width) * 3);
    for (int y = 0; y < picture.height; ++y) {
        for (int x = 0; x < picture.width; ++x) {
            const RetroColour colour = picture.At(x, y);
            bgr[x * 3] = colour.blue;
            bgr[x * 3 + 1] = colour.green;
            bgr[x * 3 + 2] = colour.red;
        }
        reduction.Add(y, 0, 1, bgr.data(), picture.width);
    }
    reduction.Finish();
    return kPluginSuccess;
}

} // namespace

std::int16_t DecodePicture(
    const char* fileName, int minimumWidth, int minimumHeight, PluginResult& result)
{
    std::vector<std::uint8_t> bytes;
    if (!ReadWholeFile(fileName, kLargestFile, bytes))
        return kPluginReadError;
    const RetroDecoded picture = KORVA_RETRO_DECODE(bytes);
    if (!picture)
        return picture.tooLarge ? kPluginNoMemory : kPluginUnknownFormat;
    const std::int32_t factor
        = BlockReduction::FactorFor(picture->width, picture->height, minimumWidth, minimumHeight);
    return factor > 1 ? Reduce(*picture, factor, result) : Fill(*picture, result);
}
