#pragma once

// The picture strip (bitmap 112: the file-type icons and pictures) as the program draws with it:
// a bitmap in the display's format, as the old resource loader made it.

#include "platform/Bitmap.h"

#include <memory>

// Reads the strip from the compiled-in resource. Returns nullptr when the resource cannot be
// read.
std::unique_ptr<platform::Bitmap> LoadPictureStrip();
