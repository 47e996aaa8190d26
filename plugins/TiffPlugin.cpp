// The TIFF decoder plug-in (libtiff) for ".TIF": the first page, in any photometric form libtiff's
// RGBA reader knows (bilevel, grey, palette, RGB, CMYK, YCbCr, 8 and 16 bits a sample, strips or
// tiles, any of its compressions), with alpha laid over white, into 24-bit rows. Grey with alpha
// at 1, 2 or 4 bits a sample, which that reader refuses, is read here row by row.

#include "plugins/PluginResult.h"

#include <algorithm>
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

// Whether the page is grey with an alpha sample below 8 bits a sample, in strips.
bool IsSmallGreyWithAlpha(TIFF* tiff)
{
    std::uint16_t photometric = 0;
    std::uint16_t bits = 0;
    std::uint16_t samples = 0;
    std::uint16_t extraCount = 0;
    std::uint16_t* extra = nullptr;
    return !TIFFIsTiled(tiff) && TIFFGetField(tiff, TIFFTAG_PHOTOMETRIC, &photometric)
        && (photometric == PHOTOMETRIC_MINISBLACK || photometric == PHOTOMETRIC_MINISWHITE)
        && TIFFGetFieldDefaulted(tiff, TIFFTAG_BITSPERSAMPLE, &bits)
        && (bits == 1 || bits == 2 || bits == 4)
        && TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLESPERPIXEL, &samples) && samples == 2
        && TIFFGetField(tiff, TIFFTAG_EXTRASAMPLES, &extraCount, &extra) && extraCount == 1
        && (extra[0] == EXTRASAMPLE_ASSOCALPHA || extra[0] == EXTRASAMPLE_UNASSALPHA);
}

// Sample `index` of a row of `bits`-bit samples, first sample in the high bits, widened to 8 bits.
std::uint32_t SampleOf(const std::vector<std::uint8_t>& row, std::size_t index, int bits)
{
    const std::size_t bit = index * bits;
    const int mask = (1 << bits) - 1;
    const int value = (row[bit / 8] >> (8 - bits - int(bit % 8))) & mask;
    return std::uint32_t(value * 255 / mask);
}

// How a grey-and-alpha page is shown over white.
struct GreyOverWhite {
    bool whiteIsZero = false; // PHOTOMETRIC_MINISWHITE
    bool associated = false; // the grey is already multiplied by its alpha

    std::uint8_t operator()(std::uint32_t grey, std::uint32_t alpha) const
    {
        if (whiteIsZero)
            grey = 255 - grey;
        if (associated)
            return std::uint8_t(std::min<std::uint32_t>(255, grey + 255 - alpha));
        return OverWhite(grey, alpha);
    }
};

void SetGrey(std::uint8_t* pixel, std::uint8_t grey)
{
    pixel[0] = pixel[1] = pixel[2] = grey;
}

// Grey with alpha at 1, 2 or 4 bits, the samples interleaved or in two planes, laid over white.
// Rows that cannot be read stay white.
std::int16_t DecodeSmallGreyWithAlpha(
    TIFF* tiff, std::uint32_t width, std::uint32_t height, PluginResult& result)
{
    std::uint16_t photometric = 0;
    std::uint16_t bits = 0;
    std::uint16_t planar = PLANARCONFIG_CONTIG;
    std::uint16_t extraCount = 0;
    std::uint16_t* extra = nullptr;
    TIFFGetField(tiff, TIFFTAG_PHOTOMETRIC, &photometric);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_BITSPERSAMPLE, &bits);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_PLANARCONFIG, &planar);
    TIFFGetField(tiff, TIFFTAG_EXTRASAMPLES, &extraCount, &extra);
    const GreyOverWhite shown { photometric == PHOTOMETRIC_MINISWHITE,
        extra[0] == EXTRASAMPLE_ASSOCALPHA };
    const tmsize_t lineBytes = TIFFScanlineSize(tiff);
    if (lineBytes <= 0)
        return kPluginBrokenData;
    if (!result.Allocate(static_cast<std::int32_t>(width), static_cast<std::int32_t>(height), 24))
        return kPluginNoMemory;
    for (std::uint32_t y = 0; y < height; ++y)
        std::fill_n(result.Row(static_cast<std::int32_t>(y)), std::size_t(width) * 3, 255);
    std::vector<std::uint8_t> line(static_cast<std::size_t>(lineBytes));
    auto read = [&](std::uint32_t y, std::uint16_t plane) {
        return TIFFReadScanline(tiff, line.data(), y, plane) == 1;
    };
    if (planar != PLANARCONFIG_SEPARATE) {
        for (std::uint32_t y = 0; y < height && read(y, 0); ++y) {
            std::uint8_t* row = result.Row(static_cast<std::int32_t>(y));
            for (std::uint32_t x = 0; x < width; ++x)
                SetGrey(row + 3 * x,
                    shown(SampleOf(line, 2 * x, bits), SampleOf(line, 2 * x + 1, bits)));
        }
        return kPluginSuccess;
    }
    // Two planes, read one after the other (a strip read out of order is decoded again from its
    // start): the grey rows are kept in the first byte of each pixel until their alpha comes.
    std::uint32_t greyRows = 0;
    for (; greyRows < height && read(greyRows, 0); ++greyRows) {
        std::uint8_t* row = result.Row(static_cast<std::int32_t>(greyRows));
        for (std::uint32_t x = 0; x < width; ++x)
            row[3 * x] = std::uint8_t(SampleOf(line, x, bits));
    }
    for (std::uint32_t y = 0; y < greyRows; ++y) {
        std::uint8_t* row = result.Row(static_cast<std::int32_t>(y));
        const bool alphaRead = read(y, 1);
        for (std::uint32_t x = 0; x < width; ++x)
            SetGrey(row + 3 * x, alphaRead ? shown(row[3 * x], SampleOf(line, x, bits)) : 255);
    }
    return kPluginSuccess;
}

std::int16_t DecodeFirstPage(TIFF* tiff, PluginResult& result)
{
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    if (!TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &width)
        || !TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &height))
        return kPluginBrokenData;
    if (!PictureSizeAllowed(width, height))
        return kPluginNoMemory;
    if (IsSmallGreyWithAlpha(tiff))
        return DecodeSmallGreyWithAlpha(tiff, width, height, result);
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
