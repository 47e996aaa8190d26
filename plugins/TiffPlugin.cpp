// The TIFF decoder plug-in (libtiff) for ".TIF": the first page, in any photometric form libtiff's
// RGBA reader knows (bilevel, grey, palette, RGB, CMYK, YCbCr, 8 and 16 bits a sample, strips or
// tiles, any of its compressions), with alpha laid over white, into 24-bit rows turned as its
// Orientation tag says. Grey with alpha at 1, 2 or 4 bits a sample, which that reader refuses, is
// read here row by row. Strips and tiles are decoded one at a time, and the reduced decode
// averages blocks of pixels as they come (BlockReduction).

#include "plugins/BlockReduction.h"
#include "plugins/Orientation.h"
#include "plugins/PluginResult.h"

#include <algorithm>
#include <new>
#include <tiffio.h>
#include <utility>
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
// The most the RGBA rows decoded at once may take: a strip larger than this (a whole picture in
// one strip, or a tiny file that claims one of 16383 x 16383 pixels) is read in parts.
constexpr std::size_t kMaxRasterBytes = std::size_t(32) << 20;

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

// Grey with alpha at 1, 2 or 4 bits, the samples interleaved or in two planes, laid over white
// into the reduction. Rows that cannot be read stay white.
std::int16_t DecodeSmallGreyWithAlpha(
    TIFF* tiff, std::uint32_t width, std::uint32_t height, BlockReduction& reduction)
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
    std::vector<std::uint8_t> line(static_cast<std::size_t>(lineBytes));
    std::vector<std::uint8_t> bgr(std::size_t(width) * 3);
    auto read = [&](std::uint32_t y, std::uint16_t plane) {
        return TIFFReadScanline(tiff, line.data(), y, plane) == 1;
    };
    auto add = [&](std::uint32_t y) {
        reduction.Add(
            static_cast<std::int32_t>(y), 0, 1, bgr.data(), static_cast<std::int32_t>(width));
    };
    if (planar != PLANARCONFIG_SEPARATE) {
        for (std::uint32_t y = 0; y < height && read(y, 0); ++y) {
            for (std::uint32_t x = 0; x < width; ++x)
                SetGrey(&bgr[3 * x],
                    shown(SampleOf(line, 2 * x, bits), SampleOf(line, 2 * x + 1, bits)));
            add(y);
        }
        return kPluginSuccess;
    }
    // Two planes, read one after the other (a strip read out of order is decoded again from its
    // start): the grey rows are kept until their alpha comes.
    std::vector<std::uint8_t> greys;
    std::uint32_t greyRows = 0;
    for (; greyRows < height && read(greyRows, 0); ++greyRows)
        for (std::uint32_t x = 0; x < width; ++x)
            greys.push_back(std::uint8_t(SampleOf(line, x, bits)));
    for (std::uint32_t y = 0; y < greyRows; ++y) {
        const bool alphaRead = read(y, 1);
        const std::uint8_t* grey = &greys[std::size_t(y) * width];
        for (std::uint32_t x = 0; x < width; ++x)
            SetGrey(&bgr[3 * x], alphaRead ? shown(grey[x], SampleOf(line, x, bits)) : 255);
        add(y);
    }
    return kPluginSuccess;
}

// The rows libtiff's RGBA reader decodes at once: a strip, or a row of tiles, so that every
// strip and tile is decoded once and only they are held, not the picture; a strip too large for
// kMaxRasterBytes is read in parts of a multiple of 16 rows (whole chroma blocks).
std::uint32_t RowsAtOnce(TIFF* tiff, std::uint32_t width, std::uint32_t height)
{
    std::uint32_t rows = 0;
    if (TIFFIsTiled(tiff))
        TIFFGetField(tiff, TIFFTAG_TILELENGTH, &rows);
    else
        TIFFGetFieldDefaulted(tiff, TIFFTAG_ROWSPERSTRIP, &rows);
    rows = std::clamp<std::uint32_t>(rows, 1, height);
    const std::size_t fit = kMaxRasterBytes / (std::size_t(width) * 4);
    if (rows > fit)
        rows = static_cast<std::uint32_t>(std::max<std::size_t>(16, fit / 16 * 16));
    return std::min(rows, height);
}

