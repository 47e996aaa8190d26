#include "plugins/BitReader.h"
#include "plugins/MagDecoder.h"
#include "plugins/P2Decoder.h"
#include "plugins/PiDecoder.h"
#include "plugins/PicDecoder.h"
#include "plugins/Q4Decoder.h"
#include "support/RetroEncoders.h"

#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <random>
#include <string>

namespace {

using Decoder = std::function<std::optional<RetroPicture>(std::span<const std::uint8_t>)>;

// Bytes from a string of '0' and '1' (spaces ignored), filled up with zeros.
std::vector<std::uint8_t> FromBits(const std::string& bits)
{
    std::vector<std::uint8_t> bytes;
    int filled = 0;
    for (const char bit : bits) {
        if (bit != '0' && bit != '1')
            continue;
        if (filled % 8 == 0)
            bytes.push_back(0);
        bytes.back() |= std::uint8_t((bit - '0') << (7 - filled % 8));
        ++filled;
    }
    return bytes;
}

void Append(std::vector<std::uint8_t>& out, const std::vector<std::uint8_t>& more)
{
    out.insert(out.end(), more.begin(), more.end());
}

std::string Describe(const RetroColour& colour)
{
    return std::to_string(colour.red) + "," + std::to_string(colour.green) + ","
        + std::to_string(colour.blue);
}

// Every pixel of `picture` against the indexed picture it was written from.
void ExpectSamePixels(const RetroPicture& picture, const IndexedPicture& expected, const char* what)
{
    ASSERT_EQ(picture.width, expected.width) << what;
    ASSERT_EQ(picture.height, expected.height) << what;
    for (int y = 0; y < expected.height; ++y) {
        for (int x = 0; x < expected.width; ++x) {
            const RetroColour want = expected.colours[expected.pixels[y * expected.width + x]];
            ASSERT_EQ(picture.At(x, y), want)
                << what << " at " << x << "," << y << ": " << Describe(picture.At(x, y));
        }
    }
}

// Stripes four pixels wide in four colours: at 16 colours every 2-byte unit repeats only the one
// four units to its left (and the one above).
IndexedPicture FourColourStripes(int width, int height)
{
    IndexedPicture picture = SolidPicture(width, height, 16, 0);
    for (std::size_t i = 0; i < picture.pixels.size(); ++i)
        picture.pixels[i] = std::uint8_t((i % width) / 4 % 4 + 1);
    return picture;
}

TEST(RetroDecodersTest, IndexedPicturesComeBackExactly)
{
    struct Format {
        const char* name;
        std::function<std::vector<std::uint8_t>(const IndexedPicture&)> encode;
        Decoder decode;
    };
    const Format formats[] = {
        { "MAG", [](const IndexedPicture& p) { return EncodeMag(p); }, DecodeMag },
        { "Pi", [](const IndexedPicture& p) { return EncodePi(p); }, DecodePi },
        { "PIC", EncodePicIndexed, DecodePic },
    };
    const struct {
        const char* name;
        IndexedPicture picture;
    } pictures[] = {
        { "solid 16", SolidPicture(64, 40, 16, 9) },
        { "stripes 16", StripesPicture(64, 40, 16, 3) },
        { "checker 16", CheckerPicture(64, 40, 16, 4) },
        { "four-colour stripes 16", FourColourStripes(64, 40) },
        { "checker 256", CheckerPicture(48, 30, 256, 5) },
        { "gradient 256", GradientPicture(96, 50) },
        { "stripes 256, odd size", StripesPicture(37, 23, 256, 2) },
        { "one pixel", SolidPicture(1, 1, 16, 7) },
        { "one column 256", GradientPicture(1, 9) },
        { "two columns 16", CheckerPicture(2, 7, 16, 1) },
    };
    for (const Format& format : formats) {
        for (const auto& p : pictures) {
            const std::string what = std::string(format.name) + " " + p.name;
            const std::vector<std::uint8_t> file = format.encode(p.picture);
            const std::optional<RetroPicture> picture = format.decode(file);
            ASSERT_TRUE(picture) << what;
            EXPECT_TRUE(picture->Indexed()) << what;
            ExpectSamePixels(*picture, p.picture, what.c_str());
        }
    }
}

TEST(RetroDecodersTest, MagPlacesAndLineModes)
{
    // A picture that starts off the 8-pixel grid keeps its own first column.
    const IndexedPicture stripes = StripesPicture(21, 12, 16, 2);
    std::optional<RetroPicture> picture = DecodeMag(EncodeMag(stripes, { .left = 13, .top = 5 }));
    ASSERT_TRUE(picture);
    ExpectSamePixels(*picture, stripes, "offset");

    // The 200-line modes store every second line; each comes back twice.
    IndexedPicture doubled = GradientPicture(16, 20);
    for (int y = 1; y < doubled.height; y += 2)
        std::copy_n(&doubled.pixels[(y - 1) * 16], 16, &doubled.pixels[y * 16]);
    const std::vector<std::uint8_t> file = EncodeMag(doubled, { .lines200 = true });
    picture = DecodeMag(file);
    ASSERT_TRUE(picture);
    ExpectSamePixels(*picture, doubled, "200 lines");
}

// A MAG file written field by field: 8 x 2 pixels at 16 colours, one flag byte a line.
TEST(RetroDecodersTest, MagFileByHand)
{
    std::vector<std::uint8_t> file = { 'M', 'A', 'K', 'I', '0', '2', ' ', ' ' };
    Append(file, { 'T', 'E', 'S', 'T' }); // machine
    Append(file, std::vector<std::uint8_t>(18, ' ')); // user name
    Append(file, { 'h', 'i', 0x1A }); // comment, ended by 0x1A
    const std::vector<std::uint8_t> header = {
        0x00, 0x00, 0x00, 0x00, // header start, machine, machine flag, mode: 16 colours
        0, 0, 0, 0, 7, 0, 1, 0, // left 0, top 0, right 7, bottom 1
        80, 0, 0, 0, // flag A at 32 + 48
        81, 0, 0, 0, // flag B at 81
        1, 0, 0, 0, // one byte of flag B
        82, 0, 0, 0, // pixels at 82
        4, 0, 0, 0, // four bytes of pixels
    };
    Append(file, header);
    for (int i = 0; i < 16; ++i)
        Append(file, { std::uint8_t(i), std::uint8_t(i * 16), 0x00 }); // green, red, blue
    // Flag A: line 0 keeps the flags (0), line 1 changes them (1). Flag B: line 1's flags become
    // 0x41: its first unit repeats the one above (4), its second the unit to its left (1).
    Append(file, { 0x40 });
    Append(file, { 0x41 });
    Append(file, { 0x12, 0x34, 0x56, 0x78 }); // line 0's two units: pixels 1 to 8
    const std::optional<RetroPicture> picture = DecodeMag(file);
    ASSERT_TRUE(picture);
    ASSERT_EQ(picture->width, 8);
    ASSERT_EQ(picture->height, 2);
    const std::uint8_t expected[16] = { 1, 2, 3, 4, 5, 6, 7, 8, 1, 2, 3, 4, 1, 2, 3, 4 };
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(picture->pixels[i], expected[i]) << i;
    EXPECT_EQ(picture->colours[3], (RetroColour { 48, 3, 0 }));
}

// The MAX variant, MSX files (machine code 3) with a machine flag of 0x20 to 0x64, holds YJK
// colours or double-width pixels and is refused; the same flags of another machine, and the
// MSX's other flags, are plain MAG.
TEST(RetroDecodersTest, MagFilesOfTheMaxVariantAreRefused)
{
    const std::vector<std::uint8_t> plain = EncodeMag(StripesPicture(16, 4, 16, 2));
    const std::size_t header = FindByte(plain, 0x00, FindByte(plain, 0x1A, 8));
    const struct {
        std::uint8_t machine;
        std::uint8_t flag;
        bool read;
    } cases[] = { { 3, 0x20, false }, { 3, 0x24, false }, { 3, 0x44, false }, { 3, 0x64, false },
        { 3, 0x00, true }, { 3, 0x14, true }, { 3, 0x65, true }, { 0, 0x44, true } };
    for (const auto& c : cases) {
        std::vector<std::uint8_t> file = plain;
        file[header + 1] = c.machine;
        file[header + 2] = c.flag;
        EXPECT_EQ(DecodeMag(file).has_value(), c.read) << int(c.machine) << " " << int(c.flag);
    }
}

// A Pi file written bit by bit: 4 x 2 pixels at 16 colours.
TEST(RetroDecodersTest, PiFileByHand)
{
    std::vector<std::uint8_t> file = { 'P', 'i', 'h', 'i', 0x1A, 0x00 };
    Append(file, { 0x00, 1, 1, 4, 'T', 'E', 'S', 'T', 0, 0 }); // mode, aspect, bits, machine
    Append(file, { 0, 4, 0, 2 }); // width 4, height 2
    for (int i = 0; i < 16; ++i)
        Append(file, { std::uint8_t(i * 16), 0, 0 });
    Append(file,
        FromBits("10 011111" // the first pair: 0 (place 0 after 0), 1 (place 15 after 0)
                 " 10 0" // two lines up, one pair: 0 1
                 " 00 0" // left, one pair: the pair left is of two colours, so four back: 0 1
                 " 00" // the same place again: literal pairs follow
                 " 011100 10 0" // 5 (place 12 after 1), 5 (place 0 after 5), no more pairs
                 " 01 0" // one line up, one pair: 0 1
                 " 00000000000000000000000000000000"));
    const std::optional<RetroPicture> picture = DecodePi(file);
    ASSERT_TRUE(picture);
    const std::vector<std::uint8_t> expected = { 0, 1, 0, 1, 5, 5, 0, 1 };
    EXPECT_EQ(picture->pixels, expected);
}

// A Pi file of a picture one pixel wide as the common saver writes it: a colour code for every
// pixel, no first pair and no positions.
TEST(RetroDecodersTest, PiOneColumnByHand)
{
    std::vector<std::uint8_t> file = { 'P', 'i', 0x1A, 0x00 };
    Append(file, { 0x00, 1, 1, 4, 'T', 'E', 'S', 'T', 0, 0 }); // mode, aspect, bits, machine
    Append(file, { 0, 1, 0, 3 }); // width 1, height 3
    for (int i = 0; i < 16; ++i)
        Append(file, { std::uint8_t(i * 16), 0, 0 });
    Append(file,
        FromBits("011111" // 1 (place 15 after 0)
                 " 10" // 1 (place 0 after 1)
                 " 011100" // 5 (place 12 after 1)
                 " 00000000000000000000000000000000"));
    const std::optional<RetroPicture> picture = DecodePi(file);
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->pixels, (std::vector<std::uint8_t> { 1, 1, 5 }));
}

