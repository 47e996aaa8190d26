#pragma once

#include <array>
#include <cstdint>
#include <vector>

// The artwork compiled into the programs: the picture strip, the toolbar bitmap and the drag
// cursors, by their resource identifiers. The pictures are drawn in resources/art/ and turned
// into bitmaps and cursors by korva-artgen when the programs are built.

enum ResourceId : int {
    kToolbarBitmap = 2,
    kPictureStrip = 112,
    kCursorDropSeveral = 106,
    kCursorNoDrop = 107,
    kCursorDropOne = 108,
};

// Toolbar bitmap 2 holds one 24 x 12 image per toolbar button, left to right in this order of
// menu command ids (the button order of the toolbar without its separators).
inline constexpr int kToolbarImageWidth = 24;
inline constexpr int kToolbarImageHeight = 12;
inline constexpr std::array<int, 10> kToolbarCommands = {
    32785,
    32784,
    32790,
    32768,
    32769,
    32780,
    32781,
    32783,
    32777,
    32782,
};

// The complete BMP file of bitmap resource `id` (file header, information header, 16-entry
// palette, bottom-up 4-bit rows), ready for CDib or the bitmap calls. Returns an empty vector
// for an id that names no bitmap.
std::vector<std::uint8_t> LoadBitmapResource(int id);

// A drag cursor: 32 x 32 pixels, 0xAARRGGBB row by row from the top, alpha 0 (transparent) or
// 255 (black or white), with the hot spot inside the picture.
struct CursorResource {
    int width = 0;
    int height = 0;
    int hotX = 0;
    int hotY = 0;
    std::vector<std::uint32_t> pixels;
};

// Returns cursor resource `id` (106, 107 or 108). An unknown id gives a cursor of width 0.
CursorResource LoadCursorResource(int id);