// Decodes the page into the reduction, a strip (or a row of tiles) at a time, in the order the
// file stores its rows. A part that cannot be read ends the decode as a broken file.
std::int16_t DecodeRows(TIFF* tiff, TIFFRGBAImage& image, BlockReduction& reduction)
{
    const std::uint32_t width = image.width;
    const std::uint32_t height = image.height;
    const std::uint32_t rows = RowsAtOnce(tiff, width, height);
    std::vector<std::uint32_t> raster(std::size_t(width) * rows);
    std::vector<std::uint8_t> bgr(std::size_t(width) * 3);
    for (std::uint32_t top = 0; top < height; top += rows) {
        const std::uint32_t count = std::min(rows, height - top);
        image.row_offset = static_cast<int>(top);
        if (!TIFFRGBAImageGet(&image, raster.data(), width, count))
            return kPluginBrokenData;
        for (std::uint32_t y = 0; y < count; ++y) {
            const std::uint32_t* source = &raster[std::size_t(y) * width];
            for (std::uint32_t x = 0; x < width; ++x) {
                const std::uint32_t pixel = source[x];
                const std::uint32_t alpha = TIFFGetA(pixel);
                bgr[3 * x] = OverWhite(TIFFGetB(pixel), alpha);
                bgr[3 * x + 1] = OverWhite(TIFFGetG(pixel), alpha);
                bgr[3 * x + 2] = OverWhite(TIFFGetR(pixel), alpha);
            }
            reduction.Add(static_cast<std::int32_t>(top + y), 0, 1, bgr.data(),
                static_cast<std::int32_t>(width));
        }
    }
    return kPluginSuccess;
}

// Every other form through libtiff's RGBA reader.
std::int16_t DecodeRgba(TIFF* tiff, BlockReduction& reduction)
{
    char message[1024];
    TIFFRGBAImage image {};
    if (!TIFFRGBAImageOK(tiff, message) || !TIFFRGBAImageBegin(&image, tiff, 0, message))
        return kPluginUnknownFormat;
    // The rows as the file stores them, first row first: asking for the file's own orientation
    // turns nothing; the picture is turned as a whole afterwards.
    image.req_orientation = image.orientation;
    const std::int16_t status = DecodeRows(tiff, image, reduction);
    TIFFRGBAImageEnd(&image);
    return status;
}

std::int16_t DecodeFirstPage(TIFF* tiff, int minimumWidth, int minimumHeight, PluginResult& result)
{
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    if (!TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &width)
        || !TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &height))
        return kPluginBrokenData;
    if (!PictureSizeAllowed(width, height))
        return kPluginNoMemory;
    // A picture stored turned is decoded as stored, at least as large as asked once turned.
    std::uint16_t orientation = ORIENTATION_TOPLEFT;
    TIFFGetFieldDefaulted(tiff, TIFFTAG_ORIENTATION, &orientation);
    if (TradesSides(orientation))
        std::swap(minimumWidth, minimumHeight);
    BlockReduction reduction;
    if (!reduction.Start(static_cast<std::int32_t>(width), static_cast<std::int32_t>(height),
            BlockReduction::FactorFor(width, height, minimumWidth, minimumHeight), result))
        return kPluginNoMemory;
    const std::int16_t status = IsSmallGreyWithAlpha(tiff)
        ? DecodeSmallGreyWithAlpha(tiff, width, height, reduction)
        : DecodeRgba(tiff, reduction);
    if (status != kPluginSuccess)
        return status;
    reduction.Finish();
    return result.Orient(orientation) ? kPluginSuccess : kPluginNoMemory;
}

} // namespace

std::int16_t DecodePicture(
    const char* fileName, int minimumWidth, int minimumHeight, PluginResult& result)
{
    TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
    if (!options)
        return kPluginNoMemory;
    TIFFOpenOptionsSetErrorHandlerExtR(options, Silent, nullptr);
    TIFFOpenOptionsSetWarningHandlerExtR(options, Silent, nullptr);
    TIFFOpenOptionsSetMaxSingleMemAlloc(options, kMaxAllocation);
    // Read, not mapped: a mapped file would count its whole size in the memory of a decode that
    // reads it a strip at a time.
    TIFF* tiff = TIFFOpenExt(fileName, "rm", options);
    TIFFOpenOptionsFree(options);
    if (!tiff)
        return kPluginUnknownFormat;
    std::int16_t status = kPluginNoMemory;
    try {
        status = DecodeFirstPage(tiff, minimumWidth, minimumHeight, result);
    } catch (const std::bad_alloc&) {
        status = kPluginNoMemory;
    }
    TIFFClose(tiff);
    return status;
}
