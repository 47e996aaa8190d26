#pragma once

// Reading a file's bytes without ever stepping outside them: bytes and 16/32-bit numbers at an
// offset, and a stream of bits taken most significant bit first. Past the end every read gives
// zeros and the reader remembers that it ran out, so that a decoder of a cut file stops with
// what it has decoded.

#include <cstddef>
#include <cstdint>
#include <span>

class BitReader {
public:
    explicit BitReader(std::span<const std::uint8_t> bytes, std::size_t start = 0)
        : bytes_(bytes)
        , byte_(start)
    {
    }

    // The next `count` bits (at most 32) as a number, the first bit the most significant.
    std::uint32_t Bits(int count);
    bool Bit() { return Bits(1) != 0; }
    // True once a read wanted a bit beyond the last byte.
    bool Exhausted() const { return exhausted_; }

private:
    std::span<const std::uint8_t> bytes_;
    std::size_t byte_ = 0;
    int bit_ = 0; // of the current byte, counted from its most significant bit
    bool exhausted_ = false;
};

// Numbers stored in a file, 0 for any byte beyond its end.
std::uint8_t ByteAt(std::span<const std::uint8_t> bytes, std::size_t offset);
std::uint16_t Little16(std::span<const std::uint8_t> bytes, std::size_t offset);
std::uint32_t Little32(std::span<const std::uint8_t> bytes, std::size_t offset);
std::uint16_t Big16(std::span<const std::uint8_t> bytes, std::size_t offset);
std::uint32_t Big32(std::span<const std::uint8_t> bytes, std::size_t offset);

// The offset of the first byte equal to `value` at or after `from`, or the size when none is.
std::size_t FindByte(std::span<const std::uint8_t> bytes, std::uint8_t value, std::size_t from);
