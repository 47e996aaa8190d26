#pragma once

// Copying an area of the view into a picture, as the sample maker composes and saves its samples.

#include "images/CDib.h"
#include "platform/Dc.h"
#include "platform/Palette.h"

#include <memory>

// The copy of the display's system palette that captures are read back with: 256 entries. A
// display of more than 256 colours has no system palette; there the samples' own palette, the
// colour cube (entries 216 to 255 black), stands in for it, so that a capture of cube-coloured
// pixels reads back exactly and any other colour becomes its nearest cube colour.
std::unique_ptr<platform::Palette> SystemPaletteCopy();

// Copies `box` of the context `viewDc` into `captured` as an 8-bit picture of the box's size,
// its colours mapped to `palette` (selected and realised for the copy, then the previous
// palettes selected again). False when the picture cannot be had.
bool CaptureBox(
    platform::Dc& viewDc, platform::Palette& palette, const platform::Rect& box, CDib& captured);
