#include "maker/CaptureBox.h"

#include "images/ColourCube.h"
#include "platform/Bitmap.h"

#include <vector>

std::unique_ptr<platform::Palette> SystemPaletteCopy()
{
    std::vector<platform::PaletteEntry> entries(256);
    for (int i = 0; i < colour_cube::kColours; ++i) {
        entries[i] = { static_cast<std::uint8_t>(colour_cube::Red(i)),
            static_cast<std::uint8_t>(colour_cube::Green(i)),
            static_cast<std::uint8_t>(colour_cube::Blue(i)), 0 };
    }
    return std::make_unique<platform::Palette>(entries);
}

bool ReadCapture(platform::Dc& memory, CaptureDepth depth, CDib& captured)
{
    return captured.FromDeviceBitmap(memory, static_cast<int>(depth), CDib::Compress::No)
        && captured.Length() > 0;
}

bool CaptureBox(platform::Dc& viewDc, platform::Palette& palette, const platform::Rect& box,
    CDib& captured, CaptureDepth depth)
{
    platform::Dc memory;
    platform::Palette* previousMemory = memory.SelectPalette(&palette);
    platform::Palette* previousView = viewDc.SelectPalette(&palette);
    memory.RealizePalette();
    viewDc.RealizePalette();

    std::unique_ptr<platform::Bitmap> bitmap
        = platform::Bitmap::CreateCompatible(viewDc, box.Width(), box.Height());
    bool copied = false;
    if (bitmap) {
        platform::Bitmap* previousBitmap = memory.SelectBitmap(bitmap.get());
        memory.BitBlt(0, 0, box.Width(), box.Height(), viewDc, box.left, box.top);
        copied = ReadCapture(memory, depth, captured);
        memory.SelectBitmap(previousBitmap);
    }
    memory.SelectPalette(previousMemory);
    viewDc.SelectPalette(previousView);
    return copied;
}
