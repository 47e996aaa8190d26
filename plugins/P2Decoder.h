#pragma once

// PIC2 (".P2"), the successor of PIC on the X68000: a header with the picture's size and colour
// depth (3 to 24 bits, a third for each channel), then blocks that each paint a rectangle of the
// picture, in one of four forms: "P2SS" codes colour changes, their chains down the picture and
// the colours themselves (from a cache per colour above, or as differences to the average of the
// pixels above and to the left) with an adaptive binary arithmetic coder; "P2SF" codes the same
// kind of changes and chains with plain bit codes; "P2BM" and "P2BI" hold raw pixels.

#include "plugins/RetroPicture.h"

#include <optional>

// The picture of a PIC2 file, 24-bit colours: every block painted in order on a white picture,
// a block's transparent colour left out, only the part of each block on the picture decoded. A
// block whose stream ends early paints the lines decoded before; a file that is not PIC2, of a
// depth that is not a multiple of 3, or whose header or blocks lie about their size, gives none,
// too large for a picture beyond kRetroMaxPixels.
RetroDecoded DecodeP2(std::span<const std::uint8_t> file);
// The same, with the decoder's work: the pixels it walked one at a time and the stretches of one
// colour it passed over at once.
RetroDecoded DecodeP2Counted(std::span<const std::uint8_t> file, std::int64_t& steps);
