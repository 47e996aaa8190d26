#pragma once

// Writers of the Japanese computer picture formats, for the decoders' tests: each makes a small
// but complete file of a picture of indexes (or colours), choosing its repeats the way the old
// writers did, so that a decoder that reads it back unchanged has taken every path of its
// format's coding.

#include "plugins/RetroPicture.h"

#include <array>
#include <cstdint>
#include <vector>

// A picture of indexes for a writer: width x height indexes into `colours` (16 or 256 of them).
struct IndexedPicture {
    int width = 0;
    int height = 0;
    std::vector<RetroColour> colours;
    std::vector<std::uint8_t> pixels;
};

struct MagOptions {
    int left = 0; // the picture's first column on its screen
    int top = 0;
    bool lines200 = false; // the pixels are twice as high as wide
};

std::vector<std::uint8_t> EncodeMag(const IndexedPicture& picture, MagOptions options = {});

// With `standardColours` the file carries no table and says so.
std::vector<std::uint8_t> EncodePi(const IndexedPicture& picture, bool standardColours = false);

// PIC of the "other machine" kind with a table of 8-bit channels, or of 24-bit colours.
std::vector<std::uint8_t> EncodePicIndexed(const IndexedPicture& picture);
std::vector<std::uint8_t> EncodePic24(const RetroPicture& picture);
// PIC of the X68000 at 15 bits: every colour's channels must be 5-bit values widened.
std::vector<std::uint8_t> EncodePicX68000(const RetroPicture& picture);

// PIC2 of one block covering the picture, in the form named ("P2SS", "P2SF", "P2BM", "P2BI"), at
// `depth` bits (a multiple of 3): every channel of the picture must be a value of depth / 3 bits
// widened to 8.
std::vector<std::uint8_t> EncodeP2(const RetroPicture& picture, int depth, const char* form);
// The same block placed at (x, y), with `transparent` its transparent colour when not negative,
// and a file of such blocks on a picture of width x height.
struct P2BlockBytes {
    std::vector<std::uint8_t> bytes;
};
P2BlockBytes EncodeP2Block(const RetroPicture& picture, int depth, const char* form, int x = 0,
    int y = 0, std::int64_t transparent = -1);
// A block of the form named holding `data` as its stream, of any size and place (x and y as the
// signed 16-bit numbers of the file).
P2BlockBytes P2BlockOf(const char* form, int width, int height, int x, int y,
    const std::vector<std::uint8_t>& data, std::int64_t transparent = -1);
std::vector<std::uint8_t> P2FileOf(
    int width, int height, int depth, const std::vector<P2BlockBytes>& blocks);

// Q4 of a 640 x 400 picture of 16 colours, each channel a 4-bit value widened (a multiple of 17):
// runs of one colour become runs, of the repeat colour or with a new one, and the symbols are
// coded with LZW in widening codes. Empty when a block would not fit its 16-bit fields.
struct Q4Options {
    int blockPixels = 20000; // of each image block, even; the last block holds what is left
    std::uint8_t flags = 0; // 0x02 and 0x08 each add a block after the colour table
    std::array<std::uint8_t, 3> version = { 0, 2, 0 }; // header bytes 1 to 3
    int shortBlock = -1; // this image block's stream stops at half its pixels
    bool trailingCode = false; // every stream ends with one code more than its symbols
};
// The paths the writer's coding took, counted, so that a test sees each of them taken.
struct Q4Coding {
    int literalCodes = 0;
    int dictionaryCodes = 0;
    int codesOfTheEntryInTheMaking = 0; // the string, its first symbol, the string again
    int widenings = 0;
    int repeatRuns = 0; // of the repeat colour
    int colourRuns = 0; // with a new repeat colour
    int imageBlocks = 0;
    int extraBlocks = 0;
};
std::vector<std::uint8_t> EncodeQ4(
    const IndexedPicture& picture, Q4Options options = {}, Q4Coding* coding = nullptr);
// A 640 x 400 picture in 16 colours of 4-bit channels: bands of one colour, stripes a pixel wide,
// small checks, and a patch of noise, so that its Q4 file takes every path of the coding.
IndexedPicture Q4TestPicture();

// Test pictures: one colour; vertical stripes of `width` pixels; a checkerboard of `cell`-pixel
// squares; every index of a 256-colour table in turn.
IndexedPicture SolidPicture(int width, int height, int colourCount, std::uint8_t index);
IndexedPicture StripesPicture(int width, int height, int colourCount, int stripe);
IndexedPicture CheckerPicture(int width, int height, int colourCount, int cell);
IndexedPicture GradientPicture(int width, int height);
// A table of distinct colours.
std::vector<RetroColour> TestColours(int count);