TEST(RetroDecodersTest, PiStandardColours)
{
    const std::optional<RetroPicture> picture
        = DecodePi(EncodePi(StripesPicture(8, 4, 16, 1), true));
    ASSERT_TRUE(picture);
    ASSERT_EQ(picture->colours.size(), 16u);
    EXPECT_EQ(picture->colours[2], (RetroColour { 0x77, 0, 0 })); // half red
    EXPECT_EQ(picture->colours[15], (RetroColour { 0xFF, 0xFF, 0xFF }));
    EXPECT_EQ(picture->pixels[5], 5);
}

// A PIC file of the X68000 at 15 bits, written bit by bit: 4 x 2 pixels, A A B B / A B B B.
TEST(RetroDecodersTest, PicFileByHand)
{
    std::vector<std::uint8_t> file = { 'P', 'I', 'C', 'h', 'i', 0x1A, 0x00, 0x00 };
    Append(file,
        FromBits("0000 0000" // mode 0, machine X68000
                 " 0000000000001111 0000000000000100 0000000000000010" // 15 bits, 4 x 2
                 " 00" // the first change is 1 pixel on: (0, 0)
                 " 0 00000 11111 00000" // a new colour: green 0, red 31, blue 0
                 " 1 10 000" // chained straight down to (0, 1), then no more
                 " 01" // the next change is 2 pixels on: (2, 0)
                 " 0 00000 00000 11111" // blue
                 " 1 01 000" // chained down and left to (1, 1)
                 " 10 11" // 6 pixels on: past the end
                 " 00000000"));
    const std::optional<RetroPicture> picture = DecodePic(file);
    ASSERT_TRUE(picture);
    ASSERT_FALSE(picture->Indexed());
    const RetroColour red { 255, 0, 0 };
    const RetroColour blue { 0, 0, 255 };
    const RetroColour expected[8] = { red, red, blue, blue, red, blue, blue, blue };
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(picture->At(i % 4, i / 4), expected[i]) << i;
}

