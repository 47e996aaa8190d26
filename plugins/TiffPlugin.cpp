// The TIFF decoder plug-in (libtiff) for ".TIF": the first page, in any photometric form libtiff's
// RGBA reader knows (bilevel, grey, palette, RGB, CMYK, YCbCr, 8 and 16 bits a sample, strips or
// tiles, any of its compressions), with alpha laid over white, into 24-bit rows.

#include "plugins/PluginResult.h"

#include <new>
#include <tiffio.h>
#include <vector>

const PluginTexts kPluginTexts { "KORVA TIFF decoder (libtiff)", KORVA_PLUGIN_PATTERN, "TIFF" };

namespace {

// libtiff's messages are not shown: a broken file is refused quietly.
int Silent(TIFF*, void*, const char*, const char*, va_list)
{
    return 1;
}

// The most libtiff may allocate at once for one file's strips and tables.
constexpr tmsize_t kMaxAllocation = tmsize_t(1) << 30;

std::int16_t DecodeFirstPage(TIFF* tiff, PluginResult& result)
{
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    if (!TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &width)
        || !TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &height))
        return kPluginBrokenData;
    if (!PictureSizeAllowed(width, height))
        return kPluginNoMemory;
    char message[1024];
    if (!TIFFRGBAImageOK(tiff, message))
        return kPluginUnknownFormat;
    std::vector<std::uint32_t> raster;
    raster.resize(std::size_t(width) * height);
    // Pixels of strips that cannot be read stay transparent, so a file cut short shows what it
    // holds.
    if (!TIFFReadRGBAImageOriented(tiff, width, height, raster.data(), ORIENTATION_TOPLEFT, 0))
        return kPluginBrokenData;
    if (!result.Allocate(static_cast<std::int32_t>(width), static_cast<std::int32_t>(height), 24))
        return kPluginNoMemory;
    for (std::uint32_t y = 0; y < height; ++y) {
        std::uint8_t* row = result.Row(static_cast<std::int32_t>(y));
        const std::uint32_t* source = &raster[std::size_t(y) * width];
        for (std::uint32_t x = 0; x < width; ++x, row += 3) {
            const std::uint32_t pixel = source[x];
            const std::uint32_t alpha = TIFFGetA(pixel);
            row[0] = OverWhite(TIFFGetB(pixel), alpha);
            row[1] = OverWhite(TIFFGetG(pixel), alpha);
            row[2] = OverWhite(TIFFGetR(pixel), alpha);
        }
    }
    return kPluginSuccess;
}

} // namespace

std::int16_t DecodePicture(const char* fileName, int, int, PluginResult& result)
{
    TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
    if (!options)
        return kPluginNoMemory;
    TIFFOpenOptionsSetErrorHandlerExtR(options, Silent, nullptr);
    TIFFOpenOptionsSetWarningHandlerExtR(options, Silent, nullptr);
    TIFFOpenOptionsSetMaxSingleMemAlloc(options, kMaxAllocation);
    TIFF* tiff = TIFFOpenExt(fileName, "r", options);
    TIFFOpenOptionsFree(options);
    if (!tiff)
        return kPluginUnknownFormat;
    std::int16_t status = kPluginNoMemory;
    try {
        status = DecodeFirstPage(tiff, result);
    } catch (const std::bad_alloc&) {
        status = kPluginNoMemory;
    }
    TIFFClose(tiff);
    return status;
}
