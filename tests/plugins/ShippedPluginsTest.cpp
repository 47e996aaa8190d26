// The shipped decoder plug-ins, loaded from the program folder as KORVA loads them, reading
// pictures made by code: sizes, colours, the forms each format has (progressive and CMYK JPEG,
// animated GIF, multi-page TIFF, 16-bit PNG with alpha), the reduced decode, and broken and
// truncated files of every format.

#include "images/PluginSlots.h"

#include "platform/Dib.h"
#include "platform/ModuleFolders.h"
#include "support/PictureFixture.h"
#include "support/TempKorvaHome.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;

// A pixel of a decoded picture, counted from the top-left corner.
FixtureRgb PixelAt(const PluginPicture& picture, int x, int y)
{
    const CDib& dib = picture.Dib();
    const std::uint64_t stride = platform::DibRowSize(dib.Width(), dib.BitCount());
    const std::uint8_t* row = dib.Bits() + stride * std::uint64_t(dib.Height() - 1 - y);
    if (dib.BitCount() == 8) {
        const platform::PaletteEntry& entry = dib.Palette()->palPalEntry[row[x]];
        return { entry.red, entry.green, entry.blue };
    }
    return { row[3 * x + 2], row[3 * x + 1], row[3 * x] };
}

testing::AssertionResult Near(FixtureRgb actual, FixtureRgb expected, int tolerance)
{
    const int d = std::max({ std::abs(actual.red - expected.red),
        std::abs(actual.green - expected.green), std::abs(actual.blue - expected.blue) });
    if (d <= tolerance)
        return testing::AssertionSuccess();
    return testing::AssertionFailure()
        << "(" << int(actual.red) << ", " << int(actual.green) << ", " << int(actual.blue)
        << ") is not within " << tolerance << " of (" << int(expected.red) << ", "
        << int(expected.green) << ", " << int(expected.blue) << ")";
}

// The program folder's plug-ins and a folder D:\PIC for the pictures.
class ShippedPlugins : public ::testing::Test {
protected:
    void SetUp() override
    {
        home_.MapDrive('Z', "/");
        home_.AddDrive('D');
        pictures_ = home_.AddFolder("D:/PIC");
        slots_.Load(platform::ProgramFolder());
    }

    std::string Native(const std::string& name) const { return pictures_ + "/" + name; }
    static std::string Dos(const std::string& name) { return "D:\\PIC\\" + name; }

    // Decodes D:\PIC\name with the slot of its extension.
    std::unique_ptr<PluginPicture> Decode(const std::string& name) const
    {
        const std::string extension = name.substr(name.rfind('.'));
        const std::optional<int> slot = slots_.FindSlot(extension);
        if (!slot) {
            ADD_FAILURE() << "no plug-in serves " << extension;
            return nullptr;
        }
        return slots_.Decode(*slot, Dos(name));
    }

    std::unique_ptr<PluginPicture> DecodeReduced(
        const std::string& name, int width, int height) const
    {
        const std::optional<int> slot = slots_.FindSlot(name.substr(name.rfind('.')));
        return slot ? slots_.DecodeReduced(*slot, Dos(name), width, height) : nullptr;
    }

    TempKorvaHome home_;
    std::string pictures_;
    PluginSlots slots_;
};

TEST_F(ShippedPlugins, EveryFormatHasItsThreadSafePluginInTheProgramFolder)
{
    for (const char* extension :
        { ".JPG", ".JPE", ".GIF", ".TIF", ".PNG", ".WEB", ".MAG", ".PI", ".PIC", ".P2" }) {
        const std::optional<int> slot = slots_.FindSlot(extension);
        ASSERT_TRUE(slot) << extension;
        EXPECT_TRUE(slots_.IsThreadSafe(*slot)) << extension;
    }
}

struct SolidCase {
    const char* name;
    int width;
    int height;
    FixtureRgb colour;
    int tolerance; // lossy formats change a solid colour by a step or two
    std::function<bool(const std::string&, const FixturePicture&)> write;
};

