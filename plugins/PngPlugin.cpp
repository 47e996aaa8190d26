// The PNG decoder plug-in (libpng) for ".PNG": every colour type and depth (palette, grey, RGB,
// with alpha or a transparent colour, 1 to 16 bits, interlaced or not), 16-bit samples rounded to
// 8 bits and alpha laid over white, into 24-bit rows, turned as the orientation of an eXIf chunk
// before the pixels says. Checksum errors are passed over. The
// reduced decode averages blocks of pixels row by row as they are read (BlockReduction).

#include "plugins/BlockReduction.h"
#include "plugins/Orientation.h"
#include "plugins/PluginResult.h"

#include <cstdio>
#include <new>
#include <png.h>
#include <utility>
#include <vector>

const PluginTexts kPluginTexts { "KORVA PNG decoder (libpng)", KORVA_PLUGIN_PATTERN, "PNG" };

namespace {

// The most libpng may allocate for one chunk (text, profiles and the like).
constexpr png_alloc_size_t kMaxChunk = png_alloc_size_t(64) << 20;

[[noreturn]] void JumpBack(png_structp png, png_const_charp)
{
    png_longjmp(png, 1);
}

void IgnoreWarning(png_structp, png_const_charp) { }

// Blue, green, red, alpha pixels laid over white into 24-bit pixels.
void RowOverWhite(const png_byte* bgra, std::uint8_t* bgr, std::uint32_t width)
{
    for (std::uint32_t x = 0; x < width; ++x, bgra += 4, bgr += 3) {
        bgr[0] = OverWhite(bgra[0], bgra[3]);
        bgr[1] = OverWhite(bgra[1], bgra[3]);
        bgr[2] = OverWhite(bgra[2], bgra[3]);
    }
}

// Reads the open file; everything that must survive a jump back is the caller's. The rows go
// one at a time into the reduction (an interlaced picture's pass by pass, each pixel to its
// place), so that not even a full decode holds more than a row besides its result.
std::int16_t DecodeFile(std::FILE* file, int minimumWidth, int minimumHeight, png_structp png,
    png_infop info, PluginResult& result, BlockReduction& reduction, std::vector<png_byte>& row,
    std::vector<std::uint8_t>& bgr)
{
    if (setjmp(png_jmpbuf(png)))
        return kPluginBrokenData;
    png_set_user_limits(png, kPluginMaxSide, kPluginMaxSide);
    // A damaged file shows what it holds, as a damaged JPEG does: the checksums of chunks and of
    // the compressed stream are not made a reason to refuse it.
    png_set_crc_action(png, PNG_CRC_QUIET_USE, PNG_CRC_QUIET_USE);
    png_set_option(png, PNG_IGNORE_ADLER32, PNG_OPTION_ON);
    png_set_chunk_malloc_max(png, kMaxChunk);
    png_init_io(png, file);
    png_read_info(png, info);
    const png_uint_32 width = png_get_image_width(png, info);
    const png_uint_32 height = png_get_image_height(png, info);
    if (!PictureSizeAllowed(width, height))
        return kPluginNoMemory;
    // A picture stored turned is decoded as stored, at least as large as asked once turned.
    png_uint_32 exifSize = 0;
    png_bytep exif = nullptr;
    const int orientation
        = png_get_eXIf_1(png, info, &exifSize, &exif) != 0 ? ExifOrientation(exif, exifSize) : 1;
    if (TradesSides(orientation))
        std::swap(minimumWidth, minimumHeight);
    // Every form becomes 8-bit blue, green, red, alpha.
    png_set_expand(png);
    png_set_scale_16(png);
    png_set_gray_to_rgb(png);
    png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
    png_set_bgr(png);
    png_read_update_info(png, info);
    if (png_get_rowbytes(png, info) != std::size_t(width) * 4)
        return kPluginInternalError;
    if (!reduction.Start(static_cast<std::int32_t>(width), static_cast<std::int32_t>(height),
            BlockReduction::FactorFor(width, height, minimumWidth, minimumHeight), result))
        return kPluginNoMemory;
    row.resize(std::size_t(width) * 4);
    bgr.resize(std::size_t(width) * 3);
    // Without libpng's interlace handling an interlaced picture comes as its seven passes, each
    // a picture of its own (libpng skips the empty ones).
    const bool interlaced = png_get_interlace_type(png, info) == PNG_INTERLACE_ADAM7;
    for (int pass = 0; pass < (interlaced ? PNG_INTERLACE_ADAM7_PASSES : 1); ++pass) {
        const png_uint_32 columns = interlaced ? PNG_PASS_COLS(width, pass) : width;
        const png_uint_32 rows = interlaced ? PNG_PASS_ROWS(height, pass) : height;
        if (columns == 0 || rows == 0)
            continue;
        for (png_uint_32 y = 0; y < rows; ++y) {
            png_read_row(png, row.data(), nullptr);
            RowOverWhite(row.data(), bgr.data(), columns);
            const png_uint_32 top = interlaced ? PNG_ROW_FROM_PASS_ROW(y, pass) : y;
            const png_uint_32 left = interlaced ? PNG_PASS_START_COL(pass) : 0;
            const int step = interlaced ? 1 << PNG_PASS_COL_SHIFT(pass) : 1;
            reduction.Add(static_cast<std::int32_t>(top), static_cast<std::int32_t>(left), step,
                bgr.data(), static_cast<std::int32_t>(columns));
        }
    }
    png_read_end(png, nullptr);
    reduction.Finish();
    return result.Orient(orientation) ? kPluginSuccess : kPluginNoMemory;
}

} // namespace

std::int16_t DecodePicture(
    const char* fileName, int minimumWidth, int minimumHeight, PluginResult& result)
{
    std::FILE* file = std::fopen(fileName, "rb");
    if (!file)
        return kPluginReadError;
    png_byte signature[8] = {};
    if (std::fread(signature, 1, 8, file) != 8 || png_sig_cmp(signature, 0, 8) != 0) {
        std::fclose(file);
        return kPluginUnknownFormat;
    }
    std::rewind(file);
    png_structp png
        = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, JumpBack, IgnoreWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // The reduction's sums and the rows live here: a jump back from libpng skips the destructors
    // of whatever DecodeFile holds.
    BlockReduction reduction;
    std::vector<png_byte> row;
    std::vector<std::uint8_t> bgr;
    std::int16_t status = kPluginNoMemory;
    try {
        if (info)
            status = DecodeFile(
                file, minimumWidth, minimumHeight, png, info, result, reduction, row, bgr);
    } catch (const std::bad_alloc&) {
        status = kPluginNoMemory;
    }
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(file);
    return status;
}