TEST(RetroDecodersTest, PicColoursThroughTheCache)
{
    // More colours than the cache holds, repeated, so that slots are reused and found again.
    RetroPicture colours { .width = 60, .height = 20, .colours = {}, .pixels = {} };
    for (int y = 0; y < colours.height; ++y) {
        for (int x = 0; x < colours.width; ++x) {
            const int i = (x / 2 + y * 13) % 300;
            colours.pixels.push_back(std::uint8_t(i));
            colours.pixels.push_back(std::uint8_t(i >> 1));
            colours.pixels.push_back(std::uint8_t(255 - i % 256));
        }
    }
    std::optional<RetroPicture> picture = DecodePic(EncodePic24(colours));
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->pixels, colours.pixels) << "24 bits";

    // The X68000's 15 bits: channels of 5 bits, widened by repeating their bits.
    for (std::size_t i = 0; i < colours.pixels.size(); ++i) {
        const std::uint8_t five = colours.pixels[i] >> 3;
        colours.pixels[i] = std::uint8_t(five << 3 | five >> 2);
    }
    picture = DecodePic(EncodePicX68000(colours));
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->pixels, colours.pixels) << "15 bits";
}

// A picture for PIC2 at `depth` bits: bands of a gradient, a diagonal stripe that chains run
// along, and a patch of scattered colours that fill the colour caches.
RetroPicture P2Picture(int width, int height, int depth)
{
    const int bits = depth / 3;
    const int top = (1 << bits) - 1;
    RetroPicture picture { .width = width, .height = height, .colours = {}, .pixels = {} };
    std::mt19937 random(7);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            int red = (x / 6) % (top + 1);
            int green = (y / 4) % (top + 1);
            int blue = top / 2;
            if (std::abs(x - y - 3) <= 1)
                red = green = blue = top;
            if (x > width / 2 && y > height / 2)
                red = int(random() % (top + 1)), green = int(random() % std::min(top + 1, 3)),
                blue = int(random() % (top + 1));
            picture.pixels.insert(picture.pixels.end(),
                { WidenChannel(red, bits), WidenChannel(green, bits), WidenChannel(blue, bits) });
        }
    }
    return picture;
}