TEST_F(ShippedPlugins, SolidPicturesOfEveryFormAndSizeComeBackWithTheirSizeAndColour)
{
    auto jpeg = [](JpegForm form) {
        return [form](const std::string& path, const FixturePicture& picture) {
            return WriteJpeg(path, picture, form);
        };
    };
    auto gif = [](const std::string& path, const FixturePicture& picture) {
        return WriteGif(path, { picture });
    };
    auto tiff = [](const std::string& path, const FixturePicture& picture) {
        return WriteTiff(path, { picture });
    };
    auto interlaced = [](const std::string& path, const FixturePicture& picture) {
        return WriteGif(path, { picture }, true);
    };
    auto opaque16 = [](const std::string& path, const FixturePicture& picture) {
        return WritePng16Alpha(path, picture, 0xFFFF);
    };
    auto lossless = [](const std::string& path, const FixturePicture& picture) {
        return WriteWebp(path, picture, true);
    };
    auto lossy = [](const std::string& path, const FixturePicture& picture) {
        return WriteWebp(path, picture, false);
    };
    const SolidCase cases[] = {
        { "A.JPG", 100, 60, { 200, 40, 90 }, 3, jpeg(JpegForm::Baseline) },
        { "B.JPG", 150, 90, { 10, 220, 30 }, 3, jpeg(JpegForm::Baseline) },
        { "C.JPG", 1, 1, { 90, 90, 250 }, 3, jpeg(JpegForm::Baseline) },
        { "D.JPG", 4000, 3000, { 250, 250, 10 }, 3, jpeg(JpegForm::Baseline) },
        { "E.JPG", 100, 60, { 30, 140, 230 }, 3, jpeg(JpegForm::Progressive) },
        { "F.JPG", 100, 60, { 128, 128, 128 }, 2, jpeg(JpegForm::Grey) },
        { "G.JPG", 100, 60, { 200, 100, 50 }, 4, jpeg(JpegForm::AdobeCmyk) },
        { "H.JPE", 150, 90, { 60, 70, 80 }, 3, jpeg(JpegForm::Baseline) },
        { "A.GIF", 100, 60, { 200, 40, 90 }, 0, gif },
        { "B.GIF", 1, 1, { 1, 2, 3 }, 0, gif },
        { "C.GIF", 150, 90, { 255, 255, 0 }, 0, interlaced },
        { "A.TIF", 100, 60, { 200, 40, 90 }, 0, tiff },
        { "B.TIF", 4000, 3000, { 7, 8, 9 }, 0, tiff },
        { "C.TIF", 1, 1, { 250, 0, 0 }, 0, tiff },
        { "A.PNG", 100, 60, { 200, 40, 90 }, 0, WritePng },
        { "B.PNG", 150, 90, { 0, 0, 255 }, 0, opaque16 },
        { "C.PNG", 1, 1, { 33, 66, 99 }, 0, WritePng },
        { "D.PNG", 4000, 3000, { 1, 254, 128 }, 0, WritePng },
        { "A.WEB", 100, 60, { 200, 40, 90 }, 0, lossless },
        { "B.WEB", 150, 90, { 120, 60, 30 }, 6, lossy },
        { "C.WEB", 1, 1, { 10, 20, 30 }, 0, lossless },
        { "D.WEB", 4000, 3000, { 90, 180, 30 }, 0, lossless },
    };
    for (const SolidCase& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(c.write(Native(c.name), FixturePicture::Solid(c.width, c.height, c.colour)));
        std::unique_ptr<PluginPicture> picture = Decode(c.name);
        ASSERT_NE(picture, nullptr);
        EXPECT_EQ(picture->Width(), c.width);
        EXPECT_EQ(picture->Height(), c.height);
        for (auto [x, y] : { std::pair { 0, 0 }, { c.width - 1, 0 }, { c.width / 2, c.height / 2 },
                 { 0, c.height - 1 }, { c.width - 1, c.height - 1 } })
            EXPECT_TRUE(Near(PixelAt(*picture, x, y), c.colour, c.tolerance)) << x << ", " << y;
    }
}

TEST_F(ShippedPlugins, TheTopOfAPictureStaysAtTheTop)
{
    // Red above, blue below: a picture turned upside down would show blue at the top.
    FixturePicture picture = FixturePicture::Solid(64, 32, { 220, 0, 0 });
    for (int i = 64 * 16 * 3; i < int(picture.rgb.size()); i += 3) {
        picture.rgb[i] = 0;
        picture.rgb[i + 2] = 220;
    }
    ASSERT_TRUE(WriteJpeg(Native("TOP.JPG"), picture));
    std::unique_ptr<PluginPicture> jpeg = Decode("TOP.JPG");
    ASSERT_NE(jpeg, nullptr);
    EXPECT_TRUE(Near(PixelAt(*jpeg, 5, 2), { 220, 0, 0 }, 8));
    EXPECT_TRUE(Near(PixelAt(*jpeg, 5, 29), { 0, 0, 220 }, 8));
}

