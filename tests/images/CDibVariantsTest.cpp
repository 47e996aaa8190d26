// The BMP forms beyond 4, 8 and 24 bits: 1-bit pictures, 16- and 32-bit ones with and without
// bit-field masks (alpha ignored), and the OS/2 headers (the 12-byte core header with 3-byte
// colour entries, the second form of 16 to 64 bytes). Each file is made by code from one
// picture, and its sample must be pixel for pixel the sample of the same picture at 24 bits.

#include "images/CDib.h"

#include "platform/ModalAnswerer.h"
#include "support/BmpFixture.h"

#include <QTemporaryDir>
#include <algorithm>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>

namespace {

struct Rgb {
    std::uint8_t red;
    std::uint8_t green;
    std::uint8_t blue;
    friend bool operator==(const Rgb&, const Rgb&) = default;
};

// A picture, top row first.
struct Picture {
    int width;
    int height;
    std::vector<Rgb> pixels;
    Rgb At(int x, int y) const { return pixels[std::size_t(y) * width + x]; }
};

// A channel value of n bits widened to 8, as the reader widens it.
std::uint8_t Widen(unsigned value, int bits)
{
    const unsigned top = (1u << bits) - 1;
    return static_cast<std::uint8_t>((value * 255 + top / 2) / top);
}

// 8 x 6 pixels in 2 x 2 blocks of different colours, made from `levels` (the channel values the
// form can hold) so that every form holds it exactly.
Picture MakePicture(const std::vector<Rgb>& colours)
{
    Picture picture { 8, 6, {} };
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x)
            picture.pixels.push_back(colours[(y / 2 * 4 + x / 2 + (x + y) % 2) % colours.size()]);
    return picture;
}

// The rows of a picture bottom row first, each pixel written by `put` into `bytesPerPixel`
// bytes (or, for 1 bit, set as a bit), padded to 4 bytes.
std::vector<std::uint8_t> Rows(
    const Picture& picture, int bitCount, const std::function<std::uint32_t(Rgb)>& value)
{
    const std::size_t stride = platform::DibRowSize(picture.width, bitCount);
    std::vector<std::uint8_t> rows(stride * picture.height, 0);
    for (int y = 0; y < picture.height; ++y) {
        std::uint8_t* row = &rows[stride * (picture.height - 1 - y)];
        for (int x = 0; x < picture.width; ++x) {
            const std::uint32_t v = value(picture.At(x, y));
            switch (bitCount) {
            case 1:
                row[x / 8] |= static_cast<std::uint8_t>(v << (7 - x % 8));
                break;
            case 4:
                row[x / 2] |= static_cast<std::uint8_t>(v << (x % 2 ? 0 : 4));
                break;
            default:
                std::memcpy(row + std::size_t(x) * (bitCount / 8), &v, bitCount / 8);
            }
        }
    }
    return rows;
}

std::vector<std::uint8_t> Reference24(const Picture& picture)
{
    BmpRecipe recipe;
    recipe.width = picture.width;
    recipe.height = picture.height;
    recipe.bitCount = 24;
    recipe.pixels = Rows(
        picture, 24, [](Rgb c) { return std::uint32_t(c.blue | c.green << 8 | c.red << 16); });
    return recipe.Bytes();
}

// The index of each colour in `palette`.
std::function<std::uint32_t(Rgb)> IndexIn(const std::vector<Rgb>& palette)
{
    return [palette](Rgb c) {
        return std::uint32_t(std::find(palette.begin(), palette.end(), c) - palette.begin());
    };
}

std::vector<std::uint8_t> Paletted(
    const Picture& picture, int bitCount, const std::vector<Rgb>& palette)
{
    BmpRecipe recipe;
    recipe.width = picture.width;
    recipe.height = picture.height;
    recipe.bitCount = static_cast<std::uint16_t>(bitCount);
    for (Rgb c : palette)
        recipe.colours.push_back({ c.blue, c.green, c.red, 0 });
    recipe.colours.resize(platform::DibColorCount(bitCount));
    recipe.pixels = Rows(picture, bitCount, IndexIn(palette));
    return recipe.Bytes();
}