TEST(RetroDecodersTest, P2BlocksOfEveryFormComeBackExactly)
{
    for (const char* form : { "P2SS", "P2SF", "P2BM", "P2BI" }) {
        for (const int depth : { 3, 9, 15, 24 }) {
            const RetroPicture picture = P2Picture(45, 30, depth);
            const std::optional<RetroPicture> decoded = DecodeP2(EncodeP2(picture, depth, form));
            ASSERT_TRUE(decoded) << form << " " << depth;
            ASSERT_EQ(decoded->width, 45);
            ASSERT_EQ(decoded->height, 30);
            const auto mismatch = std::mismatch(
                decoded->pixels.begin(), decoded->pixels.end(), picture.pixels.begin());
            EXPECT_EQ(mismatch.first, decoded->pixels.end())
                << form << " at " << depth << " bits: pixel "
                << (mismatch.first - decoded->pixels.begin()) / 3 << " differs";
        }
    }
}

TEST(RetroDecodersTest, P2BlocksArePaintedInOrderAroundTheirTransparentColour)
{
    RetroPicture back { .width = 8, .height = 6, .colours = {}, .pixels = {} };
    RetroPicture front { .width = 3, .height = 2, .colours = {}, .pixels = {} };
    for (int i = 0; i < 48; ++i)
        back.pixels.insert(back.pixels.end(), { 36, 0, 0 }); // 3-bit red 1
    for (int i = 0; i < 6; ++i) {
        const std::uint8_t blue = i == 4 ? 0 : 255; // one pixel of the transparent black
        front.pixels.insert(front.pixels.end(), { 0, 0, blue });
    }
    const std::vector<std::uint8_t> file = P2FileOf(
        8, 6, 9, { EncodeP2Block(back, 9, "P2SF"), EncodeP2Block(front, 9, "P2SS", 4, 3, 0) });
    std::optional<RetroPicture> picture = DecodeP2(file);
    ASSERT_TRUE(picture);
    const RetroColour red { 36, 0, 0 };
    const RetroColour blue { 0, 0, 255 };
    EXPECT_EQ(picture->At(3, 3), red);
    EXPECT_EQ(picture->At(4, 3), blue);
    EXPECT_EQ(picture->At(6, 4), blue);
    EXPECT_EQ(picture->At(5, 4), red) << "the transparent pixel shows the block below";
    EXPECT_EQ(picture->At(7, 5), red);

    // Alone on the picture, the block's transparent pixel and the pixels no block covers are
    // white, as transparent pixels are shown.
    picture = DecodeP2(P2FileOf(8, 6, 9, { EncodeP2Block(front, 9, "P2SS", 4, 3, 0) }));
    ASSERT_TRUE(picture);
    const RetroColour white { 255, 255, 255 };
    EXPECT_EQ(picture->At(4, 3), blue);
    EXPECT_EQ(picture->At(5, 4), white) << "transparent";
    EXPECT_EQ(picture->At(0, 0), white) << "uncovered";
    EXPECT_EQ(picture->At(7, 5), white) << "uncovered";
}

// Blocks that reach beyond the top and the left of the picture: only their part on it is shown,
// exactly, in every form.
TEST(RetroDecodersTest, P2BlocksAreClippedToThePicture)
{
    const RetroPicture picture = P2Picture(45, 30, 9);
    for (const char* form : { "P2SS", "P2SF", "P2BM", "P2BI" }) {
        const std::optional<RetroPicture> decoded
            = DecodeP2(P2FileOf(30, 20, 9, { EncodeP2Block(picture, 9, form, -7, -5) }));
        ASSERT_TRUE(decoded) << form;
        ASSERT_EQ(decoded->width, 38) << form << ": the picture reaches the block's right edge";
        ASSERT_EQ(decoded->height, 25) << form;
        for (int y = 0; y < 25; ++y)
            for (int x = 0; x < 38; ++x)
                ASSERT_EQ(decoded->At(x, y), picture.At(x + 7, y + 5))
                    << form << " " << x << "," << y;
    }
}

// A "P2SF" block of 32800 pixels a side placed so that only its corner lies on a 32 x 32 picture,
// whose first run (more than 30 ones) says that no change follows: the lines off the picture cost
// a step each, the lines below it none, however many such blocks the file holds. One whose
// stream is empty ends at once and leaves the picture white.
TEST(RetroDecodersTest, AnOversizedP2BlockIsDecodedOnlyWhereItLiesOnThePicture)
{
    const std::vector<std::uint8_t> noChange = { 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00 };
    const P2BlockBytes huge = P2BlockOf("P2SF", 32800, 32800, -32768, -32768, noChange);
    const struct {
        const char* name;
        std::vector<P2BlockBytes> blocks;
        RetroColour colour;
        std::int64_t mostSteps;
    } cases[] = {
        { "one block", { huge }, { 0, 0, 0 }, 32800 + 32 },
        { "256 blocks", std::vector<P2BlockBytes>(256, huge), { 0, 0, 0 }, 256 * (32800 + 32) },
        { "an empty stream", { P2BlockOf("P2SF", 32800, 32800, -32768, -32768, {}) },
            { 255, 255, 255 }, 0 },
    };
    for (const auto& c : cases) {
        std::int64_t steps = -1;
        const std::optional<RetroPicture> picture
            = DecodeP2Counted(P2FileOf(32, 32, 9, c.blocks), steps);
        ASSERT_TRUE(picture) << c.name;
        ASSERT_EQ(picture->width, 32) << c.name;
        ASSERT_EQ(picture->height, 32) << c.name;
        EXPECT_LE(steps, c.mostSteps) << c.name;
        for (int i = 0; i < 32 * 32; ++i)
            ASSERT_EQ(picture->At(i % 32, i / 32), c.colour) << c.name << " at " << i;
    }
}

