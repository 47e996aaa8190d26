// The GIF decoder plug-in (giflib) for ".GIF": the first frame of a still or animated picture,
// interlaced or not, laid on the logical screen. Pixels the frame leaves transparent or does not
// cover are white, as pictures with transparency are shown on a white page. The picture is 8-bit
// with the frame's colour table (its own or the global one).

#include "plugins/PluginResult.h"

#include <algorithm>
#include <gif_lib.h>
#include <new>
#include <vector>

const PluginTexts kPluginTexts { "KORVA GIF decoder (giflib)", KORVA_PLUGIN_PATTERN, "GIF" };

namespace {

// The graphic control extension before the first frame: which index is transparent, if any.
int TransparentIndex(GifByteType* block, int transparent)
{
    if (block && block[0] >= 4 && (block[1] & 0x01))
        return block[4];
    return transparent;
}

// Skips the blocks of an extension, reading the transparency of a graphic control extension.
bool ReadExtension(GifFileType* gif, int& transparent)
{
    int code = 0;
    GifByteType* block = nullptr;
    if (DGifGetExtension(gif, &code, &block) != GIF_OK)
        return false;
    if (code == GRAPHICS_EXT_FUNC_CODE)
        transparent = TransparentIndex(block, transparent);
    while (block) {
        if (DGifGetExtensionNext(gif, &block) != GIF_OK)
            return false;
    }
    return true;
}

// The rows of the frame in the order the file stores them: straight down, or the four passes of
// an interlaced frame.
std::vector<int> RowOrder(int height, bool interlaced)
{
    std::vector<int> rows;
    rows.reserve(std::size_t(height));
    if (!interlaced) {
        for (int y = 0; y < height; ++y)
            rows.push_back(y);
        return rows;
    }
    static constexpr int kStart[4] = { 0, 4, 2, 1 };
    static constexpr int kStep[4] = { 8, 8, 4, 2 };
    for (int pass = 0; pass < 4; ++pass)
        for (int y = kStart[pass]; y < height; y += kStep[pass])
            rows.push_back(y);
    return rows;
}

// Decodes the first frame of the open file. A frame cut short keeps the rows that were read.
std::int16_t DecodeFirstFrame(GifFileType* gif, PluginResult& result)
{
    int transparent = -1;
    for (;;) {
        GifRecordType record = UNDEFINED_RECORD_TYPE;
        if (DGifGetRecordType(gif, &record) != GIF_OK)
            return kPluginBrokenData;
        if (record == EXTENSION_RECORD_TYPE) {
            if (!ReadExtension(gif, transparent))
                return kPluginBrokenData;
            continue;
        }
        if (record != IMAGE_DESC_RECORD_TYPE)
            return kPluginBrokenData; // the file ends before its first frame
        break;
    }
    if (DGifGetImageDesc(gif) != GIF_OK)
        return kPluginBrokenData;
    const GifImageDesc& frame = gif->Image;
    if (!PictureSizeAllowed(frame.Width, frame.Height) || frame.Left < 0 || frame.Top < 0)
        return kPluginBrokenData;
    const std::int64_t width
        = std::max<std::int64_t>(gif->SWidth, std::int64_t(frame.Left) + frame.Width);
    const std::int64_t height
        = std::max<std::int64_t>(gif->SHeight, std::int64_t(frame.Top) + frame.Height);
    const ColorMapObject* map = frame.ColorMap ? frame.ColorMap : gif->SColorMap;
    if (!PictureSizeAllowed(width, height)
        || !result.Allocate(
            static_cast<std::int32_t>(width), static_cast<std::int32_t>(height), 8, 256))
        return kPluginNoMemory;

    // The colour table, and the white that uncovered and transparent pixels show: the
    // transparent entry itself, else an entry past the frame's colours.
    const int count = map ? std::clamp(map->ColorCount, 0, 256) : 0;
    for (int i = 0; i < count; ++i)
        result.SetColour(i, map->Colors[i].Red, map->Colors[i].Green, map->Colors[i].Blue);
    int white = transparent >= 0 ? transparent : std::min(count, 255);
    result.SetColour(white, 255, 255, 255);
    for (std::int64_t y = 0; y < height; ++y)
        std::fill_n(
            result.Row(static_cast<std::int32_t>(y)), width, static_cast<std::uint8_t>(white));

    std::vector<GifPixelType> line(std::size_t(frame.Width));
    for (int y : RowOrder(frame.Height, frame.Interlace)) {
        if (DGifGetLine(gif, line.data(), frame.Width) != GIF_OK)
            break;
        std::uint8_t* row = result.Row(frame.Top + y) + frame.Left;
        for (int x = 0; x < frame.Width; ++x) {
            if (line[x] != transparent)
                row[x] = line[x];
        }
    }
    return kPluginSuccess;
}

} // namespace

std::int16_t DecodePicture(const char* fileName, int, int, PluginResult& result)
{
    int error = 0;
    GifFileType* gif = DGifOpenFileName(fileName, &error);
    if (!gif)
        return error == D_GIF_ERR_OPEN_FAILED ? kPluginReadError : kPluginUnknownFormat;
    std::int16_t status = kPluginNoMemory;
    try {
        status = DecodeFirstFrame(gif, result);
    } catch (const std::bad_alloc&) {
        status = kPluginNoMemory;
    }
    DGifCloseFile(gif, &error);
    return status;
}