struct Masks {
    std::uint32_t red, green, blue, alpha;
};

// A value with `level` at the place of `mask`.
std::uint32_t Place(unsigned level, std::uint32_t mask)
{
    return mask ? (level << std::countr_zero(mask)) & mask : 0;
}

// A 16- or 32-bit file. `header` is 40 (masks after it when `bitFields`), or 108 or 124 (masks in
// it). `levels` gives each colour's channel levels; alpha bits are set to noise.
std::vector<std::uint8_t> Masked(const Picture& picture, int bitCount, bool bitFields, Masks masks,
    std::uint32_t header, const std::function<std::array<unsigned, 3>(Rgb)>& levels)
{
    BmpRecipe recipe;
    recipe.width = picture.width;
    recipe.height = picture.height;
    recipe.bitCount = static_cast<std::uint16_t>(bitCount);
    recipe.compression = bitFields ? platform::kCompressionBitFields : platform::kCompressionNone;
    recipe.extraHeaderBytes = header - 40;
    if (bitFields && header == 40)
        recipe.colours = { std::bit_cast<platform::RgbQuad>(masks.red),
            std::bit_cast<platform::RgbQuad>(masks.green),
            std::bit_cast<platform::RgbQuad>(masks.blue) };
    unsigned noise = 0;
    recipe.pixels = Rows(picture, bitCount, [&](Rgb c) {
        const auto l = levels(c);
        noise = noise * 1103515245 + 12345;
        return Place(l[0], masks.red) | Place(l[1], masks.green) | Place(l[2], masks.blue)
            | (noise & masks.alpha);
    });
    std::vector<std::uint8_t> bytes = recipe.Bytes();
    if (header > 40) {
        const std::uint32_t fields[4] = { masks.red, masks.green, masks.blue, masks.alpha };
        std::memcpy(&bytes[14 + 40], fields, sizeof fields);
    }
    return bytes;
}

// An OS/2 file: a core header (12 bytes, 16-bit sides, 3-byte colour entries) or a second-form
// header of `headerSize` bytes (16 to 64; the fields of the 40-byte header as far as they go,
// 4-byte colour entries).
std::vector<std::uint8_t> Os2(const Picture& picture, int bitCount, const std::vector<Rgb>& palette,
    std::uint32_t headerSize, std::uint32_t compression = 0)
{
    const bool core = headerSize == 12;
    const std::uint32_t entry = core ? 3 : 4;
    const std::uint32_t colours = bitCount <= 8 ? 1u << bitCount : 0;
    const std::vector<std::uint8_t> rows = bitCount == 24
        ? Rows(
            picture, 24, [](Rgb c) { return std::uint32_t(c.blue | c.green << 8 | c.red << 16); })
        : Rows(picture, bitCount, IndexIn(palette));
    const std::uint32_t offBits = 14 + headerSize + entry * colours;
    std::vector<std::uint8_t> out(offBits, 0);
    auto put = [&](std::size_t at, std::uint32_t value, int bytes) {
        std::memcpy(&out[at], &value, bytes);
    };
    put(0, 0x4D42, 2);
    put(2, offBits + std::uint32_t(rows.size()), 4);
    put(10, offBits, 4);
    put(14, headerSize, 4);
    if (core) {
        put(18, std::uint32_t(picture.width), 2);
        put(20, std::uint32_t(picture.height), 2);
        put(22, 1, 2);
        put(24, std::uint32_t(bitCount), 2);
    } else {
        put(18, std::uint32_t(picture.width), 4);
        put(22, std::uint32_t(picture.height), 4);
        put(26, 1, 2);
        put(28, std::uint32_t(bitCount), 2);
        if (headerSize >= 20)
            put(30, compression, 4);
    }
    for (std::uint32_t i = 0; i < palette.size() && i < colours; ++i) {
        out[14 + headerSize + entry * i] = palette[i].blue;
        out[14 + headerSize + entry * i + 1] = palette[i].green;
        out[14 + headerSize + entry * i + 2] = palette[i].red;
    }
    out.insert(out.end(), rows.begin(), rows.end());
    return out;
}