// Raw X68000 words written by hand: 15 bits, green, red, blue and an intensity bit, low byte
// first.
TEST(RetroDecodersTest, P2RawWordsByHand)
{
    RetroPicture two { .width = 2, .height = 1, .colours = {}, .pixels = { 0, 0, 0, 0, 0, 0 } };
    std::vector<std::uint8_t> file = EncodeP2(two, 15, "P2BI");
    // Green 31, red 0, blue 0, intensity 1; then green 0, red 16, blue 1, intensity 0.
    const std::size_t data = file.size() - 8 - 4;
    const std::uint16_t words[2] = { 0b11111'00000'00000'1, 0b00000'10000'00001'0 };
    for (int i = 0; i < 2; ++i) {
        file[data + i * 2] = std::uint8_t(words[i]);
        file[data + i * 2 + 1] = std::uint8_t(words[i] >> 8);
    }
    const std::optional<RetroPicture> picture = DecodeP2(file);
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->At(0, 0), (RetroColour { 0, 255, 0 }));
    EXPECT_EQ(picture->At(1, 0), (RetroColour { 132, 0, 8 }));
}

TEST(RetroDecodersTest, Q4PicturesComeBackExactlyByEveryPathOfTheCoding)
{
    const IndexedPicture picture = Q4TestPicture();
    const struct {
        const char* name;
        Q4Options options;
    } cases[] = {
        { "plain", {} },
        { "both extra blocks", { .flags = 0x0A } },
        { "the first extra block", { .flags = 0x02, .version = { 1, 0, 1 } } },
        { "the second extra block", { .flags = 0x08, .version = { 0, 0, 0 } } },
        { "a code after the last pixel", { .trailingCode = true } },
        { "blocks of 10 lines", { .blockPixels = 6400, .version = { 9, 2, 7 } } },
        { "blocks of an odd number of lines", { .blockPixels = 1920 } },
    };
    for (const auto& c : cases) {
        Q4Coding coding;
        const std::vector<std::uint8_t> file = EncodeQ4(picture, c.options, &coding);
        ASSERT_FALSE(file.empty()) << c.name;
        const std::optional<RetroPicture> decoded = DecodeQ4(file);
        ASSERT_TRUE(decoded) << c.name;
        EXPECT_TRUE(decoded->Indexed()) << c.name;
        ExpectSamePixels(*decoded, picture, c.name);
        EXPECT_EQ(coding.extraBlocks,
            (c.options.flags & 0x02 ? 1 : 0) + (c.options.flags & 0x08 ? 1 : 0));
        // The writer took every path of the coding.
        EXPECT_GT(coding.literalCodes, 0) << c.name;
        EXPECT_GT(coding.dictionaryCodes, 0) << c.name;
        EXPECT_GT(coding.codesOfTheEntryInTheMaking, 0) << c.name;
        EXPECT_GE(coding.widenings, 8) << c.name << ": codes of 11 bits and more";
        EXPECT_GT(coding.repeatRuns, 0) << c.name;
        EXPECT_GT(coding.colourRuns, 0) << c.name;
        EXPECT_GT(coding.imageBlocks, 10) << c.name;
    }
}

TEST(RetroDecodersTest, Q4BlockThatRunsShortIsFilledWithColour0)
{
    IndexedPicture picture = Q4TestPicture();
    const std::vector<std::uint8_t> file
        = EncodeQ4(picture, { .blockPixels = 64000, .shortBlock = 1 });
    std::fill(picture.pixels.begin() + 96000, picture.pixels.begin() + 128000, 0);
    const std::optional<RetroPicture> decoded = DecodeQ4(file);
    ASSERT_TRUE(decoded);
    ExpectSamePixels(*decoded, picture, "short block");
}

// `value` in `width` bits, for FromBits.
std::string CodeBits(std::uint32_t value, int width)
{
    std::string bits;
    for (int bit = width - 1; bit >= 0; --bit)
        bits += char('0' + ((value >> bit) & 1));
    return bits + " ";
}

void AppendQ4Block(std::vector<std::uint8_t>& file, const std::vector<std::uint8_t>& data,
    std::uint16_t codes, std::uint16_t halfPixels)
{
    Append(file,
        { std::uint8_t(data.size()), std::uint8_t(data.size() >> 8), std::uint8_t(codes),
            std::uint8_t(codes >> 8), std::uint8_t(halfPixels), std::uint8_t(halfPixels >> 8) });
    Append(file, data);
}

