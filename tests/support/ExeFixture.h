#pragma once

// ExeFixture: small Windows program files made by code for the icon reader: an NE or a PE file
// whose resources hold one group icon with the images given, each a 32-bit DIB of one colour.
// The offsets of the parts are kept so that tests can damage exactly one of them.

#include <cstdint>
#include <string>
#include <vector>

struct IconImageSpec {
    int size = 32; // width and height
    std::uint32_t argb = 0xFF0000FF; // the colour of every pixel
};

struct ExeFixture {
    std::vector<std::uint8_t> bytes;
    std::size_t header = 0; // the NE or PE header
    std::size_t resources = 0; // the resource table (NE) or the resource section (PE)
    std::size_t group = 0; // the group icon's data
};

// The bytes of a one-colour 32-bit icon image (BITMAPINFOHEADER, pixels, AND mask).
std::vector<std::uint8_t> IconImageBytes(const IconImageSpec& spec);

ExeFixture MakePe(const std::vector<IconImageSpec>& images);
ExeFixture MakeNe(const std::vector<IconImageSpec>& images);

// Little-endian writes into a fixture.
void Put16(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint32_t value);
void Put32(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint32_t value);