TEST_F(ShippedPlugins, TheReducedJpegDecodeScalesByEighthsAndNeverBelowTheSizeAskedFor)
{
    ASSERT_TRUE(WriteJpeg(Native("BIG.JPG"), FixturePicture::Solid(4000, 3000, { 20, 200, 90 })));
    ASSERT_TRUE(WriteJpeg(Native("WIDE.JPG"), FixturePicture::Solid(1200, 100, { 20, 200, 90 })));
    ASSERT_TRUE(WriteJpeg(Native("SMALL.JPG"), FixturePicture::Solid(100, 60, { 20, 200, 90 })));
    const int slot = *slots_.FindSlot(".JPG");
    EXPECT_TRUE(slots_.HasReducedDecode(slot));
    struct Case {
        const char* name;
        int width;
        int height;
    } const cases[]
        = { { "BIG.JPG", 500, 375 }, { "WIDE.JPG", 1200, 100 }, { "SMALL.JPG", 100, 60 } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<PluginPicture> picture = DecodeReduced(c.name, 150, 90);
        ASSERT_NE(picture, nullptr);
        EXPECT_EQ(picture->Width(), c.width);
        EXPECT_EQ(picture->Height(), c.height);
        EXPECT_TRUE(Near(PixelAt(*picture, c.width / 2, c.height / 2), { 20, 200, 90 }, 3));
    }
}

// A valid file of every format, cut short and broken in its header: a truncated file gives what
// was decoded or nothing, a broken one nothing, and neither crashes.
TEST_F(ShippedPlugins, BrokenAndTruncatedFilesAreRefusedOrGiveWhatWasDecoded)
{
    const FixturePicture photo = FixturePicture::Photo(100, 60);
    ASSERT_TRUE(WriteJpeg(Native("GOOD.JPG"), photo));
    ASSERT_TRUE(WriteGif(Native("GOOD.GIF"), { FixturePicture::Solid(100, 60, { 1, 2, 3 }) }));
    ASSERT_TRUE(WriteTiff(Native("GOOD.TIF"), { photo }));
    ASSERT_TRUE(WritePng(Native("GOOD.PNG"), photo));
    ASSERT_TRUE(WriteWebp(Native("GOOD.WEB"), photo));
    for (const char* extension : { ".JPG", ".GIF", ".TIF", ".PNG", ".WEB" }) {
        std::ifstream in(Native(std::string("GOOD") + extension), std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), {});
        struct Case {
            const char* name;
            std::string content;
            bool picture; // whether a picture may come back
        } const cases[] = {
            { "EMPTY", "", false },
            { "TEXT", "this is no picture at all", false },
            { "HEAD", bytes.substr(0, 6), false },
            { "HALF", bytes.substr(0, bytes.size() / 2), true },
            { "NOEND", bytes.substr(0, bytes.size() - 2), true },
            { "ZEROS", std::string(bytes.size(), '\0'), false },
        };
        for (const Case& c : cases) {
            const std::string name = std::string(c.name) + extension;
            SCOPED_TRACE(name);
            std::ofstream(Native(name), std::ios::binary) << c.content;
            std::unique_ptr<PluginPicture> picture = Decode(name);
            if (!c.picture) {
                EXPECT_EQ(picture, nullptr);
            } else if (picture) {
                EXPECT_EQ(picture->Width(), 100);
                EXPECT_EQ(picture->Height(), 60);
            }
        }
    }
}

TEST_F(ShippedPlugins, AnAnimatedGifGivesItsFirstFrameAndAMultiPageTiffItsFirstPage)
{
    const FixturePicture red = FixturePicture::Solid(40, 30, { 220, 10, 10 });
    const FixturePicture blue = FixturePicture::Solid(40, 30, { 10, 10, 220 });
    ASSERT_TRUE(WriteGif(Native("ANIM.GIF"), { red, blue, blue }));
    ASSERT_TRUE(WriteTiff(Native("PAGES.TIF"), { red, blue }));
    for (const char* name : { "ANIM.GIF", "PAGES.TIF" }) {
        SCOPED_TRACE(name);
        std::unique_ptr<PluginPicture> picture = Decode(name);
        ASSERT_NE(picture, nullptr);
        EXPECT_EQ(picture->Width(), 40);
        EXPECT_EQ(picture->Height(), 30);
        EXPECT_EQ(PixelAt(*picture, 20, 15), (FixtureRgb { 220, 10, 10 }));
    }
}