class CDibVariants : public ::testing::Test {
protected:
    // The sample of a file image: loaded as a file, reduced by the dither.
    std::vector<std::uint8_t> Sample(
        const std::vector<std::uint8_t>& bytes, std::string* failure = nullptr)
    {
        const std::string path = dir_.filePath("x.bmp").toStdString();
        WriteBytes(path, bytes);
        std::FILE* file = std::fopen(path.c_str(), "rb");
        CDib dib;
        const bool loaded = dib.LoadFromFile(file);
        std::fclose(file);
        CDib reduced;
        if (!loaded || !CDib::DitherTo8Bit(dib, reduced)) {
            if (failure)
                *failure = boxes_.Texts().empty() ? "no sample" : boxes_.Texts().back();
            return {};
        }
        EXPECT_EQ(dib.Width(), 8);
        EXPECT_EQ(dib.Height(), 6);
        return std::vector<std::uint8_t>(reduced.Bits(), reduced.Bits() + reduced.PixelBytes());
    }

    QTemporaryDir dir_;
    platform::ScopedModalAnswerer boxes_;
};

const std::vector<Rgb> kTwo = { { 200, 40, 90 }, { 10, 220, 30 } };
const std::vector<Rgb> kSixteen = { { 0, 0, 0 }, { 255, 255, 255 }, { 200, 40, 90 },
    { 10, 220, 30 }, { 90, 90, 250 }, { 128, 128, 0 }, { 1, 2, 3 }, { 240, 120, 60 } };

TEST_F(CDibVariants, OneBitPicturesGiveTheSampleOfTheirTwentyFourBitForm)
{
    const Picture picture = MakePicture(kTwo);
    const std::vector<std::uint8_t> expected = Sample(Reference24(picture));
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(Sample(Paletted(picture, 1, kTwo)), expected);
}

