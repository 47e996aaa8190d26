#pragma once

// The device-independent bitmap calls. A DIB is described by its information header followed
// by its colour table, and its pixel rows, bottom row first (a negative height means top
// down), each row padded to a multiple of 4 bytes. Header and bits are passed as raw bytes
// because they sit inside BMP file images at unaligned offsets; the calls read and write them
// byte-wise. Depths 1, 4, 8, 24 and 32 without compression are drawn and read.
//
// Every call takes an optional size of the bits buffer; when given, a buffer too short for the
// scan lines asked for is refused instead of read or written past its end. The calls that read a
// colour table also take an optional size of the block at `info` (header and table); when
// given, table entries that lie outside it read as black.

#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>

#include <QImage>

#include "platform/BmpRecords.h"
#include "platform/Dc.h"

namespace platform {

class Bitmap;

constexpr std::size_t kUnknownSize = std::numeric_limits<std::size_t>::max();

// Reads and writes the header at any address.
BitmapInfoHeader ReadInfoHeader(const void* info);
void WriteInfoHeader(void* info, const BitmapInfoHeader& header);

// Bytes per row for a width and a depth, padded to a multiple of 4; 0 for a width or depth of 0
// or below. Wide enough that no width or depth a header can state overflows it.
constexpr std::uint64_t DibRowSize(std::int64_t width, int bitCount)
{
    if (width <= 0 || bitCount <= 0)
        return 0;
    return (static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(bitCount) + 31) / 32 * 4;
}

// True when `rows` rows of `rowSize` bytes fit into `available` bytes, tested without a product
// that could overflow.
constexpr bool DibRowsFit(std::uint64_t rowSize, std::uint64_t rows, std::uint64_t available)
{
    return rows == 0 || rowSize <= available / rows;
}

// Colour-table entries that follow the header: 2, 16, 256 for 1, 4, 8 bits, else 0.
constexpr int DibColorCount(int bitCount)
{
    return bitCount == 1 ? 2 : bitCount == 4 ? 16 : bitCount == 8 ? 256 : 0;
}

// How the colour table is read: RGB quads (blue, green, red, 0), or 16-bit indexes into the
// palette selected into the context.
enum class DibColors { Rgb = 0, Pal = 1 };

// "GetDIBits": reads `lines` scan lines from scan line `start` (counted from the bottom) of
// `bitmap` into `bits` in the format the header at `info` asks for (its width and height must
// be the bitmap's, its depth 1, 4, 8, 24 or 32). The colour table after the header is filled:
// for 8 and 4 bits from the palette selected into `dc` (each pixel becomes its nearest entry),
// for 1 bit black and white. With `bits` null only the header's sizeImage and the colour table
// are filled. Returns the number of scan lines copied (with bits null: the bitmap's height),
// 0 on failure.
int GetDIBits(const Dc& dc, const Bitmap& bitmap, unsigned start, unsigned lines, void* bits,
    void* info, DibColors usage, std::size_t bitsSize = kUnknownSize);

// "SetDIBitsToDevice": draws the DIB's source rectangle (xSrc, ySrc, width, height; ySrc counted
// from the bottom) unscaled with its top-left at (x, y). `bits` holds the scan lines start ..
// start + lines - 1. Returns the number of scan lines set, 0 on failure.
int SetDIBitsToDevice(Dc& dc, int x, int y, int width, int height, int xSrc, int ySrc,
    unsigned start, unsigned lines, const void* bits, const void* info, DibColors usage,
    std::size_t bitsSize = kUnknownSize, std::size_t infoSize = kUnknownSize);

// "StretchDIBits": draws the source rectangle (ySrc from the bottom) scaled into the destination
// rectangle. Returns the number of scan lines drawn (the source height), 0 on failure.
int StretchDIBits(Dc& dc, int x, int y, int width, int height, int xSrc, int ySrc, int widthSrc,
    int heightSrc, const void* bits, const void* info, DibColors usage, Rop rop,
    std::size_t bitsSize = kUnknownSize, std::size_t infoSize = kUnknownSize);

// "CreateDIBitmap": a bitmap in the context's format (monochrome when the context's selected
// bitmap is, like CreateCompatibleBitmap) of the size in `header`; with `initialise` it is drawn
// from `bits` described by `info`. nullptr on failure.
std::unique_ptr<Bitmap> CreateDIBitmap(const Dc& dc, const void* header, bool initialise,
    const void* bits, const void* info, DibColors usage, std::size_t bitsSize = kUnknownSize,
    std::size_t infoSize = kUnknownSize);

// The DIB as a top-down true-colour QImage (Format_RGB32), or a null image when header or bits
// are unusable. Used by the calls above and by code that shows a DIB through Qt.
QImage DibToImage(const void* bits, const void* info, DibColors usage, const Dc* dc,
    std::size_t bitsSize = kUnknownSize, std::size_t infoSize = kUnknownSize);

} // namespace platform
