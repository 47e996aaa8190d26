// The JPEG decoder plug-in (libjpeg-turbo). One source serves two plug-ins: "jpeg.plg" for ".JPG"
// and "jpe.plg" for ".JPE", the 8.3 extension of ".jpeg" files; the build gives each its pattern.
// Baseline and progressive files, grey, colour and CMYK (Adobe's inverted form as well) are read
// into 24-bit rows, turned as their EXIF orientation says. The reduced decode scales by libjpeg's
// DCT scaling (1/8 to 8/8), the smallest that still gives the size asked for.

#include "plugins/Orientation.h"
#include "plugins/PluginResult.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <jpeglib.h>
// After jpeglib.h, which it needs.
#include <jerror.h>
#include <new>

const PluginTexts kPluginTexts { "KORVA JPEG decoder (libjpeg-turbo)", KORVA_PLUGIN_PATTERN,
    "JPEG" };

namespace {

// libjpeg reports a fatal error by calling error_exit, which must not return: it jumps back to
// the decode with the message dropped.
struct ErrorJump {
    jpeg_error_mgr manager {};
    std::jmp_buf back {};
};

[[noreturn]] void JumpBack(j_common_ptr info)
{
    std::longjmp(reinterpret_cast<ErrorJump*>(info->err)->back, 1);
}

// Warnings (a corrupt stretch of data, a file that ends early) are passed over: libjpeg goes on
// and gives what it can.
void IgnoreMessage(j_common_ptr) { }

// The scale numerator n (of n/8) that reduces most while the picture stays at least
// minimumWidth x minimumHeight; 8 when even the full size is smaller.
unsigned ScaleFor(const jpeg_decompress_struct& info, int minimumWidth, int minimumHeight)
{
    for (unsigned n = 1; n < 8; ++n) {
        const std::uint64_t width = (std::uint64_t(info.image_width) * n + 7) / 8;
        const std::uint64_t height = (std::uint64_t(info.image_height) * n + 7) / 8;
        if (width >= std::uint64_t(minimumWidth) && height >= std::uint64_t(minimumHeight))
            return n;
    }
    return 8;
}

// The orientation of the first APP1 marker that holds EXIF data; 1 without one.
int Orientation(const jpeg_decompress_struct& info)
{
    for (jpeg_saved_marker_ptr marker = info.marker_list; marker; marker = marker->next) {
        if (marker->marker == JPEG_APP0 + 1 && marker->data_length >= 6
            && std::memcmp(marker->data, "Exif\0\0", 6) == 0)
            return ExifOrientation(marker->data, marker->data_length);
    }
    return 1;
}

// Turns one row of CMYK samples into blue, green, red. Files written with an Adobe marker store
// the inks inverted (0 is full ink), as Photoshop writes them; others store them plainly.
void CmykToBgr(const JSAMPLE* cmyk, std::uint8_t* bgr, JDIMENSION width, bool inverted)
{
    for (JDIMENSION x = 0; x < width; ++x, cmyk += 4, bgr += 3) {
        unsigned c = cmyk[0], m = cmyk[1], y = cmyk[2], k = cmyk[3];
        if (!inverted) {
            c = 255 - c;
            m = 255 - m;
            y = 255 - y;
            k = 255 - k;
        }
        bgr[0] = static_cast<std::uint8_t>((y * k + 127) / 255);
        bgr[1] = static_cast<std::uint8_t>((m * k + 127) / 255);
        bgr[2] = static_cast<std::uint8_t>((c * k + 127) / 255);
    }
}

// Decodes the open file; `scale` is the numerator of the DCT scaling or 0 for the full size.
// Everything that must survive a jump back lives in `info`, `jump` and `result`, outside this
// function's own variables.
std::int16_t DecodeFile(std::FILE* file, int minimumWidth, int minimumHeight,
    jpeg_decompress_struct& info, ErrorJump& jump, PluginResult& result, JSAMPLE*& cmykRow)
{
    info.err = jpeg_std_error(&jump.manager);
    jump.manager.error_exit = JumpBack;
    jump.manager.output_message = IgnoreMessage;
    jump.manager.emit_message = [](j_common_ptr, int) {};
    if (setjmp(jump.back))
        return jump.manager.msg_code == JERR_NO_BACKING_STORE
                || jump.manager.msg_code == JERR_OUT_OF_MEMORY
            ? kPluginNoMemory
            : kPluginBrokenData;
    jpeg_create_decompress(&info);
    // Beyond this libjpeg would need a backing store, which it does not have here: a progressive
    // picture too large to hold its coefficients is refused as short of memory.
    info.mem->max_memory_to_use = static_cast<long>(kLibraryMemory);
    jpeg_stdio_src(&info, file);
    jpeg_save_markers(&info, JPEG_APP0 + 1, 0xFFFF);
    if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK)
        return kPluginUnknownFormat;
    // A picture stored turned is decoded as stored, at least as large as asked once turned.
    const int orientation = Orientation(info);
    if (TradesSides(orientation))
        std::swap(minimumWidth, minimumHeight);
    if (!PictureSizeAllowed(info.image_width, info.image_height))
        return kPluginNoMemory;
    const bool cmyk = info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
    info.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_BGR;
    if (minimumWidth > 0) {
        info.scale_num = ScaleFor(info, minimumWidth, minimumHeight);
        info.scale_denom = 8;
        // A sample is reduced to 150 x 90 and 216 colours: the fast integer transform and plain
        // chroma upsampling differ from the exact ones by far less than a cube step.
        info.dct_method = JDCT_IFAST;
        info.do_fancy_upsampling = FALSE;
    }
    jpeg_start_decompress(&info);
    if (!result.Allocate(static_cast<std::int32_t>(info.output_width),
            static_cast<std::int32_t>(info.output_height), 24))
        return kPluginNoMemory;
    if (cmyk)
        cmykRow = new JSAMPLE[std::size_t(info.output_width) * 4];
    while (info.output_scanline < info.output_height) {
        std::uint8_t* row = result.Row(static_cast<std::int32_t>(info.output_scanline));
        JSAMPROW into = cmyk ? cmykRow : row;
        if (jpeg_read_scanlines(&info, &into, 1) != 1)
            return kPluginBrokenData;
        if (cmyk)
            CmykToBgr(cmykRow, row, info.output_width, info.saw_Adobe_marker);
    }
    jpeg_finish_decompress(&info);
    return result.Orient(orientation) ? kPluginSuccess : kPluginNoMemory;
}

} // namespace

std::int16_t DecodePicture(
    const char* fileName, int minimumWidth, int minimumHeight, PluginResult& result)
{
    std::FILE* file = std::fopen(fileName, "rb");
    if (!file)
        return kPluginReadError;
    jpeg_decompress_struct info {};
    ErrorJump jump;
    JSAMPLE* cmykRow = nullptr;
    std::int16_t status = kPluginNoMemory;
    try {
        status = DecodeFile(file, minimumWidth, minimumHeight, info, jump, result, cmykRow);
    } catch (const std::bad_alloc&) {
        status = kPluginNoMemory;
    }
    jpeg_destroy_decompress(&info);
    delete[] cmykRow;
    std::fclose(file);
    return status;
}