TEST_F(CDibVariants, SixteenAndThirtyTwoBitPicturesAreReadThroughTheirMasks)
{
    auto fiveBits = [](Rgb c) {
        return std::array<unsigned, 3> { c.red / 8u, c.green / 8u, c.blue / 8u };
    };
    auto sixGreen = [](Rgb c) {
        return std::array<unsigned, 3> { c.red / 8u, c.green / 4u, c.blue / 8u };
    };
    auto eightBits = [](Rgb c) { return std::array<unsigned, 3> { c.red, c.green, c.blue }; };
    // The colours of the 16-bit cases are those 5 (and 6) bits hold.
    std::vector<Rgb> five, six;
    for (Rgb c : kSixteen) {
        five.push_back({ Widen(c.red / 8u, 5), Widen(c.green / 8u, 5), Widen(c.blue / 8u, 5) });
        six.push_back({ Widen(c.red / 8u, 5), Widen(c.green / 4u, 6), Widen(c.blue / 8u, 5) });
    }
    struct Case {
        const char* name;
        std::vector<Rgb> colours;
        std::function<std::vector<std::uint8_t>(const Picture&)> write;
    } const cases[] = {
        { "16-bit plain (5-5-5)", five,
            [&](const Picture& p) {
                return Masked(p, 16, false, { 0x7C00, 0x03E0, 0x001F, 0x8000 }, 40, fiveBits);
            } },
        { "16-bit bit fields 5-6-5", six,
            [&](const Picture& p) {
                return Masked(p, 16, true, { 0xF800, 0x07E0, 0x001F, 0 }, 40, sixGreen);
            } },
        { "16-bit bit fields 1-5-5-5 in a 124-byte header", five,
            [&](const Picture& p) {
                return Masked(p, 16, true, { 0x7C00, 0x03E0, 0x001F, 0x8000 }, 124, fiveBits);
            } },
        { "32-bit plain with alpha noise", kSixteen,
            [&](const Picture& p) {
                return Masked(p, 32, false, { 0xFF0000, 0xFF00, 0xFF, 0xFF000000 }, 40, eightBits);
            } },
        { "32-bit bit fields, red lowest", kSixteen,
            [&](const Picture& p) {
                return Masked(p, 32, true, { 0xFF, 0xFF00, 0xFF0000, 0xFF000000 }, 40, eightBits);
            } },
        { "32-bit bit fields in a 108-byte header", kSixteen,
            [&](const Picture& p) {
                return Masked(p, 32, true, { 0xFF000000, 0xFF0000, 0xFF00, 0xFF }, 108, eightBits);
            } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Picture picture = MakePicture(c.colours);
        const std::vector<std::uint8_t> expected = Sample(Reference24(picture));
        ASSERT_FALSE(expected.empty());
        EXPECT_EQ(Sample(c.write(picture)), expected);
    }
}

TEST_F(CDibVariants, Os2HeadersAreReadIntoTheFortyByteForm)
{
    struct Case {
        const char* name;
        int bitCount;
        std::uint32_t headerSize;
        std::vector<Rgb> colours;
    } const cases[] = {
        { "core, 1 bit", 1, 12, kTwo },
        { "core, 4 bits", 4, 12, kSixteen },
        { "core, 8 bits", 8, 12, kSixteen },
        { "core, 24 bits", 24, 12, kSixteen },
        { "second form of 16 bytes, 4 bits", 4, 16, kSixteen },
        { "second form of 64 bytes, 8 bits", 8, 64, kSixteen },
        { "second form of 64 bytes, 24 bits", 24, 64, kSixteen },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Picture picture = MakePicture(c.colours);
        const std::vector<std::uint8_t> expected = Sample(Reference24(picture));
        ASSERT_FALSE(expected.empty());
        EXPECT_EQ(Sample(Os2(picture, c.bitCount, c.colours, c.headerSize)), expected);
    }
}

TEST_F(CDibVariants, Os2FilesThatDoNotFitOrUseOs2CompressionsAreInvalid)
{
    const Picture picture = MakePicture(kSixteen);
    std::vector<std::uint8_t> shortTable = Os2(picture, 8, kSixteen, 12);
    // The pixel offset points into the header.
    const std::uint32_t inside = 20;
    std::memcpy(&shortTable[10], &inside, 4);
    std::vector<std::uint8_t> cut = Os2(picture, 8, kSixteen, 64);
    const std::uint32_t cutSize = 14 + 30;
    cut.resize(cutSize);
    std::memcpy(&cut[2], &cutSize, 4);
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
    } const cases[] = {
        { "offset inside the core header", shortTable },
        { "file ends inside the header", cut },
        { "Huffman coding", Os2(picture, 1, kTwo, 64, 3) },
        { "24-bit run lengths", Os2(picture, 24, {}, 64, 4) },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        boxes_.Clear();
        std::string failure;
        EXPECT_TRUE(Sample(c.bytes, &failure).empty());
        EXPECT_EQ(failure, CDib::kInvalidFileMessage);
    }
}

TEST_F(CDibVariants, ACoreFileWithAShortenedTableKeepsTheEntriesItHas)
{
    // Two colours of an 8-bit core file, the table cut to them; the pixel rows follow at once.
    const Picture picture = MakePicture(kTwo);
    std::vector<std::uint8_t> bytes = Os2(picture, 8, kTwo, 12);
    const std::uint32_t offBits = 14 + 12 + 3 * 2;
    bytes.erase(bytes.begin() + offBits, bytes.begin() + 14 + 12 + 3 * 256);
    std::memcpy(&bytes[10], &offBits, 4);
    const auto size = static_cast<std::uint32_t>(bytes.size());
    std::memcpy(&bytes[2], &size, 4);
    EXPECT_EQ(Sample(bytes), Sample(Reference24(picture)));
}

} // namespace
