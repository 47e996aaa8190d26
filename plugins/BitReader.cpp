#include "plugins/BitReader.h"

std::uint32_t BitReader::Bits(int count)
{
    std::uint32_t value = 0;
    for (int i = 0; i < count; ++i) {
        value <<= 1;
        if (byte_ >= bytes_.size()) {
            exhausted_ = true;
            continue;
        }
        value |= (bytes_[byte_] >> (7 - bit_)) & 1;
        if (++bit_ == 8) {
            bit_ = 0;
            ++byte_;
        }
    }
    return value;
}

std::uint8_t ByteAt(std::span<const std::uint8_t> bytes, std::size_t offset)
{
    return offset < bytes.size() ? bytes[offset] : 0;
}

std::uint16_t Little16(std::span<const std::uint8_t> bytes, std::size_t offset)
{
    return std::uint16_t(ByteAt(bytes, offset) | ByteAt(bytes, offset + 1) << 8);
}

std::uint32_t Little32(std::span<const std::uint8_t> bytes, std::size_t offset)
{
    return Little16(bytes, offset) | std::uint32_t(Little16(bytes, offset + 2)) << 16;
}

std::uint16_t Big16(std::span<const std::uint8_t> bytes, std::size_t offset)
{
    return std::uint16_t(ByteAt(bytes, offset) << 8 | ByteAt(bytes, offset + 1));
}

std::uint32_t Big32(std::span<const std::uint8_t> bytes, std::size_t offset)
{
    return std::uint32_t(Big16(bytes, offset)) << 16 | Big16(bytes, offset + 2);
}

std::size_t FindByte(std::span<const std::uint8_t> bytes, std::uint8_t value, std::size_t from)
{
    for (std::size_t i = from; i < bytes.size(); ++i) {
        if (bytes[i] == value)
            return i;
    }
    return bytes.size();
}