// GIF frames given by their indexes: with a full table of 256 colours every entry keeps its
// colour (255 too), while transparent and uncovered pixels still show white.
TEST_F(ShippedPlugins, GifFramesKeepEveryColourOfTheirTableOverWhite)
{
    const FixtureRgb white { 255, 255, 255 };
    auto table = [](int entries) {
        std::vector<FixtureRgb> colours;
        for (int i = 0; i < entries; ++i)
            colours.push_back({ std::uint8_t(i == entries - 1 ? 255 : i), std::uint8_t(i / 2),
                std::uint8_t(255 - i) });
        return colours;
    };
    std::vector<FixtureRgb> withWhite = table(256);
    withWhite[7] = white;
    auto frame = [](int side, int left, int width, std::vector<FixtureRgb> colours,
                     int transparent) {
        FixtureGifFrame gif { side, side, left, left, width, width, colours, {}, transparent };
        for (int i = 0; i < width * width; ++i)
            gif.indexes.push_back(std::uint8_t(i % colours.size()));
        return gif;
    };
    const struct {
        const char* name;
        FixtureGifFrame gif;
    } cases[] = {
        { "FULL.GIF", frame(16, 0, 16, table(256), -1) },
        { "INSET.GIF", frame(20, 3, 16, table(256), -1) },
        { "WHITE.GIF", frame(20, 3, 16, withWhite, -1) },
        { "CLEAR.GIF", frame(16, 0, 16, table(256), 255) },
        { "SMALL.GIF", frame(12, 2, 8, table(16), -1) },
        { "HOLE.GIF", frame(12, 2, 8, table(16), 3) },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const FixtureGifFrame& gif = c.gif;
        ASSERT_TRUE(WriteGifFrame(Native(c.name), gif));
        std::unique_ptr<PluginPicture> picture = Decode(c.name);
        ASSERT_NE(picture, nullptr);
        ASSERT_EQ(picture->Width(), gif.screenWidth);
        ASSERT_EQ(picture->Height(), gif.screenHeight);
        for (int y = 0; y < gif.screenHeight; ++y) {
            for (int x = 0; x < gif.screenWidth; ++x) {
                const int fx = x - gif.left;
                const int fy = y - gif.top;
                const bool inside = fx >= 0 && fy >= 0 && fx < gif.width && fy < gif.height;
                const int index = inside ? gif.indexes[std::size_t(fy) * gif.width + fx] : -1;
                const FixtureRgb want
                    = inside && index != gif.transparent ? gif.table[std::size_t(index)] : white;
                ASSERT_EQ(PixelAt(*picture, x, y), want) << x << ", " << y << " index " << index;
            }
        }
    }
}

TEST_F(ShippedPlugins, AlphaIsLaidOverWhite)
{
    // A 16-bit PNG at alpha 1/2 (32768 of 65535): (0, 0, 255) over white is (127, 127, 255).
    const FixturePicture blue = FixturePicture::Solid(30, 20, { 0, 0, 255 });
    ASSERT_TRUE(WritePng16Alpha(Native("HALF.PNG"), blue, 32768));
    ASSERT_TRUE(WritePng16Alpha(Native("CLEAR.PNG"), blue, 0));
    std::unique_ptr<PluginPicture> half = Decode("HALF.PNG");
    ASSERT_NE(half, nullptr);
    EXPECT_TRUE(Near(PixelAt(*half, 3, 3), { 127, 127, 255 }, 1));
    std::unique_ptr<PluginPicture> clear = Decode("CLEAR.PNG");
    ASSERT_NE(clear, nullptr);
    EXPECT_EQ(PixelAt(*clear, 3, 3), (FixtureRgb { 255, 255, 255 }));
}

