#pragma once

// The 2 x 2 ordered dither into the colour cube, over rows of pixels. Each 2 x 2 block of the
// source becomes four cube indexes in the same place of the destination: per channel the block's
// average gives a cube level and a fraction 0..3, and for fraction f exactly f of the four pixels
// are one level up. Rows are taken in buffer order; an odd last column or row is not written.

#include <cstddef>
#include <cstdint>

// A palette's colours split by channel, so that four lookups and three additions give the
// channel sums of a block.
struct PaletteChannels {
    std::uint16_t red[256] = {};
    std::uint16_t green[256] = {};
    std::uint16_t blue[256] = {};
};

// The shape of a dither: `blockColumns` x `blockRows` blocks read from rows `sourceStride` bytes
// apart and written to rows `destinationStride` bytes apart.
struct DitherBlocks {
    std::size_t sourceStride = 0;
    std::size_t destinationStride = 0;
    std::size_t blockColumns = 0;
    std::size_t blockRows = 0;
};

// 24-bit rows (blue, green, red a pixel).
void DitherRgbRows(
    const std::uint8_t* source, std::uint8_t* destination, const DitherBlocks& blocks);

// 8-bit rows (an index a byte), 4-bit rows (two indexes a byte, the high nibble first) or 1-bit
// rows (eight a byte, the highest bit first) of palette indexes into `colours`. The 8-bit form
// also works in place (source == destination): each block reads its four pixels before it writes
// them.
void DitherIndexRows(int bitCount, const std::uint8_t* source, std::uint8_t* destination,
    const DitherBlocks& blocks, const PaletteChannels& colours);

// Where the red, green and blue bits of a 16- or 32-bit pixel lie. A channel of n bits is
// widened to 8 as value x 255 / (2^n - 1), rounded; bits outside the masks (alpha) are ignored.
struct ChannelMasks {
    std::uint32_t red = 0;
    std::uint32_t green = 0;
    std::uint32_t blue = 0;
};

// The masks of the plain forms: 5 bits a channel at 16 bits, 8 at 32 bits.
ChannelMasks DefaultChannelMasks(int bitCount);

// 16-bit rows (a little-endian word a pixel) or 32-bit rows (a double word a pixel).
void DitherMaskedRows(int bitCount, const std::uint8_t* source, std::uint8_t* destination,
    const DitherBlocks& blocks, const ChannelMasks& masks);

// One row of `width` pixels widened to 24-bit pixels (blue, green, red), for the reductions that
// average before they dither: palette indexes of 1, 4 or 8 bits, or 16- or 32-bit masked pixels.
void ExpandIndexRow(int bitCount, const std::uint8_t* row, std::size_t width,
    const PaletteChannels& colours, std::uint8_t* bgr);
void ExpandMaskedRow(int bitCount, const std::uint8_t* row, std::size_t width,
    const ChannelMasks& masks, std::uint8_t* bgr);
