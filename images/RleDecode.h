#pragma once

// Decoding of the run-length compressed BMP forms (RLE8 and RLE4) into one byte per pixel.

#include <cstddef>
#include <cstdint>

// Decodes `size` bytes of RLE8 (bitCount 8) or RLE4 (bitCount 4) data into rows of one index
// byte per pixel, `stride` bytes apart, bottom row first as in the file. Pixels the data never
// reaches keep what `rows` held. Runs, deltas and absolute runs that reach beyond the picture or
// the data are cut off there; nothing outside `width` x `height` is ever written and nothing past
// `size` read.
void DecodeRle(const std::uint8_t* data, std::size_t size, int bitCount, std::uint8_t* rows,
    std::size_t stride, std::int64_t width, std::int64_t height);
