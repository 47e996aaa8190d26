#include "support/BmpFixture.h"

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

namespace {

template <typename T> void Append(std::vector<std::uint8_t>& out, const T& value)
{
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(&value);
    out.insert(out.end(), bytes, bytes + sizeof value);
}

} // namespace

std::vector<std::uint8_t> BmpRecipe::Bytes() const
{
    std::vector<platform::RgbQuad> table = colours;
    if (table.empty()) {
        const std::uint32_t count = platform::DibColorCount(bitCount);
        for (std::uint32_t i = 0; i < count; ++i) {
            const auto grey = static_cast<std::uint8_t>(count == 256 ? i : i * 255 / (count - 1));
            table.push_back(platform::RgbQuad { grey, grey, grey, 0 });
        }
    }
    std::vector<std::uint8_t> rows = pixels;
    if (rows.empty() && compression == platform::kCompressionNone)
        rows.assign(
            platform::DibRowSize(width, bitCount) * static_cast<std::uint64_t>(std::abs(height)),
            0);

    const std::uint32_t headerBytes = platform::kBitmapInfoHeaderSize + extraHeaderBytes;
    const std::uint32_t naturalOffset = platform::kBitmapFileHeaderSize + headerBytes
        + 4 * static_cast<std::uint32_t>(table.size());
    platform::BitmapFileHeader file;
    file.bfType = platform::kBitmapSignature;
    file.bfOffBits = offBits.value_or(naturalOffset);
    file.bfSize = fileSize.value_or(naturalOffset + static_cast<std::uint32_t>(rows.size()));
    platform::BitmapInfoHeader info;
    info.biSize = infoSize.value_or(headerBytes);
    info.biWidth = width;
    info.biHeight = height;
    info.biPlanes = 1;
    info.biBitCount = bitCount;
    info.biCompression = compression;
    info.biSizeImage
        = sizeImage.value_or(compression == platform::kCompressionNone ? 0 : rows.size());
    info.biClrUsed = clrUsed.value_or(0);

    std::vector<std::uint8_t> out;
    Append(out, file);
    Append(out, info);
    out.resize(out.size() + extraHeaderBytes, 0);
    for (const platform::RgbQuad& entry : table)
        Append(out, entry);
    // A lying offset changes where readers look, not what the file holds.
    out.insert(out.end(), rows.begin(), rows.end());
    return out;
}

std::vector<platform::RgbQuad> CubeColourTable()
{
    std::vector<platform::RgbQuad> table(256);
    for (int i = 0; i < 216; ++i)
        table[i] = platform::RgbQuad { static_cast<std::uint8_t>(i % 6 * 51),
            static_cast<std::uint8_t>(i / 6 % 6 * 51), static_cast<std::uint8_t>(i / 36 * 51), 0 };
    return table;
}

std::vector<std::uint8_t> Uniform24(
    int width, int height, std::uint8_t blue, std::uint8_t green, std::uint8_t red)
{
    const std::size_t stride = platform::DibRowSize(width, 24);
    std::vector<std::uint8_t> rows(stride * height, 0);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            rows[y * stride + 3 * x] = blue;
            rows[y * stride + 3 * x + 1] = green;
            rows[y * stride + 3 * x + 2] = red;
        }
    return rows;
}

void WriteBytes(const std::string& path, const std::vector<std::uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(
        reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::vector<std::uint8_t> ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}
