#include "images/RleDecode.h"

void DecodeRle(const std::uint8_t* data, std::size_t size, int bitCount, std::uint8_t* rows,
    std::size_t stride, std::int64_t width, std::int64_t height)
{
    std::int64_t x = 0;
    std::int64_t y = 0;
    std::size_t i = 0;
    auto put = [&](std::uint8_t index) {
        if (x >= 0 && x < width && y < height)
            rows[static_cast<std::size_t>(y) * stride + static_cast<std::size_t>(x)] = index;
        ++x;
    };
    // The pixel `k` of a group whose bytes start at `bytes`: a byte each, or two nibbles a byte
    // with the high nibble first.
    auto pixel = [bitCount](const std::uint8_t* bytes, unsigned k) -> std::uint8_t {
        if (bitCount == 8)
            return bytes[k];
        std::uint8_t byte = bytes[k / 2];
        return (k & 1) ? byte & 0x0F : byte >> 4;
    };

    while (i + 1 < size && y < height) {
        const std::uint8_t count = data[i];
        const std::uint8_t value = data[i + 1];
        i += 2;
        if (count > 0) {
            // An encoded run: RLE8 repeats one index, RLE4 alternates the two nibbles.
            if (x >= width)
                continue;
            for (unsigned k = 0; k < count; ++k)
                put(pixel(&value, bitCount == 8 ? 0 : k & 1));
            continue;
        }
        switch (value) {
        case 0: // end of line
            x = 0;
            ++y;
            break;
        case 1: // end of picture
            return;
        case 2: // delta: move right and up
            if (i + 1 >= size)
                return;
            x += data[i];
            y += data[i + 1];
            i += 2;
            break;
        default: { // an absolute run of `value` pixels, padded to a 16-bit boundary
            const std::size_t bytes = bitCount == 8 ? value : (value + 1u) / 2;
            if (bytes > size - i)
                return;
            for (unsigned k = 0; k < value; ++k)
                put(pixel(data + i, k));
            i += bytes + (bytes & 1);
            break;
        }
        }
    }
}