// Grey with alpha below 8 bits a sample, which libtiff's RGBA reader refuses: a transparent pixel
// is white whatever its grey, an opaque one its grey.
TEST_F(ShippedPlugins, TiffGreyWithAlphaOfFewBitsIsLaidOverWhite)
{
    const struct {
        int bits;
        bool separatePlanes;
        bool whiteIsZero;
    } cases[] = { { 1, false, false }, { 1, true, false }, { 1, false, true }, { 2, false, false },
        { 4, true, false } };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.bits) + " bits" + (c.separatePlanes ? ", two planes" : "")
            + (c.whiteIsZero ? ", white is zero" : ""));
        const std::uint8_t top = std::uint8_t((1 << c.bits) - 1);
        const std::uint8_t mid = std::uint8_t(top / 2); // 0 at 1 bit
        // Pixels: full opaque, none opaque, none transparent, full transparent, middle opaque;
        // a second and a third row (in the second strip) the same.
        FixtureGreyAlpha picture { .width = 5,
            .height = 3,
            .bits = c.bits,
            .separatePlanes = c.separatePlanes,
            .whiteIsZero = c.whiteIsZero,
            .greys = {},
            .alphas = {} };
        for (int y = 0; y < picture.height; ++y) {
            picture.greys.insert(picture.greys.end(), { top, 0, 0, top, mid });
            picture.alphas.insert(picture.alphas.end(), { top, top, 0, 0, top });
        }
        ASSERT_TRUE(WriteTiffGreyAlpha(Native("GREY.TIF"), picture));
        std::unique_ptr<PluginPicture> decoded = Decode("GREY.TIF");
        ASSERT_NE(decoded, nullptr);
        ASSERT_EQ(decoded->Width(), 5);
        auto grey = [&](std::uint8_t value) {
            const std::uint8_t wide = std::uint8_t(value * 255 / top);
            const std::uint8_t shown = c.whiteIsZero ? std::uint8_t(255 - wide) : wide;
            return FixtureRgb { shown, shown, shown };
        };
        const FixtureRgb white { 255, 255, 255 };
        const FixtureRgb expected[5] = { grey(top), grey(0), white, white, grey(mid) };
        for (int y = 0; y < picture.height; ++y)
            for (int x = 0; x < 5; ++x)
                EXPECT_EQ(PixelAt(*decoded, x, y), expected[x]) << x << "," << y;
    }
}

TEST_F(ShippedPlugins, TheReducedWebpDecodeKeepsTheProportionsAndTheSizeAskedFor)
{
    ASSERT_TRUE(WriteWebp(Native("BIG.WEB"), FixturePicture::Solid(4000, 3000, { 90, 180, 30 })));
    ASSERT_TRUE(WriteWebp(Native("SMALL.WEB"), FixturePicture::Solid(100, 60, { 90, 180, 30 })));
    EXPECT_TRUE(slots_.HasReducedDecode(*slots_.FindSlot(".WEB")));
    std::unique_ptr<PluginPicture> big = DecodeReduced("BIG.WEB", 150, 90);
    ASSERT_NE(big, nullptr);
    EXPECT_EQ(big->Width(), 150);
    EXPECT_EQ(big->Height(), 113);
    EXPECT_TRUE(Near(PixelAt(*big, 75, 56), { 90, 180, 30 }, 1));
    std::unique_ptr<PluginPicture> small = DecodeReduced("SMALL.WEB", 150, 90);
    ASSERT_NE(small, nullptr);
    EXPECT_EQ(small->Width(), 100);
    EXPECT_EQ(small->Height(), 60);
}

} // namespace

namespace {

// Lines one pixel high, black on even rows and white on odd ones.
FixturePicture Lines(int width, int height)
{
    FixturePicture picture = FixturePicture::Solid(width, height, { 0, 0, 0 });
    for (int y = 1; y < height; y += 2)
        std::fill_n(&picture.rgb[std::size_t(y) * width * 3], std::size_t(width) * 3, 255);
    return picture;
}

} // namespace

