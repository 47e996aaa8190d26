// The CDib operations of the colour cube: the cube palette, the nearest-colour snap, the 2 x 2
// ordered dither and the sample strip.
#include "images/ColourCube.h"

#include "images/CDib.h"
#include "images/RleDecode.h"
#include "platform/MessageBox.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace {

// For each channel sum of a 2 x 2 block (0..1020) the contribution of that channel to the four
// destination pixels, one byte each: (x, y), (x + 1, y), (x, y + 1), (x + 1, y + 1). The average
// a = sum div 4 gives level a div 51 and fraction (a mod 51) div 13; for fraction f exactly f of
// the four pixels are one level up. Adding the three channels' words gives the four cube
// indices at once; no byte passes 215, so no carry crosses into the next.
struct DitherTables {
    std::array<std::uint32_t, 1021> red {};
    std::array<std::uint32_t, 1021> green {};
    std::array<std::uint32_t, 1021> blue {};
};

constexpr DitherTables MakeDitherTables()
{
    constexpr int threshold[4][4] = {
        { 0, 1, 0, 1 }, // (x, y)
        { 0, 0, 1, 1 }, // (x + 1, y)
        { 0, 0, 1, 1 }, // (x, y + 1)
        { 0, 0, 0, 0 }, // (x + 1, y + 1)
    };
    DitherTables tables;
    for (int sum = 0; sum <= 1020; ++sum) {
        const int average = sum / 4;
        const int level = average / colour_cube::kStep;
        const int fraction = average % colour_cube::kStep / 13;
        std::uint32_t packed[3] = { 0, 0, 0 };
        for (int position = 0; position < 4; ++position) {
            const std::uint32_t up
                = static_cast<std::uint32_t>(level + threshold[position][fraction]);
            packed[0] |= (36 * up) << (8 * position);
            packed[1] |= (6 * up) << (8 * position);
            packed[2] |= up << (8 * position);
        }
        tables.red[sum] = packed[0];
        tables.green[sum] = packed[1];
        tables.blue[sum] = packed[2];
    }
    return tables;
}

constexpr DitherTables kDither = MakeDitherTables();

inline void StoreBlock(std::uint8_t* row0, std::uint8_t* row1, std::size_t x, std::uint32_t block)
{
    const std::uint16_t low = static_cast<std::uint16_t>(block);
    const std::uint16_t high = static_cast<std::uint16_t>(block >> 16);
    std::memcpy(row0 + x, &low, 2);
    std::memcpy(row1 + x, &high, 2);
}

// A palette's colours split by channel, so that four lookups and three additions give the
// channel sums of a block.
struct ChannelTables {
    std::uint16_t red[256] = {};
    std::uint16_t green[256] = {};
    std::uint16_t blue[256] = {};
};

void Dither24(const std::uint8_t* source, std::size_t sourceStride, std::uint8_t* destination,
    std::size_t destinationStride, std::size_t blockColumns, std::size_t blockRows)
{
    for (std::size_t y2 = 0; y2 < blockRows; ++y2) {
        const std::uint8_t* s0 = source + 2 * y2 * sourceStride;
        const std::uint8_t* s1 = s0 + sourceStride;
        std::uint8_t* d0 = destination + 2 * y2 * destinationStride;
        std::uint8_t* d1 = d0 + destinationStride;
        for (std::size_t x2 = 0; x2 < blockColumns; ++x2) {
            const std::uint8_t* p = s0 + 6 * x2;
            const std::uint8_t* q = s1 + 6 * x2;
            const unsigned blue = p[0] + p[3] + q[0] + q[3];
            const unsigned green = p[1] + p[4] + q[1] + q[4];
            const unsigned red = p[2] + p[5] + q[2] + q[5];
            StoreBlock(
                d0, d1, 2 * x2, kDither.red[red] + kDither.green[green] + kDither.blue[blue]);
        }
    }
}

