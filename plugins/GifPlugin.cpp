// The GIF decoder plug-in (giflib) for ".GIF": the first frame of a still or animated picture,
// interlaced or not, laid on the logical screen. Pixels the frame leaves transparent or does not
// cover are white, as pictures with transparency are shown on a white page. The picture is 8-bit
// with the frame's colour table (its own or the global one), or 24-bit when that table is full and
// has no entry to spare for the white. The reduced decode averages blocks of pixels into 24 bits
// as the rows are read.

#include "plugins/BlockReduction.h"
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

// The entry that shows white where the frame leaves pixels transparent or uncovered: the
// transparent entry itself, else the first entry past the frame's colours, else an entry that is
// white already; -1 when the table is full and holds no white, so that every entry keeps its
// colour.
int WhiteIndex(const ColorMapObject* map, int count, int transparent)
{
    if (transparent >= 0)
        return transparent;
    if (count < 256)
        return count;
    for (int i = 0; i < count; ++i) {
        const GifColorType& colour = map->Colors[i];
        if (colour.Red == 255 && colour.Green == 255 && colour.Blue == 255)
            return i;
    }
    return -1;
}

// Puts a line of the frame into `row`: its indexes, or with `colours` their colours in `map` as
// blue, green, red (black for an index past the table). A transparent pixel leaves the white
// below it.
void PutLine(const std::vector<GifPixelType>& line, const ColorMapObject* map, int transparent,
    bool colours, std::uint8_t* row)
{
    for (std::size_t x = 0; x < line.size(); ++x) {
        if (line[x] == transparent)
            continue;
        if (!colours) {
            row[x] = line[x];
            continue;
        }
        if (!map || line[x] >= map->ColorCount) {
            std::fill_n(row + x * 3, 3, std::uint8_t(0));
            continue;
        }
        const GifColorType& colour = map->Colors[line[x]];
        row[x * 3] = colour.Blue;
        row[x * 3 + 1] = colour.Green;
        row[x * 3 + 2] = colour.Red;
    }
}

// The reduced decode: the frame's rows averaged into blocks as they are read (BlockReduction),
// so that neither the frame nor the screen is held; what the frame does not cover, or leaves
// transparent, and the rows of a frame cut short are white.
std::int16_t DecodeReducedFrame(GifFileType* gif, const ColorMapObject* map, int transparent,
    std::int64_t width, std::int64_t height, std::int32_t factor, PluginResult& result)
{
    const GifImageDesc& frame = gif->Image;
    BlockReduction reduction;
    if (!reduction.Start(
            static_cast<std::int32_t>(width), static_cast<std::int32_t>(height), factor, result))
        return kPluginNoMemory;
    std::vector<GifPixelType> line(std::size_t(frame.Width));
    std::vector<std::uint8_t> bgr(std::size_t(frame.Width) * 3);
    for (int y : RowOrder(frame.Height, frame.Interlace)) {
        if (DGifGetLine(gif, line.data(), frame.Width) != GIF_OK)
            break;
        std::fill(bgr.begin(), bgr.end(), std::uint8_t(255));
        PutLine(line, map, transparent, true, bgr.data());
        reduction.Add(frame.Top + y, frame.Left, 1, bgr.data(), frame.Width);
    }
    reduction.Finish();
    return kPluginSuccess;
}

// Decodes the first frame of the open file. A frame cut short keeps the rows that were read.
std::int16_t DecodeFirstFrame(
    GifFileType* gif, int minimumWidth, int minimumHeight, PluginResult& result)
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
    if (!PictureSizeAllowed(width, height))
        return kPluginNoMemory;
    const std::int32_t factor
        = BlockReduction::FactorFor(width, height, minimumWidth, minimumHeight);
    if (factor > 1)
        return DecodeReducedFrame(gif, map, transparent, width, height, factor, result);
    const int count = map ? std::clamp(map->ColorCount, 0, 256) : 0;
    const int white = WhiteIndex(map, count, transparent);
    const bool colours = white < 0;
    if (!PictureSizeAllowed(width, height)
        || !result.Allocate(static_cast<std::int32_t>(width), static_cast<std::int32_t>(height),
            colours ? 24 : 8, colours ? 0 : 256))
        return kPluginNoMemory;

    // The colour table with its white entry, and every pixel white until the frame covers it.
    if (!colours) {
        for (int i = 0; i < count; ++i)
            result.SetColour(i, map->Colors[i].Red, map->Colors[i].Green, map->Colors[i].Blue);
        result.SetColour(white, 255, 255, 255);
    }
    const std::size_t rowBytes = std::size_t(width) * (colours ? 3 : 1);
    for (std::int64_t y = 0; y < height; ++y)
        std::fill_n(result.Row(static_cast<std::int32_t>(y)), rowBytes,
            colours ? std::uint8_t(255) : static_cast<std::uint8_t>(white));

    std::vector<GifPixelType> line(std::size_t(frame.Width));
    for (int y : RowOrder(frame.Height, frame.Interlace)) {
        if (DGifGetLine(gif, line.data(), frame.Width) != GIF_OK)
            break;
        PutLine(line, map, transparent, colours,
            result.Row(frame.Top + y) + std::size_t(frame.Left) * (colours ? 3 : 1));
    }
    return kPluginSuccess;
}

} // namespace

std::int16_t DecodePicture(
    const char* fileName, int minimumWidth, int minimumHeight, PluginResult& result)
{
    int error = 0;
    GifFileType* gif = DGifOpenFileName(fileName, &error);
    if (!gif)
        return error == D_GIF_ERR_OPEN_FAILED ? kPluginReadError : kPluginUnknownFormat;
    std::int16_t status = kPluginNoMemory;
    try {
        status = DecodeFirstFrame(gif, minimumWidth, minimumHeight, result);
    } catch (const std::bad_alloc&) {
        status = kPluginNoMemory;
    }
    DGifCloseFile(gif, &error);
    return status;
}
