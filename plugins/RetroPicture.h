#pragma once

// What the decoders of the Japanese computer picture formats give back: a picture of indexes
// into a colour table, or of 24-bit colours, top row first. The decoders are plain functions on
// the bytes of a file; their plug-ins hand the picture to the host.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

struct RetroColour {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
    bool operator==(const RetroColour&) const = default;
};

struct RetroPicture {
    int width = 0;
    int height = 0;
    // A picture of indexes has its colour table here and one byte a pixel in `pixels`; a picture
    // of colours has no table and three bytes a pixel (red, green, blue).
    std::vector<RetroColour> colours;
    std::vector<std::uint8_t> pixels;

    bool Indexed() const { return !colours.empty(); }
    // The colour of pixel (x, y).
    RetroColour At(int x, int y) const;
};

// The largest picture a decoder builds: 2^24 pixels (a 4096 x 4096 picture), far beyond what
// these formats' computers showed, so that a lying header cannot make a decoder take gigabytes.
inline constexpr std::int64_t kRetroMaxPixels = std::int64_t { 1 } << 24;

// Whether a picture of this size may be built.
bool RetroSizeAllowed(std::int64_t width, std::int64_t height);

// What a decoder gives back: a picture, or none; with none, `tooLarge` tells a file refused only
// for the size of the picture it claims (beyond kRetroMaxPixels), which the plug-ins answer as
// memory short rather than as a file of another format.
struct RetroDecoded : std::optional<RetroPicture> {
    using std::optional<RetroPicture>::optional;
    bool tooLarge = false;
};

// The refusal of a picture of this size, which RetroSizeAllowed did not allow: too large when
// both sides are positive, else no picture of the format.
RetroDecoded RetroRefusedSize(std::int64_t width, std::int64_t height);

// A channel of `bits` bits (1 to 8) widened to 8 by repeating its bits, as these computers'
// colours are shown on an 8-bit screen: 5-bit 31 is 255, 3-bit 4 is 146.
std::uint8_t WidenChannel(std::uint32_t value, int bits);