// Also used in place (source == destination) for decoded RLE pictures: each block reads its four
// pixels before it writes them.
void Dither8(const std::uint8_t* source, std::size_t sourceStride, std::uint8_t* destination,
    std::size_t destinationStride, std::size_t blockColumns, std::size_t blockRows,
    const ChannelTables& colours)
{
    for (std::size_t y2 = 0; y2 < blockRows; ++y2) {
        const std::uint8_t* s0 = source + 2 * y2 * sourceStride;
        const std::uint8_t* s1 = s0 + sourceStride;
        std::uint8_t* d0 = destination + 2 * y2 * destinationStride;
        std::uint8_t* d1 = d0 + destinationStride;
        for (std::size_t x2 = 0; x2 < blockColumns; ++x2) {
            const std::uint8_t a = s0[2 * x2], b = s0[2 * x2 + 1], c = s1[2 * x2],
                               d = s1[2 * x2 + 1];
            const unsigned red = colours.red[a] + colours.red[b] + colours.red[c] + colours.red[d];
            const unsigned green
                = colours.green[a] + colours.green[b] + colours.green[c] + colours.green[d];
            const unsigned blue
                = colours.blue[a] + colours.blue[b] + colours.blue[c] + colours.blue[d];
            StoreBlock(
                d0, d1, 2 * x2, kDither.red[red] + kDither.green[green] + kDither.blue[blue]);
        }
    }
}

void Dither4(const std::uint8_t* source, std::size_t sourceStride, std::uint8_t* destination,
    std::size_t destinationStride, std::size_t blockColumns, std::size_t blockRows,
    const ChannelTables& colours)
{
    for (std::size_t y2 = 0; y2 < blockRows; ++y2) {
        const std::uint8_t* s0 = source + 2 * y2 * sourceStride;
        const std::uint8_t* s1 = s0 + sourceStride;
        std::uint8_t* d0 = destination + 2 * y2 * destinationStride;
        std::uint8_t* d1 = d0 + destinationStride;
        for (std::size_t x2 = 0; x2 < blockColumns; ++x2) {
            const std::uint8_t a = s0[x2] >> 4, b = s0[x2] & 0x0F, c = s1[x2] >> 4,
                               d = s1[x2] & 0x0F;
            const unsigned red = colours.red[a] + colours.red[b] + colours.red[c] + colours.red[d];
            const unsigned green
                = colours.green[a] + colours.green[b] + colours.green[c] + colours.green[d];
            const unsigned blue
                = colours.blue[a] + colours.blue[b] + colours.blue[c] + colours.blue[d];
            StoreBlock(
                d0, d1, 2 * x2, kDither.red[red] + kDither.green[green] + kDither.blue[blue]);
        }
    }
}

} // namespace

std::uint8_t CDib::CubeIndex(int red, int green, int blue)
{
    return colour_cube::Index(colour_cube::NearestLevel(red), colour_cube::NearestLevel(green),
        colour_cube::NearestLevel(blue));
}

bool CDib::BuildCubePalette()
{
    FreePalette();
    paletteHandle_ = platform::AllocateBlock(8 + 4 * 256);
    if (!paletteHandle_) {
        platform::MessageBox(kPaletteAllocMessage);
        return false;
    }
    palette_ = reinterpret_cast<LogPalette*>(platform::LockBlock(paletteHandle_));
    palette_->palVersion = kPaletteVersion;
    palette_->palNumEntries = 256;
    // Entries 216..255 are referred to by no pixel and stay black.
    for (int i = 0; i < colour_cube::kColours; ++i) {
        PaletteEntry& entry = palette_->palPalEntry[i];
        entry.peRed = static_cast<std::uint8_t>(colour_cube::Red(i));
        entry.peGreen = static_cast<std::uint8_t>(colour_cube::Green(i));
        entry.peBlue = static_cast<std::uint8_t>(colour_cube::Blue(i));
        entry.peFlags = 0;
    }
    return true;
}

void CDib::SyncColorTable()
{
    RgbQuad* table = ColourTable();
    if (!palette_ || !table)
        return;
    const std::uint32_t count = std::min<std::uint32_t>(palette_->palNumEntries, ColourTableRoom());
    for (std::uint32_t i = 0; i < count && i < 256; ++i) {
        const PaletteEntry& entry = palette_->palPalEntry[i];
        table[i].rgbBlue = entry.peBlue;
        table[i].rgbGreen = entry.peGreen;
        table[i].rgbRed = entry.peRed;
        table[i].rgbReserved = 0;
    }
}

