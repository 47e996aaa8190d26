#pragma once

// Q4 (XLD4), a picture format of the PC-98: one 640 x 400 picture of 16 colours. After a 16-byte
// header come blocks, each with its own LZW stream of symbols (pixel values, and an escape that
// starts a run of the current repeat colour): the colour table first, then the extra blocks that
// the header's flags announce, then image blocks until the picture is full. The ".Q4D" text
// beside a picture is not needed to decode it.

#include "plugins/RetroPicture.h"

#include <optional>

inline constexpr int kQ4Width = 640;
inline constexpr int kQ4Height = 400;

// The picture of a Q4 file, indexes into its 16 colours. An image block whose stream ends before
// its pixel count leaves the rest of its pixels at index 0, and a file that ends early leaves the
// pixels after its last block at index 0; a file that is not Q4, whose colour table is cut, or
// that holds no image block, gives none.
RetroDecoded DecodeQ4(std::span<const std::uint8_t> file);
