#pragma once

// Writers of the Japanese computer picture formats, for the decoders' tests: each makes a small
// but complete file of a picture of indexes (or colours), choosing its repeats the way the old
// writers did, so that a decoder that reads it back unchanged has taken every path of its
// format's coding.

#include "plugins/RetroPicture.h"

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
std::vector<std::uint8_t> P2FileOf(
    int width, int height, int depth, const std::vector<P2BlockBytes>& blocks);

// Test pictures: one colour; vertical stripes of `width` pixels; a checkerboard of `cell`-pixel
// squares; every index of a 256-colour table in turn.
IndexedPicture SolidPicture(int width, int height, int colourCount, std::uint8_t index);
IndexedPicture StripesPicture(int width, int height, int colourCount, int stripe);
IndexedPicture CheckerPicture(int width, int height, int colourCount, int cell);
IndexedPicture GradientPicture(int width, int height);
// A table of distinct colours.
std::vector<RetroColour> TestColours(int count);
