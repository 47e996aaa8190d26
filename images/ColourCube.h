#pragma once

// The colour cube shared by every sample: 216 colours, index = 36 x red level + 6 x green level +
// blue level, each level 0..5 standing for the value 51 x level. The CDib operations that bring
// pictures into the cube are members of CDib; these are the plain facts about the cube itself.

#include <cstdint>

namespace colour_cube {

constexpr int kLevels = 6;
constexpr int kStep = 51;
constexpr int kColours = kLevels * kLevels * kLevels; // 216
constexpr std::uint8_t kBlack = 0;
constexpr std::uint8_t kWhite = kColours - 1; // 215

// The level 0..5 nearest to a channel value 0..255.
constexpr int NearestLevel(int value)
{
    return (value + 25) / kStep;
}

constexpr std::uint8_t Index(int redLevel, int greenLevel, int blueLevel)
{
    return static_cast<std::uint8_t>(36 * redLevel + 6 * greenLevel + blueLevel);
}

// The channel values of cube entry `index` (0..215).
constexpr int Red(int index)
{
    return index / 36 * kStep;
}
constexpr int Green(int index)
{
    return index / 6 % 6 * kStep;
}
constexpr int Blue(int index)
{
    return index % 6 * kStep;
}

// The bytes a cube picture spends before its pixel rows: file header, information header and
// the 256-entry colour table.
constexpr std::uint32_t kPixelOffset = 14 + 40 + 4 * 256; // 1078

} // namespace colour_cube
