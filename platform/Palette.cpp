#include "platform/Palette.h"

#include <algorithm>
#include <cstring>

namespace platform {

Palette::Palette(std::span<const PaletteEntry> entries)
    : data_(std::make_shared<Data>())
{
    data_->entries.assign(entries.begin(), entries.end());
}

Palette::~Palette() = default;

std::unique_ptr<Palette> Palette::FromLogPalette(const void* block, std::size_t size)
{
    if (block == nullptr || size < 4)
        return nullptr;
    const auto* bytes = static_cast<const std::uint8_t*>(block);
    const std::size_t count = bytes[2] | (bytes[3] << 8);
    if (count == 0 || size < 4 + 4 * count)
        return nullptr;
    std::vector<PaletteEntry> entries(count);
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint8_t* p = bytes + 4 + 4 * i;
        entries[i] = { p[0], p[1], p[2], p[3] };
    }
    return std::make_unique<Palette>(entries);
}

std::size_t Palette::Size() const
{
    return data_->entries.size();
}

const std::vector<PaletteEntry>& Palette::Entries() const
{
    return data_->entries;
}

std::size_t Palette::GetEntries(std::size_t start, std::span<PaletteEntry> out) const
{
    const auto& entries = data_->entries;
    if (start >= entries.size())
        return 0;
    const std::size_t count = std::min(out.size(), entries.size() - start);
    std::copy_n(entries.begin() + static_cast<std::ptrdiff_t>(start), count, out.begin());
    return count;
}

std::size_t Palette::SetEntries(std::size_t start, std::span<const PaletteEntry> entries)
{
    auto& own = data_->entries;
    if (start >= own.size())
        return 0;
    const std::size_t count = std::min(entries.size(), own.size() - start);
    std::copy_n(entries.begin(), count, own.begin() + static_cast<std::ptrdiff_t>(start));
    return count;
}

std::size_t Palette::NearestIndex(std::uint32_t color) const
{
    const int red = color & 0xFF;
    const int green = (color >> 8) & 0xFF;
    const int blue = (color >> 16) & 0xFF;
    std::size_t best = 0;
    int bestDistance = 0x7FFFFFFF;
    const auto& entries = data_->entries;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const int dr = entries[i].red - red;
        const int dg = entries[i].green - green;
        const int db = entries[i].blue - blue;
        const int distance = dr * dr + dg * dg + db * db;
        if (distance < bestDistance) {
            bestDistance = distance;
            best = i;
            if (distance == 0)
                break;
        }
    }
    return best;
}

const Palette& Palette::Default()
{
    // The old display's 20 static colours, in the order of its default palette.
    static const PaletteEntry kStatic[] = {
        { 0, 0, 0, 0 },
        { 128, 0, 0, 0 },
        { 0, 128, 0, 0 },
        { 128, 128, 0, 0 },
        { 0, 0, 128, 0 },
        { 128, 0, 128, 0 },
        { 0, 128, 128, 0 },
        { 192, 192, 192, 0 },
        { 192, 220, 192, 0 },
        { 166, 202, 240, 0 },
        { 255, 251, 240, 0 },
        { 160, 160, 164, 0 },
        { 128, 128, 128, 0 },
        { 255, 0, 0, 0 },
        { 0, 255, 0, 0 },
        { 255, 255, 0, 0 },
        { 0, 0, 255, 0 },
        { 255, 0, 255, 0 },
        { 0, 255, 255, 0 },
        { 255, 255, 255, 0 },
    };
    static const Palette palette(kStatic);
    return palette;
}

} // namespace platform
