#pragma once

// The records of a BMP file image as they lie in memory: little-endian, packed, at whatever
// address the block puts them (the information header sits 14 bytes into a file image, so its
// 32-bit fields are not aligned; the packed types make the compiler read them safely). Read and
// write the fields by value: a reference bound to one (std::min without a type, a test macro
// taking const T&) is a misaligned reference; write +field or copy it first.

#include <bit>
#include <cstdint>

static_assert(std::endian::native == std::endian::little,
    "BMP records are read in place and need a little-endian machine");

namespace platform {

#pragma pack(push, 1)

struct BitmapFileHeader {
    std::uint16_t bfType = 0; // "BM"
    std::uint32_t bfSize = 0;
    std::uint16_t bfReserved1 = 0;
    std::uint16_t bfReserved2 = 0;
    std::uint32_t bfOffBits = 0;
};

// The 40-byte information header; a default one is the plain form with nothing drawn yet.
struct BitmapInfoHeader {
    std::uint32_t biSize = 40;
    std::int32_t biWidth = 0;
    std::int32_t biHeight = 0; // negative: the rows are stored top row first
    std::uint16_t biPlanes = 1;
    std::uint16_t biBitCount = 0;
    std::uint32_t biCompression = 0;
    std::uint32_t biSizeImage = 0;
    std::int32_t biXPelsPerMeter = 0;
    std::int32_t biYPelsPerMeter = 0;
    std::uint32_t biClrUsed = 0;
    std::uint32_t biClrImportant = 0;
};

// A colour-table entry.
struct RgbQuad {
    std::uint8_t rgbBlue = 0;
    std::uint8_t rgbGreen = 0;
    std::uint8_t rgbRed = 0;
    std::uint8_t rgbReserved = 0;
};

#pragma pack(pop)

static_assert(sizeof(BitmapFileHeader) == 14);
static_assert(sizeof(BitmapInfoHeader) == 40);
static_assert(sizeof(RgbQuad) == 4);

constexpr std::uint16_t kBitmapSignature = 0x4D42; // "BM" read as a 16-bit value
constexpr std::uint32_t kBitmapFileHeaderSize = 14;
constexpr std::uint32_t kBitmapInfoHeaderSize = 40;

// biCompression values.
constexpr std::uint32_t kCompressionNone = 0;
constexpr std::uint32_t kCompressionRle8 = 1;
constexpr std::uint32_t kCompressionRle4 = 2;
constexpr std::uint32_t kCompressionBitFields = 3;

} // namespace platform