bool CDib::PaletteColours(std::uint8_t (&rgb)[256][3]) const
{
    std::memset(rgb, 0, sizeof rgb);
    if (!palette_)
        return false;
    for (int i = 0; i < palette_->palNumEntries && i < 256; ++i) {
        rgb[i][0] = palette_->palPalEntry[i].peRed;
        rgb[i][1] = palette_->palPalEntry[i].peGreen;
        rgb[i][2] = palette_->palPalEntry[i].peBlue;
    }
    return true;
}

bool CDib::SnapToCube()
{
    if (bitCount_ != 8)
        return true;
    if (!bits_ || !infoHeader_ || infoHeader_->biCompression != BI_RGB || infoHeader_->biWidth <= 0
        || infoHeader_->biHeight <= 0)
        return false;
    const std::uint64_t bytes
        = platform::DibRowSize(infoHeader_->biWidth, 8) * std::uint64_t(infoHeader_->biHeight);
    std::uint8_t rgb[256][3];
    if (bytes > pixelBytes_ || !PaletteColours(rgb))
        return false;
    std::uint8_t nearest[256];
    for (int v = 0; v < 256; ++v)
        nearest[v] = CubeIndex(rgb[v][0], rgb[v][1], rgb[v][2]);
    for (std::uint64_t i = 0; i < bytes; ++i)
        bits_[i] = nearest[bits_[i]];
    if (!BuildCubePalette())
        return false;
    SyncColorTable();
    return true;
}

void CDib::InitCubeHeaders(std::int32_t width, std::int32_t height)
{
    bitCount_ = 8;
    *infoHeader_ = BitmapInfoHeader {};
    infoHeader_->biSize = kBitmapInfoHeaderSize;
    infoHeader_->biWidth = width;
    infoHeader_->biHeight = height;
    infoHeader_->biPlanes = 1;
    infoHeader_->biBitCount = 8;
    infoHeader_->biCompression = BI_RGB;
    bits_ = buffer_ + colour_cube::kPixelOffset;
    pixelBytes_ = length_ - colour_cube::kPixelOffset;
    *fileHeader_ = BitmapFileHeader {};
    fileHeader_->bfType = kBitmapSignature;
    fileHeader_->bfSize = length_;
    fileHeader_->bfOffBits = colour_cube::kPixelOffset;
}

