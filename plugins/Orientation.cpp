#include "plugins/Orientation.h"

#include <cstring>

namespace {

constexpr std::uint16_t kOrientationTag = 0x0112;
constexpr std::uint16_t kShortType = 3;

// Reads TIFF's numbers in the byte order of its header.
struct Reader {
    const std::uint8_t* bytes;
    std::size_t size;
    bool big;

    bool Has(std::size_t at, std::size_t length) const { return at <= size && length <= size - at; }
    std::uint32_t Get(std::size_t at, int length) const
    {
        std::uint32_t value = 0;
        for (int i = 0; i < length; ++i) {
            const std::uint32_t byte = bytes[at + std::size_t(big ? i : length - 1 - i)];
            value = value << 8 | byte;
        }
        return value;
    }
};

} // namespace

int ExifOrientation(const std::uint8_t* exif, std::size_t size)
{
    if (!exif)
        return 1;
    if (size >= 6 && std::memcmp(exif, "Exif\0\0", 6) == 0) {
        exif += 6;
        size -= 6;
    }
    if (size < 8 || !((exif[0] == 'I' && exif[1] == 'I') || (exif[0] == 'M' && exif[1] == 'M')))
        return 1;
    const Reader reader { exif, size, exif[0] == 'M' };
    if (reader.Get(2, 2) != 42)
        return 1;
    const std::size_t directory = reader.Get(4, 4);
    if (!reader.Has(directory, 2))
        return 1;
    const std::uint32_t entries = reader.Get(directory, 2);
    for (std::uint32_t i = 0; i < entries; ++i) {
        const std::size_t entry = directory + 2 + 12 * std::size_t(i);
        if (!reader.Has(entry, 12))
            return 1;
        if (reader.Get(entry, 2) != kOrientationTag)
            continue;
        if (reader.Get(entry + 2, 2) != kShortType || reader.Get(entry + 4, 4) != 1)
            return 1;
        const std::uint32_t value = reader.Get(entry + 8, 2);
        return value >= 1 && value <= 8 ? static_cast<int>(value) : 1;
    }
    return 1;
}
