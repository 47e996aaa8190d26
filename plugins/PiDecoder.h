#pragma once

// Pi, the compact 16- and 256-colour format of the PC-98 world: a bit stream of runs that repeat
// the pixel pairs at one of five places (to the left, one or two lines up, up and one pixel to
// either side) and of literal pairs, each pixel coded by its place in a move-to-front list of
// colours kept per colour of the pixel to its left.

#include "plugins/RetroPicture.h"

#include <optional>

// The picture of a Pi file, indexes into its 16 or 256 colours (the file's own table, or the
// standard one when the file has none). A stream that ends early gives the pixels decoded before
// and blank ones (index 0) after them; a file that is not Pi, or whose header lies about the
// picture, gives none, too large for one beyond kRetroMaxPixels. Pictures 1 or 2 pixels wide are
// read in the common saver's form, a colour code for every pixel.
RetroDecoded DecodePi(std::span<const std::uint8_t> file);