bool CDib::DitherTo8Bit(const CDib& source, CDib& destination)
{
    // The destination's new block would replace the very pixels being read.
    if (&source == &destination)
        return false;
    const int depth = source.bitCount_;
    if (depth != 4 && depth != 8 && depth != 24)
        return false;
    const BitmapInfoHeader* info = source.infoHeader_;
    if (!info || !source.bits_ || info->biWidth <= 0 || info->biHeight <= 0)
        return false;
    const std::uint64_t width = std::uint64_t(info->biWidth);
    const std::uint64_t height = std::uint64_t(info->biHeight);
    const std::uint32_t compression = info->biCompression;
    const bool rle
        = (compression == BI_RLE8 && depth == 8) || (compression == BI_RLE4 && depth == 4);
    const std::uint64_t sourceStride = platform::DibRowSize(info->biWidth, depth);
    if (!rle && (compression != BI_RGB || !DibRowsFit(sourceStride, height, source.pixelBytes_)))
        return false;
    // Run-length data spells out at most 255 pixels in two bytes. A header that claims far more
    // pixels than its data could describe (a few bytes standing for gigabytes of picture) is
    // refused rather than given a destination of that size.
    std::uint64_t rleBytes = 0;
    if (rle) {
        rleBytes = info->biSizeImage
            ? std::min<std::uint64_t>(info->biSizeImage, source.pixelBytes_)
            : source.pixelBytes_;
        if (!DibRowsFit(width, height, kRlePixelsPerByte * rleBytes))
            return false;
    }

    // The destination needs 1078 + height x row bytes; a picture too large for a 32-bit length
    // cannot be held.
    const std::uint64_t stride = platform::DibRowSize(info->biWidth, 8);
    const std::uint64_t room = kMaxLength - colour_cube::kPixelOffset;
    destination.length_ = DibRowsFit(stride, height, room)
        ? static_cast<std::uint32_t>(colour_cube::kPixelOffset + stride * height)
        : 0;
    if (!destination.AllocBuffer(Alloc::New))
        return false;
    destination.InitCubeHeaders(info->biWidth, info->biHeight);

    ChannelTables colours;
    if (depth != 24) {
        std::uint8_t rgb[256][3];
        if (!source.PaletteColours(rgb))
            return false;
        for (int i = 0; i < 256; ++i) {
            colours.red[i] = rgb[i][0];
            colours.green[i] = rgb[i][1];
            colours.blue[i] = rgb[i][2];
        }
    }

    std::uint8_t* out = destination.bits_;
    const std::size_t blockColumns = width / 2;
    const std::size_t blockRows = height / 2;
    if (rle) {
        // The compressed rows are decoded into the destination as one source index a byte, then
        // reduced there in place; the odd last column and row are set back to black afterwards.
        DecodeRle(
            source.bits_, rleBytes, depth, out, stride, std::int64_t(width), std::int64_t(height));
        Dither8(out, stride, out, stride, blockColumns, blockRows, colours);
        if (width % 2)
            for (std::uint64_t y = 0; y < height; ++y)
                out[y * stride + width - 1] = 0;
        if (height % 2)
            std::memset(out + (height - 1) * stride, 0, stride);
    } else if (depth == 24) {
        Dither24(source.bits_, sourceStride, out, stride, blockColumns, blockRows);
    } else if (depth == 8) {
        Dither8(source.bits_, sourceStride, out, stride, blockColumns, blockRows, colours);
    } else {
        Dither4(source.bits_, sourceStride, out, stride, blockColumns, blockRows, colours);
    }

    if (!destination.BuildCubePalette())
        return false;
    destination.SyncColorTable();
    return true;
}

bool CDib::InitSampleStrip(int count, int width, int height)
{
    if (count <= 0 || width <= 0 || height <= 0)
        return false;
    const std::uint64_t stripHeight = std::uint64_t(count) * std::uint64_t(height);
    const std::uint64_t stride = platform::DibRowSize(width, 8);
    const std::uint64_t room = kMaxLength - colour_cube::kPixelOffset;
    length_ = stripHeight <= 0x7FFFFFFF && DibRowsFit(stride, stripHeight, room)
        ? static_cast<std::uint32_t>(colour_cube::kPixelOffset + stride * stripHeight)
        : 0;
    if (!AllocBuffer(Alloc::New))
        return false;
    InitCubeHeaders(width, static_cast<std::int32_t>(stripHeight));
    if (!BuildCubePalette())
        return false;
    SyncColorTable();
    return true;
}

bool CDib::PlaceSample(int slot, int count, const CDib& sample)
{
    const BitmapInfoHeader* strip = infoHeader_;
    const BitmapInfoHeader* band = sample.infoHeader_;
    if (!strip || !band || !bits_ || !sample.bits_ || bitCount_ != 8 || sample.bitCount_ != 8
        || strip->biCompression != BI_RGB || band->biCompression != BI_RGB)
        return false;
    if (count <= 0 || slot < 0 || slot >= count || band->biWidth != strip->biWidth
        || band->biHeight <= 0 || std::int64_t(band->biHeight) * count != strip->biHeight)
        return false;
    const std::uint64_t stride = platform::DibRowSize(band->biWidth, 8);
    const std::uint64_t bandBytes = stride * std::uint64_t(band->biHeight);
    const std::uint64_t offset = std::uint64_t(count - 1 - slot) * bandBytes;
    if (bandBytes > sample.pixelBytes_ || offset + bandBytes > pixelBytes_)
        return false;
    // Rows are stored bottom-up, so slot 0, the topmost band, is the last in the block.
    for (std::int32_t row = 0; row < band->biHeight; ++row)
        std::memcpy(bits_ + offset + row * stride, sample.bits_ + row * stride,
            static_cast<std::size_t>(band->biWidth));
    return true;
}
