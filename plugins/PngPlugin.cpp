// The PNG decoder plug-in (libpng) for ".PNG": every colour type and depth (palette, grey, RGB,
// with alpha or a transparent colour, 1 to 16 bits, interlaced or not), 16-bit samples rounded to
// 8 bits and alpha laid over white, into 24-bit rows. Checksum errors are passed over.

#include "plugins/PluginResult.h"

#include <cstdio>
#include <new>
#include <png.h>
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

// Blue, green, red, alpha pixels of one row laid over white into 24-bit pixels.
void RowOverWhite(const png_byte* bgra, std::uint8_t* bgr, std::uint32_t width)
{
    for (std::uint32_t x = 0; x < width; ++x, bgra += 4, bgr += 3) {
        bgr[0] = OverWhite(bgra[0], bgra[3]);
        bgr[1] = OverWhite(bgra[1], bgra[3]);
        bgr[2] = OverWhite(bgra[2], bgra[3]);
    }
}

// Reads the open file; everything that must survive a jump back is the caller's. Interlaced
// pictures are read whole into `image`, the others a row at a time through `image`.
std::int16_t DecodeFile(std::FILE* file, png_structp png, png_infop info, PluginResult& result,
    std::vector<png_byte>& image, std::vector<png_bytep>& rows)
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
    // Every form becomes 8-bit blue, green, red, alpha.
    png_set_expand(png);
    png_set_scale_16(png);
    png_set_gray_to_rgb(png);
    png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
    png_set_bgr(png);
    const int passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    if (png_get_rowbytes(png, info) != std::size_t(width) * 4)
        return kPluginInternalError;
    if (!result.Allocate(static_cast<std::int32_t>(width), static_cast<std::int32_t>(height), 24))
        return kPluginNoMemory;
    const std::size_t stride = std::size_t(width) * 4;
    if (passes > 1) {
        image.resize(stride * height);
        rows.resize(height);
        for (png_uint_32 y = 0; y < height; ++y)
            rows[y] = &image[stride * y];
        png_read_image(png, rows.data());
        for (png_uint_32 y = 0; y < height; ++y)
            RowOverWhite(rows[y], result.Row(static_cast<std::int32_t>(y)), width);
    } else {
        image.resize(stride);
        for (png_uint_32 y = 0; y < height; ++y) {
            png_read_row(png, image.data(), nullptr);
            RowOverWhite(image.data(), result.Row(static_cast<std::int32_t>(y)), width);
        }
    }
    png_read_end(png, nullptr);
    return kPluginSuccess;
}

} // namespace

std::int16_t DecodePicture(const char* fileName, int, int, PluginResult& result)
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
    std::vector<png_byte> image;
    std::vector<png_bytep> rows;
    std::int16_t status = kPluginNoMemory;
    try {
        if (info)
            status = DecodeFile(file, png, info, result, image, rows);
    } catch (const std::bad_alloc&) {
        status = kPluginNoMemory;
    }
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(file);
    return status;
}
