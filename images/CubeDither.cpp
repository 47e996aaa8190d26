#include "images/CubeDither.h"

#include "images/ColourCube.h"

#include <array>
#include <bit>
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

// The 8- and 4-bit dither differ only in how the four indexes of block column x2 are read from
// the block's two source rows; the depth is a template argument so that each loop is compiled
// with its own reads.
template <int BitCount>
void DitherIndexed(const std::uint8_t* source, std::uint8_t* destination,
    const DitherBlocks& blocks, const PaletteChannels& colours)
{
    // Copied out: the byte stores below could alias the shape, which would reload it per block.
    const auto [sourceStride, destinationStride, blockColumns, blockRows] = blocks;
    for (std::size_t y2 = 0; y2 < blockRows; ++y2) {
        const std::uint8_t* s0 = source + 2 * y2 * sourceStride;
        const std::uint8_t* s1 = s0 + sourceStride;
        std::uint8_t* d0 = destination + 2 * y2 * destinationStride;
        std::uint8_t* d1 = d0 + destinationStride;
        for (std::size_t x2 = 0; x2 < blockColumns; ++x2) {
            std::uint8_t a, b, c, d;
            if constexpr (BitCount == 8) {
                a = s0[2 * x2];
                b = s0[2 * x2 + 1];
                c = s1[2 * x2];
                d = s1[2 * x2 + 1];
            } else if constexpr (BitCount == 1) {
                // Pixels 2 x2 and 2 x2 + 1 are bits 7 - 2 (x2 mod 4) and the one below it of
                // byte x2 div 4.
                const int shift = 6 - 2 * int(x2 % 4);
                a = (s0[x2 / 4] >> (shift + 1)) & 1;
                b = (s0[x2 / 4] >> shift) & 1;
                c = (s1[x2 / 4] >> (shift + 1)) & 1;
                d = (s1[x2 / 4] >> shift) & 1;
            } else {
                a = s0[x2] >> 4;
                b = s0[x2] & 0x0F;
                c = s1[x2] >> 4;
                d = s1[x2] & 0x0F;
            }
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

// One channel of a masked pixel, widened to 8 bits.
class MaskedChannel {
public:
    explicit MaskedChannel(std::uint32_t mask)
        : mask_(mask)
        , shift_(mask ? std::countr_zero(mask) : 0)
        , top_(mask >> shift_)
    {
    }

    unsigned operator()(std::uint32_t pixel) const
    {
        if (top_ == 0)
            return 0;
        return static_cast<unsigned>(
            ((std::uint64_t((pixel & mask_) >> shift_) * 255) + top_ / 2) / top_);
    }

private:
    std::uint32_t mask_;
    int shift_;
    std::uint64_t top_;
};

template <int BitCount> std::uint32_t MaskedPixel(const std::uint8_t* row, std::size_t x)
{
    std::uint32_t pixel = 0;
    std::memcpy(&pixel, row + x * (BitCount / 8), BitCount / 8);
    return pixel;
}

template <int BitCount>
void DitherMasked(const std::uint8_t* source, std::uint8_t* destination, const DitherBlocks& blocks,
    const ChannelMasks& masks)
{
    const auto [sourceStride, destinationStride, blockColumns, blockRows] = blocks;
    const MaskedChannel red(masks.red);
    const MaskedChannel green(masks.green);
    const MaskedChannel blue(masks.blue);
    for (std::size_t y2 = 0; y2 < blockRows; ++y2) {
        const std::uint8_t* s0 = source + 2 * y2 * sourceStride;
        const std::uint8_t* s1 = s0 + sourceStride;
        std::uint8_t* d0 = destination + 2 * y2 * destinationStride;
        std::uint8_t* d1 = d0 + destinationStride;
        for (std::size_t x2 = 0; x2 < blockColumns; ++x2) {
            const std::uint32_t pixels[4]
                = { MaskedPixel<BitCount>(s0, 2 * x2), MaskedPixel<BitCount>(s0, 2 * x2 + 1),
                      MaskedPixel<BitCount>(s1, 2 * x2), MaskedPixel<BitCount>(s1, 2 * x2 + 1) };
            unsigned r = 0, g = 0, b = 0;
            for (std::uint32_t pixel : pixels) {
                r += red(pixel);
                g += green(pixel);
                b += blue(pixel);
            }
            StoreBlock(d0, d1, 2 * x2, kDither.red[r] + kDither.green[g] + kDither.blue[b]);
        }
    }
}

} // namespace

ChannelMasks DefaultChannelMasks(int bitCount)
{
    if (bitCount == 16)
        return { 0x7C00, 0x03E0, 0x001F };
    return { 0xFF0000, 0x00FF00, 0x0000FF };
}

void DitherMaskedRows(int bitCount, const std::uint8_t* source, std::uint8_t* destination,
    const DitherBlocks& blocks, const ChannelMasks& masks)
{
    if (bitCount == 16)
        DitherMasked<16>(source, destination, blocks, masks);
    else
        DitherMasked<32>(source, destination, blocks, masks);
}

void DitherRgbRows(
    const std::uint8_t* source, std::uint8_t* destination, const DitherBlocks& blocks)
{
    // Copied out: the byte stores below could alias the shape, which would reload it per block.
    const auto [sourceStride, destinationStride, blockColumns, blockRows] = blocks;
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

void DitherIndexRows(int bitCount, const std::uint8_t* source, std::uint8_t* destination,
    const DitherBlocks& blocks, const PaletteChannels& colours)
{
    if (bitCount == 8)
        DitherIndexed<8>(source, destination, blocks, colours);
    else if (bitCount == 1)
        DitherIndexed<1>(source, destination, blocks, colours);
    else
        DitherIndexed<4>(source, destination, blocks, colours);
}

void ExpandIndexRow(int bitCount, const std::uint8_t* row, std::size_t width,
    const PaletteChannels& colours, std::uint8_t* bgr)
{
    for (std::size_t x = 0; x < width; ++x, bgr += 3) {
        std::uint8_t index = 0;
        if (bitCount == 8)
            index = row[x];
        else if (bitCount == 4)
            index = (row[x / 2] >> (x % 2 ? 0 : 4)) & 0x0F;
        else
            index = (row[x / 8] >> (7 - x % 8)) & 1;
        bgr[0] = static_cast<std::uint8_t>(colours.blue[index]);
        bgr[1] = static_cast<std::uint8_t>(colours.green[index]);
        bgr[2] = static_cast<std::uint8_t>(colours.red[index]);
    }
}

void ExpandMaskedRow(int bitCount, const std::uint8_t* row, std::size_t width,
    const ChannelMasks& masks, std::uint8_t* bgr)
{
    const MaskedChannel red(masks.red);
    const MaskedChannel green(masks.green);
    const MaskedChannel blue(masks.blue);
    for (std::size_t x = 0; x < width; ++x, bgr += 3) {
        const std::uint32_t pixel
            = bitCount == 16 ? MaskedPixel<16>(row, x) : MaskedPixel<32>(row, x);
        bgr[0] = static_cast<std::uint8_t>(blue(pixel));
        bgr[1] = static_cast<std::uint8_t>(green(pixel));
        bgr[2] = static_cast<std::uint8_t>(red(pixel));
    }
}
