#pragma once

// Logical palettes: a table of colours that a context selects and realises. On the true-colour
// surfaces of this layer, realising changes no pixel; what it changes is how colours are read
// back as 8-bit indexes (see GetDIBits in Dib.h): each pixel becomes the nearest entry of the
// palette in the context.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace platform {

struct PaletteEntry {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
    std::uint8_t flags = 0;
    friend bool operator==(const PaletteEntry&, const PaletteEntry&) = default;
};
static_assert(sizeof(PaletteEntry) == 4);

// The logical-palette block as the old platform laid it out: version, count, then `count`
// entries (the block is allocated with room for all of them).
#pragma pack(push, 1)
struct LogPalette {
    std::uint16_t palVersion = 0;
    std::uint16_t palNumEntries = 0;
    PaletteEntry palPalEntry[1];
};
#pragma pack(pop)

constexpr std::uint16_t kPaletteVersion = 0x300;

class Palette {
public:
    explicit Palette(std::span<const PaletteEntry> entries);
    ~Palette();
    Palette(const Palette&) = delete;
    Palette& operator=(const Palette&) = delete;

    // A palette from the bytes of a logical-palette block (LogPalette): version 0x300 (16-bit),
    // entry count (16-bit), then red, green, blue, flags per entry. nullptr when the block is
    // shorter than its count says or the count is 0.
    static std::unique_ptr<Palette> FromLogPalette(const void* block, std::size_t size);

    std::size_t Size() const;
    // Copies up to `out.size()` entries from `start`; returns how many were copied.
    std::size_t GetEntries(std::size_t start, std::span<PaletteEntry> out) const;
    // Replaces entries from `start`; returns how many were set (0 when start is past the end).
    std::size_t SetEntries(std::size_t start, std::span<const PaletteEntry> entries);
    const std::vector<PaletteEntry>& Entries() const;

    // The index of the entry nearest to a 0x00BBGGRR colour (least squared distance, the lowest
    // index among equals).
    std::size_t NearestIndex(std::uint32_t color) const;

    // The palette every context starts with: the 20 static colours of the old display.
    static const Palette& Default();

    struct Data {
        std::vector<PaletteEntry> entries;
    };
    const std::shared_ptr<Data>& Shared() const { return data_; }

private:
    std::shared_ptr<Data> data_;
};

} // namespace platform