// PNG, GIF and TIFF are reduced while they are decoded: blocks of 4 x 4 pixels of a 601 x 361
// picture of lines, averaged, give a 151 x 91 picture of grey (the last row's blocks hold one
// black row). The full decode of the same files, interlaced and tiled ones too, keeps every line.
TEST_F(ShippedPlugins, PngGifAndTiffAreAveragedIntoTheReducedSizeAsTheyAreDecoded)
{
    const FixturePicture lines = Lines(601, 361);
    const struct {
        const char* name;
        std::function<bool(const std::string&)> write;
    } cases[] = {
        { "LINES.PNG", [&](const std::string& path) { return WritePng(path, lines); } },
        { "ADAM7.PNG", [&](const std::string& path) { return WritePngInterlaced(path, lines); } },
        { "LINES.GIF", [&](const std::string& path) { return WriteGif(path, { lines }); } },
        { "PASSES.GIF", [&](const std::string& path) { return WriteGif(path, { lines }, true); } },
        { "STRIPS.TIF", [&](const std::string& path) { return WriteTiff(path, { lines }); } },
        { "TILES.TIF",
            [&](const std::string& path) {
                return WriteTiff(path, { lines }, TiffLayout::Tiles);
            } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(c.write(Native(c.name)));
        ASSERT_TRUE(slots_.HasReducedDecode(*slots_.FindSlot(c.name + std::strlen(c.name) - 4)));
        std::unique_ptr<PluginPicture> reduced = DecodeReduced(c.name, 150, 90);
        ASSERT_NE(reduced, nullptr);
        ASSERT_EQ(reduced->Width(), 151);
        ASSERT_EQ(reduced->Height(), 91);
        for (auto [x, y] : { std::pair { 0, 0 }, { 150, 0 }, { 75, 45 }, { 150, 89 } })
            EXPECT_TRUE(Near(PixelAt(*reduced, x, y), { 128, 128, 128 }, 1)) << x << ", " << y;
        EXPECT_TRUE(Near(PixelAt(*reduced, 75, 90), { 0, 0, 0 }, 0));

        std::unique_ptr<PluginPicture> full = Decode(c.name);
        ASSERT_NE(full, nullptr);
        ASSERT_EQ(full->Width(), 601);
        ASSERT_EQ(full->Height(), 361);
        int wrong = 0;
        for (int y = 0; y < 361; ++y)
            for (int x : { 0, 1, 300, 599, 600 })
                wrong += !(PixelAt(*full, x, y) == lines.At(x, y));
        EXPECT_EQ(wrong, 0);
    }
}

// What a GIF's frame leaves of the screen is white in the reduced decode as in the full one.
TEST_F(ShippedPlugins, TheReducedGifShowsWhiteWhereTheFrameLeavesTheScreen)
{
    FixtureGifFrame inset { 600, 360, 0, 0, 300, 360, { { 0, 0, 0 }, { 10, 20, 30 } }, {}, -1 };
    inset.indexes.assign(300 * 360, 0);
    ASSERT_TRUE(WriteGifFrame(Native("INSET.GIF"), inset));
    std::unique_ptr<PluginPicture> gif = DecodeReduced("INSET.GIF", 150, 90);
    ASSERT_NE(gif, nullptr);
    EXPECT_TRUE(Near(PixelAt(*gif, 10, 45), { 0, 0, 0 }, 0));
    EXPECT_TRUE(Near(PixelAt(*gif, gif->Width() - 10, 45), { 255, 255, 255 }, 0));
}

namespace {

// A stored picture of four colours, one a quarter: red top-left, green top-right, blue
// bottom-left, yellow bottom-right.
FixturePicture Quarters(int width, int height)
{
    FixturePicture picture = FixturePicture::Solid(width, height, { 0, 0, 0 });
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const bool right = x >= width / 2, bottom = y >= height / 2;
            const FixtureRgb c = bottom
                ? (right ? FixtureRgb { 250, 250, 0 } : FixtureRgb { 0, 0, 250 })
                : (right ? FixtureRgb { 0, 250, 0 } : FixtureRgb { 250, 0, 0 });
            std::uint8_t* pixel = &picture.rgb[(std::size_t(y) * width + x) * 3];
            pixel[0] = c.red;
            pixel[1] = c.green;
            pixel[2] = c.blue;
        }
    return picture;
}

} // namespace

// A picture that a camera stored turned comes back as it is seen, for each of the eight
// orientations of EXIF (JPEG's APP1, PNG's eXIf, WebP's EXIF chunk) and TIFF's own tag: the
// quarter seen at the top-left and at the top-right, and the sides traded for 5 to 8.
TEST_F(ShippedPlugins, PicturesAreTurnedAsTheirOrientationSays)
{
    const FixtureRgb red { 250, 0, 0 }, green { 0, 250, 0 }, blue { 0, 0, 250 },
        yellow { 250, 250, 0 };
    struct Seen {
        FixtureRgb topLeft, topRight;
    };
    const Seen seen[9] = { {}, { red, green }, { green, red }, { yellow, blue }, { blue, yellow },
        { red, blue }, { blue, red }, { yellow, green }, { green, yellow } };
    const FixturePicture stored = Quarters(64, 32);
    const struct {
        const char* extension;
        std::function<bool(const std::string&, int)> write;
    } formats[] = {
        { ".JPG",
            [&](const std::string& path, int o) {
                return WriteJpeg(path, stored, JpegForm::Baseline, 95, o);
            } },
        { ".PNG",
            [&](const std::string& path, int o) { return WritePngOriented(path, stored, o); } },
        { ".WEB",
            [&](const std::string& path, int o) { return WriteWebp(path, stored, true, o); } },
        { ".TIF",
            [&](const std::string& path, int o) {
                return WriteTiff(path, { stored }, TiffLayout::Strips, o);
            } },
    };
    for (const auto& format : formats) {
        for (int orientation = 1; orientation <= 8; ++orientation) {
            SCOPED_TRACE(testing::Message() << format.extension << " orientation " << orientation);
            const std::string name = "TURN" + std::to_string(orientation) + format.extension;
            ASSERT_TRUE(format.write(Native(name), orientation));
            std::unique_ptr<PluginPicture> picture = Decode(name);
            ASSERT_NE(picture, nullptr);
            const bool traded = orientation >= 5;
            ASSERT_EQ(picture->Width(), traded ? 32 : 64);
            ASSERT_EQ(picture->Height(), traded ? 64 : 32);
            EXPECT_TRUE(Near(PixelAt(*picture, 2, 2), seen[orientation].topLeft, 12));
            EXPECT_TRUE(
                Near(PixelAt(*picture, picture->Width() - 3, 2), seen[orientation].topRight, 12));
        }
    }
}

