#pragma once

// MAG (MAKIchan Graphics, "MAKI02"), the picture format most shared among PC-98, X68000, MSX and
// FM TOWNS users: 16 or 256 colours, the pixels kept as 2-byte units that either come from the
// pixel stream or repeat a unit at one of 15 places to the left and above, chosen per unit by
// 4-bit flags that are stored as their difference to the line above (flag A says which flag
// bytes changed, flag B holds the changes).

#include "plugins/RetroPicture.h"

#include <optional>

// The picture of a MAG file, indexes into its 16 or 256 colours. Pictures of the 200-line modes,
// whose pixels are twice as high as wide, come back with every line doubled so that their pixels
// are square. A file whose streams end early gives the lines decoded before and blank lines
// (index 0) after them; a file that is not MAG, whose header lies about the picture, or whose
// streams end within the first line, gives none, too large for one beyond kRetroMaxPixels. The
// MAX variant (MSX data of YJK colours or double-width pixels) is refused.
RetroDecoded DecodeMag(std::span<const std::uint8_t> file);
