#pragma once

// Copying an area of the view into a picture, as the sample maker composes and saves its samples.

#include "images/CDib.h"
#include "platform/Dc.h"
#include "platform/Palette.h"

#include <memory>

// The copy of the display's system palette that 8-bit captures are read back with: 256 entries.
// A display of more than 256 colours has no system palette; there the samples' own palette, the
// colour cube (entries 216 to 255 black), stands in for it, so that a capture of cube-coloured
// pixels reads back exactly.
std::unique_ptr<platform::Palette> SystemPaletteCopy();

// How a capture is read back. The display holds more than 256 colours, so a capture that is
// dithered into the cube afterwards is read at its true colours (Colours), which the dither
// spreads over neighbouring cube colours; one that is already drawn in cube colours is read as
// palette indexes (Indexes), exactly.
enum class CaptureDepth { Colours = 24, Indexes = 8 };

// Copies `box` of the context `viewDc` into `captured` as a picture of the box's size at
// `depth`, an 8-bit one with its colours mapped to `palette` (selected and realised for the copy,
// then the previous palettes selected again). False when the picture cannot be had.
bool CaptureBox(platform::Dc& viewDc, platform::Palette& palette, const platform::Rect& box,
    CDib& captured, CaptureDepth depth = CaptureDepth::Indexes);

// Reads back the bitmap selected into the memory context `memory` at `depth`; false when no
// picture comes of it.
bool ReadCapture(platform::Dc& memory, CaptureDepth depth, CDib& captured);
