#pragma once

// SolidGif: the bytes of a GIF89a file of one colour, for tests of readers that take GIF (Qt
// reads GIF but cannot write it). The pixels are written as plain LZW literals, with a clear
// code often enough that the code width stays at 9 bits, which every decoder must accept.

#include <cstdint>
#include <string>

inline std::string SolidGif(
    int width, int height, std::uint8_t red, std::uint8_t green, std::uint8_t blue)
{
    std::string gif = "GIF89a";
    auto word = [&](int value) {
        gif.push_back(static_cast<char>(value & 0xFF));
        gif.push_back(static_cast<char>((value >> 8) & 0xFF));
    };
    word(width);
    word(height);
    gif += '\xF7'; // a global colour table of 256 entries
    gif += '\0';
    gif += '\0';
    for (int i = 0; i < 256; ++i) {
        gif.push_back(static_cast<char>(i == 0 ? red : 0));
        gif.push_back(static_cast<char>(i == 0 ? green : 0));
        gif.push_back(static_cast<char>(i == 0 ? blue : 0));
    }
    gif += ',';
    word(0);
    word(0);
    word(width);
    word(height);
    gif += '\0';
    gif += '\x08'; // minimum code size 8: clear 256, end 257, 9-bit codes

    std::string data;
    std::uint32_t bits = 0;
    int count = 0;
    auto code = [&](std::uint32_t value) {
        bits |= value << count;
        count += 9;
        while (count >= 8) {
            data.push_back(static_cast<char>(bits & 0xFF));
            bits >>= 8;
            count -= 8;
        }
    };
    const long pixels = static_cast<long>(width) * height;
    for (long i = 0; i < pixels; ++i) {
        if (i % 200 == 0)
            code(256);
        code(0);
    }
    code(257);
    if (count > 0)
        data.push_back(static_cast<char>(bits & 0xFF));
    for (std::size_t at = 0; at < data.size(); at += 255) {
        const std::string block = data.substr(at, 255);
        gif.push_back(static_cast<char>(block.size()));
        gif += block;
    }
    gif += '\0';
    gif += ';';
    return gif;
}
