#pragma once

// PIC, the picture format of the X68000 (also written on the PC-88VA, the FM TOWNS and the
// Macintosh): a bit stream of colour changes in scan order, each followed by a chain that marks
// the same change on the lines below, one pixel left or right of it (or two) per line. Pixels
// between changes repeat the colour before them. Colours are 15 or 16 bits (with a 128-entry
// cache of recent colours), 12 or 24 bits, or indexes into a table of 16 or 256 colours.

#include "plugins/RetroPicture.h"

#include <optional>

// The picture of a PIC file: indexes into its colour table for the 4- and 8-bit kinds, 24-bit
// colours for the others. A stream that ends early gives the changes read before (the pixels
// after the last change keep its colour); a file that is not PIC, of a machine or colour depth
// it does not name, or whose header lies about the picture, gives none (too large for one beyond
// kRetroMaxPixels). The 256-colour tiled
// mode of the PC-88VA is not read.
RetroDecoded DecodePic(std::span<const std::uint8_t> file);
