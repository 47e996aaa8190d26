#pragma once

// The orientation a camera records for a picture it stored turned (EXIF's tag 0x0112, which is
// also TIFF's own Orientation tag): 1 stored as seen; 2 mirrored left to right; 3 turned half
// round; 4 mirrored top to bottom; 5 mirrored along the diagonal from the top-left corner; 6
// stored a quarter turn anticlockwise (shown turned clockwise); 7 mirrored along the other
// diagonal; 8 stored a quarter turn clockwise. The plug-ins hand pictures back as seen.

#include <cstddef>
#include <cstdint>

// The orientation in an EXIF block: the TIFF structure ("II*" or "MM*" header and the first
// directory), with or without the "Exif\0\0" that JPEG's APP1 marker puts before it. 1 when the
// block holds none or is broken.
int ExifOrientation(const std::uint8_t* exif, std::size_t size);

// Whether showing a picture of this orientation trades its width and height (5 to 8).
inline bool TradesSides(int orientation)
{
    return orientation >= 5 && orientation <= 8;
}
