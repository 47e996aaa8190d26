#pragma once

// BMP files made by code for tests: a small recipe whose fields default to a well-formed file and
// can each be set to lie.

#include "platform/BmpRecords.h"
#include "platform/Dib.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct BmpRecipe {
    std::int32_t width = 2;
    std::int32_t height = 2;
    std::uint16_t bitCount = 24;
    std::uint32_t compression = platform::kCompressionNone;
    // Colour-table entries written after the information header; for 1, 4 and 8 bits an empty
    // list writes the full table of grey entries.
    std::vector<platform::RgbQuad> colours;
    // Pixel data after the table; empty writes zero rows of the right size.
    std::vector<std::uint8_t> pixels;
    // Fields that are normally derived, set to make the file lie.
    std::optional<std::uint32_t> offBits;
    std::optional<std::uint32_t> fileSize;
    std::optional<std::uint32_t> sizeImage;
    std::optional<std::uint32_t> clrUsed;
    std::optional<std::uint32_t> infoSize;
    // Extra header bytes after the 40-byte information header (for the longer header forms).
    std::uint32_t extraHeaderBytes = 0;

    std::vector<std::uint8_t> Bytes() const;
};

// The colour table of the 216-colour cube (entries 216..255 black).
std::vector<platform::RgbQuad> CubeColourTable();

// Pixel rows (bottom-up, padded) of a 24-bit picture whose every pixel is `blue, green, red`.
std::vector<std::uint8_t> Uniform24(
    int width, int height, std::uint8_t blue, std::uint8_t green, std::uint8_t red);

void WriteBytes(const std::string& path, const std::vector<std::uint8_t>& bytes);
std::vector<std::uint8_t> ReadBytes(const std::string& path);
