#include "plugins/RetroPicture.h"

RetroColour RetroPicture::At(int x, int y) const
{
    const std::size_t at = std::size_t(y) * std::size_t(width) + std::size_t(x);
    if (Indexed())
        return colours[pixels[at]];
    return { pixels[at * 3], pixels[at * 3 + 1], pixels[at * 3 + 2] };
}

bool RetroSizeAllowed(std::int64_t width, std::int64_t height)
{
    return width > 0 && height > 0 && width * height <= kRetroMaxPixels;
}

RetroDecoded RetroRefusedSize(std::int64_t width, std::int64_t height)
{
    RetroDecoded refused;
    refused.tooLarge = width > 0 && height > 0;
    return refused;
}

std::uint8_t WidenChannel(std::uint32_t value, int bits)
{
    if (bits <= 0)
        return 0;
    if (bits >= 8)
        return std::uint8_t(value >> (bits - 8));
    std::uint32_t wide = 0;
    int filled = 0;
    for (; filled < 8; filled += bits)
        wide = wide << bits | value;
    return std::uint8_t(wide >> (filled - 8));
}
