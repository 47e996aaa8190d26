#pragma once

// The raised and sunken rings that every owner-drawn control of both programs is framed with.

#include <cstdint>
#include <string_view>

#include "platform/Dc.h"

// Draws `width` one-pixel rings, each with a top-left and a bottom-right colour, shrinking
// inward from `rect` (grown by `inset`; with placement "Out" grown by inset + width + 1 so that
// the rings lie around the rectangle). shade: "High" (white/black), "Red", "Yellow"; direction:
// "Up" (raised) or "Down" (sunken); frame: "Nothing" (kept for the callers' shape). The right
// and bottom lines lie on rect.right and rect.bottom themselves; the corners (right, top) and
// (left, bottom) of each ring stay unpainted. The context's pen is restored afterwards.
// Unknown keywords draw as "High", "Up" and "In".
void BevelFrame(platform::Dc& dc, std::int16_t inset, std::int16_t width,
    const platform::Rect& rect, std::string_view shade, std::string_view frame,
    std::string_view direction, std::string_view placement);