// A turned picture decoded reduced is still at least the size asked for once turned: a JPEG of
// 1600 x 800 stored a quarter turn round is seen 800 x 1600 and decoded at 200 x 400, not at the
// 100 x 200 that the eighth of its stored size would give.
TEST_F(ShippedPlugins, TheReducedDecodeOfATurnedPictureIsLargeEnoughOnceTurned)
{
    const FixturePicture stored = Quarters(1600, 800);
    ASSERT_TRUE(WriteJpeg(Native("TALL.JPG"), stored, JpegForm::Baseline, 90, 6));
    ASSERT_TRUE(WritePngOriented(Native("TALL.PNG"), stored, 6));
    ASSERT_TRUE(WriteWebp(Native("TALL.WEB"), stored, false, 6));
    ASSERT_TRUE(WriteTiff(Native("TALL.TIF"), { stored }, TiffLayout::Strips, 6));
    for (const char* name : { "TALL.JPG", "TALL.PNG", "TALL.WEB", "TALL.TIF" }) {
        SCOPED_TRACE(name);
        std::unique_ptr<PluginPicture> picture = DecodeReduced(name, 150, 90);
        ASSERT_NE(picture, nullptr);
        EXPECT_GE(picture->Width(), 150);
        EXPECT_GE(picture->Height(), 90);
        EXPECT_LT(picture->Width(), picture->Height());
        EXPECT_TRUE(Near(PixelAt(*picture, 2, 2), { 0, 0, 250 }, 12));
    }
}