// A Q4 header and colour table written field by field: table entry e has red e, green 15 - e and
// blue 3e mod 16 as its symbols 1, 3 and 5, in literal codes widened twice to 5 bits.
std::vector<std::uint8_t> Q4HeadAndTable()
{
    std::vector<std::uint8_t> file = { 0x1A, 0, 2, 0, 0x00, 1, 2, 3, 0, 0, 0 };
    Append(file, { 'M', 'A', 'J', 'Y', 'O' });
    std::string table = "001 0001";
    for (int e = 0; e < 16; ++e)
        for (const int symbol : { 7, e, 0, 15 - e, 16, e * 3 % 16 })
            table += CodeBits(std::uint32_t(symbol + 2), 5);
    AppendQ4Block(file, FromBits(table + "00000"), 96, 0);
    return file;
}

// One image block by hand: codes that widen twice, name the entry in the making and a longer
// string, runs with and without a new colour.
void AppendQ4BlockByHand(
    std::vector<std::uint8_t>& file, std::uint16_t codes, std::uint16_t halfPixels)
{
    AppendQ4Block(file,
        FromBits("011" // code 1: pixel 1
                 " 001 0001" // wider twice, to 5 bits
                 " 10011" // code 17, the entry in the making: 1 1
                 " 10010 00010 00111 00011 00100" // 16 0 5 1 2: 19 pixels of the new colour 5
                 " 10100" // code 18, made of 17 and the first symbol after it: 1 1 16
                 " 00011 00010" // 1 0: a run of 17 pixels of the colour 5
                 " 01001" // code 7: pixel 7
                 " 00000"), // the end
        codes, halfPixels);
}

std::vector<std::uint8_t> Q4ByHand(std::uint16_t codes, std::uint16_t halfPixels)
{
    std::vector<std::uint8_t> file = Q4HeadAndTable();
    AppendQ4BlockByHand(file, codes, halfPixels);
    return file;
}

// The pixels of the block by hand.
std::vector<std::uint8_t> Q4RowByHand()
{
    std::vector<std::uint8_t> row = { 1, 1, 1 };
    row.insert(row.end(), 19, 5);
    Append(row, { 1, 1 });
    row.insert(row.end(), 17, 5);
    row.push_back(7);
    return row;
}

TEST(RetroDecodersTest, Q4FileByHand)
{
    const std::vector<std::uint8_t> row = Q4RowByHand();
    const struct {
        std::uint16_t codes;
        std::uint16_t halfPixels;
        std::size_t painted; // of the row above
    } cases[] = {
        { 11, 25, row.size() }, // the block's last 8 pixels are left to colour 0
        { 10, 25, row.size() - 1 }, // the code limit ends the block before pixel 7
        { 11, 15, 30 }, // the pixel count ends it within the second run
    };
    for (const auto& c : cases) {
        const std::optional<RetroPicture> picture = DecodeQ4(Q4ByHand(c.codes, c.halfPixels));
        ASSERT_TRUE(picture) << c.codes << " " << c.halfPixels;
        std::vector<std::uint8_t> expected(row.begin(), row.begin() + std::ptrdiff_t(c.painted));
        expected.resize(640 * 400, 0);
        EXPECT_EQ(picture->pixels, expected) << c.codes << " " << c.halfPixels;
    }
    const std::optional<RetroPicture> picture = DecodeQ4(Q4ByHand(11, 25));
    ASSERT_TRUE(picture);
    // Pixel value v is table entry (v & 8) | ((v >> 2) & 1) | ((v & 3) << 1).
    const int entries[16] = { 0, 2, 4, 6, 1, 3, 5, 7, 8, 10, 12, 14, 9, 11, 13, 15 };
    for (int v = 0; v < 16; ++v) {
        const int e = entries[v];
        EXPECT_EQ(picture->colours[v],
            (RetroColour { std::uint8_t(17 * e), std::uint8_t(17 * (15 - e)),
                std::uint8_t(17 * (e * 3 % 16)) }))
            << v;
    }
}

// Blocks of 2 pixels, each of 30000 codes that name the entry in the making: 16, 16 16,
// 16 16 16 and so on, 450 million symbols a block. A decoder that expanded every string before
// it looked at the pixels would take half a gigabyte and seconds a block; each block paints its
// 2 pixels, and the block by hand after them its pixels in their place.
TEST(RetroDecodersTest, Q4StringsFarLongerThanTheirBlockAreCutShort)
{
    std::string chain = "001 0001" + CodeBits(16 + 2, 5);
    int width = 5;
    for (std::uint32_t code = 17; code < 17 + 29999; ++code) {
        for (; code + 2 >= (1u << width); ++width)
            chain += CodeBits(1, width);
        chain += CodeBits(code + 2, width);
    }
    const std::vector<std::uint8_t> block = FromBits(chain + CodeBits(0, width));
    std::vector<std::uint8_t> file = Q4HeadAndTable();
    constexpr int kBlocks = 200;
    for (int i = 0; i < kBlocks; ++i)
        AppendQ4Block(file, block, 30000, 1);
    AppendQ4BlockByHand(file, 11, 25);
    const std::optional<RetroPicture> picture = DecodeQ4(file);
    ASSERT_TRUE(picture);
    std::vector<std::uint8_t> expected(2 * kBlocks, 0);
    Append(expected, Q4RowByHand());
    expected.resize(640 * 400, 0);
    EXPECT_EQ(picture->pixels, expected);
}

