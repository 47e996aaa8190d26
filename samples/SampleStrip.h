#pragma once

// The sample strip of a folder's store: one 8-bit cube picture holding every sample of the
// folder as a horizontal band, slot 0 the topmost band of the picture.

#include <cstdint>

class CDib;

// Makes `strip` an empty cube picture for `count` samples of width x height stacked vertically;
// every pixel index 0. False without a message for a count or side of 0 or below; false with the
// allocation message of CDib when it cannot be held.
bool InitSampleStrip(CDib& strip, int count, int width, int height);

// Copies the 8-bit `sample` into band `slot` of `strip`, a strip of `count` bands. False, with
// nothing written, when the sample does not have the strip's width, 8 bits and uncompressed rows,
// or the band lies outside the strip.
bool PlaceSample(CDib& strip, int slot, int count, const CDib& sample);

// The rows of the `n` bands from slot `slot` on of `strip`, a strip of `count` bands of `height`
// rows, as the one block they are: rows bottom-up, so slot + n - 1 comes first. nullptr when the
// strip is no 8-bit uncompressed picture of such bands or the bands lie outside it.
std::uint8_t* BandBlock(CDib& strip, int slot, int n, int count, int height);

// Sets the bytes past the pixels of each row of a block of `rows` rows of the strip's row size
// to 0, as every strip of the store holds them.
void ClearRowPadding(const CDib& strip, std::uint8_t* block, std::uint64_t rows);

// Copies `height` rows of the strip's width and row size (bottom-up, as a band of the strip or a
// sample holds them) into band `slot` of `strip`, a strip of `count` bands of that height. False,
// with nothing written, when the strip is no 8-bit uncompressed picture of such bands or the
// band lies outside it.
bool PlaceBand(CDib& strip, int slot, int count, const std::uint8_t* rows, int height);
