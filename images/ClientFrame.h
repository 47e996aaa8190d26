#pragma once

// The client area that every window of the program paints for itself: the background colour
// and a frame of three nested one-pixel rectangles in the border colour.

#include "platform/Dc.h"

// The rings of the frame; what a window places inside it starts this far from the edge.
inline constexpr int kClientFrameRings = 3;

// Fills `rect` with `background` and frames it with kClientFrameRings one-pixel rings in
// `border`, the outermost on the edge of `rect`. A rectangle too small for all rings is
// covered by as many as fit.
void PaintClientFrame(platform::Dc& dc, platform::Rect rect, platform::ColorRef background,
    platform::ColorRef border);