TEST(RetroDecodersTest, Q4FilesThatAreNotQ4OrHaveNoPictureAreRefused)
{
    const std::vector<std::uint8_t> good = EncodeQ4(Q4TestPicture());
    auto changed = [&](std::size_t at, std::vector<std::uint8_t> bytes) {
        std::vector<std::uint8_t> file = good;
        std::copy(bytes.begin(), bytes.end(), file.begin() + std::ptrdiff_t(at));
        return file;
    };
    const std::size_t tableEnd = 16 + 6 + (good[16] | good[17] << 8);
    const struct {
        const char* name;
        std::vector<std::uint8_t> file;
    } refused[] = {
        { "another first byte", changed(0, { 0x1B }) },
        { "another signature", changed(15, { 'Q' }) },
        { "version 2 0 0", changed(1, { 2, 0, 0 }) },
        { "version 0 3 2", changed(1, { 0, 3, 2 }) },
        { "the header cut", { good.begin(), good.begin() + 15 } },
        { "the table cut", { good.begin(), good.begin() + 30 } },
        { "no image block", { good.begin(), good.begin() + std::ptrdiff_t(tableEnd) } },
        { "an extra block announced but missing",
            [&] {
                std::vector<std::uint8_t> file(
                    good.begin(), good.begin() + std::ptrdiff_t(tableEnd));
                file[4] = 0x02;
                return file;
            }() },
    };
    for (const auto& c : refused)
        EXPECT_FALSE(DecodeQ4(c.file)) << c.name;
}

struct Sample {
    const char* name;
    Decoder decode;
    std::vector<std::uint8_t> file;
};

// Checks of 5 pixels in two of the 16 Q4 colours: a small file.
IndexedPicture Q4Checker()
{
    IndexedPicture picture = CheckerPicture(640, 400, 16, 5);
    picture.colours = Q4TestPicture().colours;
    return picture;
}

std::vector<Sample> ValidSamples()
{
    RetroPicture colours { .width = 30, .height = 20, .colours = {}, .pixels = {} };
    for (int i = 0; i < 600; ++i)
        for (int c = 0; c < 3; ++c)
            colours.pixels.push_back(std::uint8_t(i * (c + 3)));
    return {
        { "MAG", DecodeMag, EncodeMag(GradientPicture(40, 24)) },
        { "MAG 16", DecodeMag, EncodeMag(CheckerPicture(40, 24, 16, 3)) },
        { "Pi", DecodePi, EncodePi(GradientPicture(40, 24)) },
        { "Pi 16", DecodePi, EncodePi(CheckerPicture(40, 24, 16, 3)) },
        { "Pi narrow", DecodePi, EncodePi(CheckerPicture(2, 24, 16, 3)) },
        { "PIC", DecodePic, EncodePicIndexed(GradientPicture(40, 24)) },
        { "PIC 24", DecodePic, EncodePic24(colours) },
        { "P2SS", DecodeP2, EncodeP2(P2Picture(24, 16, 15), 15, "P2SS") },
        { "P2SF", DecodeP2, EncodeP2(P2Picture(24, 16, 24), 24, "P2SF") },
        { "P2BM", DecodeP2, EncodeP2(P2Picture(24, 16, 12), 12, "P2BM") },
        { "Q4", DecodeQ4, EncodeQ4(Q4Checker()) },
    };
}

TEST(RetroDecodersTest, NotTheFormatOrALyingHeaderIsRefused)
{
    for (const Sample& sample : ValidSamples()) {
        EXPECT_FALSE(sample.decode({})) << sample.name << ": empty";
        std::vector<std::uint8_t> other = sample.file;
        other[0] ^= 0x20;
        EXPECT_FALSE(sample.decode(other)) << sample.name << ": another signature";
    }
    // Sizes no picture has: MAG's right edge left of its left edge, Pi's 0 x 0 and 65535 x 65535.
    std::vector<std::uint8_t> mag = EncodeMag(SolidPicture(16, 4, 16, 1));
    const std::size_t header = 8 + 4 + 18 + 9 + 1; // signature, machine, name, comment, 0x1A
    mag[header + 8] = 0;
    mag[header + 9] = 0;
    mag[header + 4] = 9;
    EXPECT_FALSE(DecodeMag(mag));
    std::vector<std::uint8_t> pi = EncodePi(SolidPicture(16, 4, 16, 1));
    const std::size_t size = 2 + 9 + 1 + 6 + 1 + 8 + 2 + 3; // to the width
    for (const std::uint8_t value : { 0x00, 0xFF }) {
        for (int i = 0; i < 4; ++i)
            pi[size + i] = value;
        EXPECT_FALSE(DecodePi(pi)) << int(value);
    }
}

