#pragma once

// A strip as device bitmaps of whole bands. A device bitmap is at most 32767 pixels high, so a
// strip of more bands than fit in one is cut into pieces, each but the last of the same number
// of bands (OwnerDrawList::SetSamples).

#include <memory>
#include <vector>

class CDib;
namespace platform {
class Bitmap;
}

inline constexpr int kMaxPieceHeight = 32767;

// The bands of the 8-bit uncompressed `strip` (bands of `bandHeight` rows, counted from the top of
// the picture) as device bitmaps, at most kMaxPieceHeight rows each. Empty for another depth,
// when the strip holds no whole band or the platform refuses a bitmap. Rows past the last whole
// band are left out.
std::vector<std::unique_ptr<platform::Bitmap>> StripPieces(CDib& strip, int bandHeight);