namespace {

void WriteFile(const std::string& path, const std::vector<std::uint8_t>& bytes)
{
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// An animation on a canvas of side x side whose first frame is one black pixel at the top-left.
std::vector<std::uint8_t> AnimatedWebpOnCanvas(const std::string& scratch, int side)
{
    const FixturePicture pixel = FixturePicture::Solid(1, 1, { 0, 0, 0 });
    EXPECT_TRUE(WriteWebp(scratch, pixel, true));
    std::ifstream in(scratch, std::ios::binary);
    const std::vector<std::uint8_t> simple { std::istreambuf_iterator<char>(in), {} };
    const std::vector<std::uint8_t> frame(simple.begin() + 12, simple.end()); // the VP8L chunk
    std::vector<std::uint8_t> chunks = { 'V', 'P', '8', 'X' };
    PutLittleEndian(chunks, 10, 4);
    PutLittleEndian(chunks, 0x02, 4); // animation
    PutLittleEndian(chunks, std::uint32_t(side - 1), 3);
    PutLittleEndian(chunks, std::uint32_t(side - 1), 3);
    chunks.insert(chunks.end(), { 'A', 'N', 'I', 'M' });
    PutLittleEndian(chunks, 6, 4);
    PutLittleEndian(chunks, 0, 4); // background colour
    PutLittleEndian(chunks, 0, 2); // loop for ever
    chunks.insert(chunks.end(), { 'A', 'N', 'M', 'F' });
    PutLittleEndian(chunks, std::uint32_t(16 + frame.size()), 4);
    PutLittleEndian(chunks, 0, 3); // x / 2
    PutLittleEndian(chunks, 0, 3); // y / 2
    PutLittleEndian(chunks, 0, 3); // width - 1
    PutLittleEndian(chunks, 0, 3); // height - 1
    PutLittleEndian(chunks, 100, 3); // duration
    chunks.push_back(0);
    chunks.insert(chunks.end(), frame.begin(), frame.end());
    std::vector<std::uint8_t> file = { 'R', 'I', 'F', 'F' };
    PutLittleEndian(file, std::uint32_t(4 + chunks.size()), 4);
    file.insert(file.end(), { 'W', 'E', 'B', 'P' });
    file.insert(file.end(), chunks.begin(), chunks.end());
    return file;
}

// A TIFF header and directory that claim a grey picture of side x side in one strip, whose data
// lies past the end of the file.
std::vector<std::uint8_t> TiffClaiming(int side)
{
    std::vector<std::uint8_t> file = { 'I', 'I', 42, 0 };
    PutLittleEndian(file, 8, 4);
    const std::uint32_t entries[][3] = { { 256, 4, std::uint32_t(side) },
        { 257, 4, std::uint32_t(side) }, { 258, 3, 8 }, { 259, 3, 1 }, { 262, 3, 1 },
        { 273, 4, 1000000 }, { 277, 3, 1 }, { 278, 4, std::uint32_t(side) },
        { 279, 4, std::uint32_t(side) * std::uint32_t(side) } };
    PutLittleEndian(file, std::uint32_t(std::size(entries)), 2);
    for (const auto& [tag, type, value] : entries) {
        PutLittleEndian(file, tag, 2);
        PutLittleEndian(file, type, 2);
        PutLittleEndian(file, 1, 4);
        PutLittleEndian(file, value, 4);
    }
    PutLittleEndian(file, 0, 4);
    return file;
}

// A small progressive JPEG whose frame header is made to claim side x side pixels.
std::vector<std::uint8_t> ProgressiveJpegClaiming(const std::string& scratch, int side)
{
    EXPECT_TRUE(
        WriteJpeg(scratch, FixturePicture::Solid(16, 16, { 9, 9, 9 }), JpegForm::Progressive));
    std::ifstream in(scratch, std::ios::binary);
    std::vector<std::uint8_t> bytes { std::istreambuf_iterator<char>(in), {} };
    for (std::size_t i = 0; i + 8 < bytes.size(); ++i) {
        if (bytes[i] == 0xFF && bytes[i + 1] == 0xC2) {
            bytes[i + 5] = bytes[i + 7] = static_cast<std::uint8_t>(side >> 8);
            bytes[i + 6] = bytes[i + 8] = static_cast<std::uint8_t>(side & 0xFF);
            break;
        }
    }
    return bytes;
}

} // namespace

// Tiny files that claim huge canvases cost no gigabytes: an animated WebP and a GIF on a screen
// of 16383 x 16383 decode reduced to a small picture, white but for their one pixel; a TIFF whose
// strip is missing is refused as broken; a progressive JPEG whose coefficients alone would take
// more than a decode may have is refused as short of memory, which a sample run reports as too
// large.
TEST_F(ShippedPlugins, TinyFilesThatClaimHugeCanvasesDecodeSmallOrAreRefused)
{
    constexpr int kSide = 16383;
    WriteFile(Native("CANVAS.WEB"), AnimatedWebpOnCanvas(Native("ONE.WEB"), kSide));
    FixtureGifFrame screen { kSide, kSide, 0, 0, 1, 1, { { 0, 0, 0 }, { 9, 9, 9 } }, { 0 }, -1 };
    ASSERT_TRUE(WriteGifFrame(Native("SCREEN.GIF"), screen));
    EXPECT_LT(fs::file_size(Native("SCREEN.GIF")), 100u);
    for (const char* name : { "CANVAS.WEB", "SCREEN.GIF" }) {
        SCOPED_TRACE(name);
        std::unique_ptr<PluginPicture> picture = DecodeReduced(name, 150, 90);
        ASSERT_NE(picture, nullptr);
        EXPECT_GE(picture->Width(), 150);
        EXPECT_LE(picture->Width(), 300);
        EXPECT_EQ(picture->Width(), picture->Height());
        EXPECT_TRUE(Near(PixelAt(*picture, 100, 100), { 255, 255, 255 }, 0));
    }

    WriteFile(Native("CLAIM.TIF"), TiffClaiming(kSide));
    WriteFile(Native("CLAIM.JPG"), ProgressiveJpegClaiming(Native("SMALL.JPG"), kSide));
    const struct {
        const char* name;
        std::int16_t status;
    } refused[] = { { "CLAIM.TIF", kPluginBrokenData }, { "CLAIM.JPG", kPluginNoMemory } };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.name);
        std::int16_t status = kPluginSuccess;
        const std::optional<int> slot = slots_.FindSlot(std::string(c.name).substr(5));
        ASSERT_TRUE(slot);
        EXPECT_EQ(slots_.DecodeReduced(*slot, Dos(c.name), 150, 90, &status), nullptr);
        EXPECT_EQ(status, c.status);
    }
}