// Headers that claim more than 2^24 pixels (4097 x 4097, or 4104 x 4096 for MAG's aligned
// lines) are refused as too large, which the plug-ins answer as memory short; 2^24 itself is
// decoded, and a file of no picture is not too large.
TEST(RetroDecodersTest, PicturesBeyondTheLimitAreRefusedAsTooLarge)
{
    auto put = [](std::vector<std::uint8_t>& file, std::size_t at, int value, bool bigEndian) {
        file[at + (bigEndian ? 0 : 1)] = std::uint8_t(value >> 8);
        file[at + (bigEndian ? 1 : 0)] = std::uint8_t(value);
    };
    std::vector<std::uint8_t> mag = EncodeMag(SolidPicture(16, 4, 16, 1));
    const std::size_t magHeader = FindByte(mag, 0x00, FindByte(mag, 0x1A, 8));
    put(mag, magHeader + 8, 4103, false); // the right edge
    put(mag, magHeader + 10, 4095, false); // the bottom
    std::vector<std::uint8_t> pi = EncodePi(SolidPicture(16, 4, 16, 1));
    const std::size_t piSize = 2 + 9 + 1 + 6 + 1 + 8 + 2 + 3;
    put(pi, piSize, 4097, true);
    put(pi, piSize + 2, 4097, true);
    std::vector<std::uint8_t> pic = EncodePicIndexed(SolidPicture(16, 4, 16, 1));
    put(pic, 13, 4097, true); // after "PIC", a comment, its ends, mode, machine and depth
    put(pic, 15, 4097, true);
    const std::vector<std::uint8_t> p2
        = P2FileOf(4097, 4097, 9, { EncodeP2Block(P2Picture(8, 8, 9), 9, "P2SF") });
    const struct {
        const char* name;
        Decoder decode;
        std::vector<std::uint8_t> file;
    } tooLarge[] = { { "MAG", DecodeMag, mag }, { "Pi", DecodePi, pi }, { "PIC", DecodePic, pic },
        { "PIC2", DecodeP2, p2 } };
    for (const auto& c : tooLarge) {
        EXPECT_FALSE(c.decode(c.file)) << c.name;
    }
    EXPECT_TRUE(DecodeMag(mag).tooLarge);
    EXPECT_TRUE(DecodePi(pi).tooLarge);
    EXPECT_TRUE(DecodePic(pic).tooLarge);
    EXPECT_TRUE(DecodeP2(p2).tooLarge);

    const std::vector<std::uint8_t> black = { 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00 };
    const RetroDecoded limit
        = DecodeP2(P2FileOf(4096, 4096, 9, { P2BlockOf("P2SF", 4096, 4096, 0, 0, black) }));
    ASSERT_TRUE(limit);
    EXPECT_EQ(limit->At(4095, 4095), (RetroColour { 0, 0, 0 }));
    const std::vector<std::uint8_t> text = { 'P', 'i', 'c', 'k' };
    EXPECT_FALSE(DecodePi(text).tooLarge);
    EXPECT_FALSE(DecodePic(text).tooLarge);
}

TEST(RetroDecodersTest, CutFilesGiveWhatWasDecodedOrNothing)
{
    for (const Sample& sample : ValidSamples()) {
        const std::optional<RetroPicture> whole = sample.decode(sample.file);
        ASSERT_TRUE(whole) << sample.name;
        for (std::size_t length = 0; length < sample.file.size(); ++length) {
            const std::vector<std::uint8_t> cut(sample.file.begin(), sample.file.begin() + length);
            const std::optional<RetroPicture> picture = sample.decode(cut);
            if (!picture)
                continue;
            EXPECT_EQ(picture->width, whole->width) << sample.name << " cut at " << length;
            EXPECT_EQ(picture->height, whole->height) << sample.name << " cut at " << length;
            EXPECT_EQ(picture->pixels.size(), whole->pixels.size()) << sample.name;
        }
    }
}

// Random bytes changed in valid files: every decode ends, within the file and the picture (the
// sanitizer build checks every access), with a picture of a sane size or none.
TEST(RetroDecodersTest, MutatedFilesNeverReadOutside)
{
    std::mt19937 random(1234);
    for (const Sample& sample : ValidSamples()) {
        for (int round = 0; round < 3000; ++round) {
            std::vector<std::uint8_t> file = sample.file;
            const int changes = 1 + int(random() % 8);
            for (int i = 0; i < changes; ++i)
                file[random() % file.size()] = std::uint8_t(random());
            if (random() % 4 == 0)
                file.resize(random() % file.size());
            const std::optional<RetroPicture> picture = sample.decode(file);
            if (!picture)
                continue;
            ASSERT_TRUE(RetroSizeAllowed(picture->width, picture->height)) << sample.name;
            const std::size_t bytes
                = std::size_t(picture->width) * picture->height * (picture->Indexed() ? 1 : 3);
            ASSERT_EQ(picture->pixels.size(), bytes) << sample.name;
            if (picture->Indexed()) {
                for (const std::uint8_t index : picture->pixels)
                    ASSERT_LT(index, picture->colours.size()) << sample.name;
            }
        }
    }
}

} // namespace
