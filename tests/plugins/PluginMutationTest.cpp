// Each shipped plug-in's decoder fed thousands of damaged copies of a valid file: bytes flipped,
// overwritten, cut off or repeated at random (with a fixed seed, so a failure repeats). None may
// crash or read outside its memory; what comes back must pass the host's checks and be read
// whole by the reduction. The test means most under the sanitizer build, where a read outside a
// block stops it.

#include "images/PluginSlots.h"

#include "platform/ModuleFolders.h"
#include "support/PictureFixture.h"
#include "support/TempKorvaHome.h"

#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <random>

namespace {

constexpr int kIterations = 1500;

std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
}

// One random damage of `bytes`.
std::string Mutate(std::string bytes, std::mt19937& random)
{
    auto position = [&](std::size_t size) {
        return std::uniform_int_distribution<std::size_t>(0, size ? size - 1 : 0)(random);
    };
    switch (std::uniform_int_distribution<int>(0, 4)(random)) {
    case 0: // a few bits flipped
        for (int i = std::uniform_int_distribution<int>(1, 4)(random); i > 0 && !bytes.empty(); --i)
            bytes[position(bytes.size())] ^= static_cast<char>(1 << (random() % 8));
        break;
    case 1: // a byte set to a telling value
        if (!bytes.empty()) {
            static constexpr unsigned char kValues[] = { 0x00, 0xFF, 0x7F, 0x80, 0x01, 0xFE };
            bytes[position(bytes.size())] = static_cast<char>(kValues[random() % 6]);
        }
        break;
    case 2: // cut off
        bytes.resize(position(bytes.size()));
        break;
    case 3: { // a stretch repeated over another
        const std::size_t from = position(bytes.size());
        const std::size_t to = position(bytes.size());
        const std::size_t length
            = std::min<std::size_t>(random() % 64, bytes.size() - std::max(from, to));
        bytes.replace(to, length, bytes.substr(from, length));
        break;
    }
    default: // a run of random bytes
        for (std::size_t at = position(bytes.size()),
                         end = std::min(bytes.size(), at + random() % 16);
             at < end; ++at)
            bytes[at] = static_cast<char>(random());
        break;
    }
    return bytes;
}

// A picture of 256 colours at most, for GIF: the photo's channels cut to 3, 3 and 2 bits.
FixturePicture FewColours(FixturePicture picture)
{
    for (std::size_t i = 0; i < picture.rgb.size(); i += 3) {
        picture.rgb[i] &= 0xE0;
        picture.rgb[i + 1] &= 0xE0;
        picture.rgb[i + 2] &= 0xC0;
    }
    return picture;
}

// The photo as grey with alpha at `bits` bits a sample: the green channel as grey, the red as
// alpha.
FixtureGreyAlpha GreyAlpha(const FixturePicture& photo, int bits, bool separatePlanes)
{
    FixtureGreyAlpha picture { .width = photo.width,
        .height = photo.height,
        .bits = bits,
        .separatePlanes = separatePlanes,
        .whiteIsZero = false,
        .greys = {},
        .alphas = {} };
    for (std::size_t i = 0; i < photo.rgb.size(); i += 3) {
        picture.greys.push_back(std::uint8_t(photo.rgb[i + 1] >> (8 - bits)));
        picture.alphas.push_back(std::uint8_t(photo.rgb[i] >> (8 - bits)));
    }
    return picture;
}

struct Format {
    const char* name;
    std::function<bool(const std::string&, const FixturePicture&)> write;
};

const Format kFormats[] = {
    { "A.JPG",
        [](const std::string& path, const FixturePicture& photo) {
            return WriteJpeg(path, photo);
        } },
    { "B.JPG",
        [](const std::string& path, const FixturePicture& photo) {
            return WriteJpeg(path, photo, JpegForm::Progressive);
        } },
    { "C.JPG",
        [](const std::string& path, const FixturePicture& photo) {
            return WriteJpeg(path, photo, JpegForm::AdobeCmyk);
        } },
    { "A.GIF",
        [](const std::string& path, const FixturePicture& photo) {
            return WriteGif(
                path, { FewColours(photo), FixturePicture::Solid(48, 32, { 9, 8, 7 }) }, true);
        } },
    { "A.TIF",
        [](const std::string& path, const FixturePicture& photo) {
            return WriteTiff(path, { photo, photo });
        } },
    { "B.TIF",
        [](const std::string& path, const FixturePicture& photo) {
            return WriteTiffGreyAlpha(path, GreyAlpha(photo, 1, false));
        } },
    { "C.TIF",
        [](const std::string& path, const FixturePicture& photo) {
            return WriteTiffGreyAlpha(path, GreyAlpha(photo, 2, true));
        } },
    { "A.PNG",
        [](const std::string& path, const FixturePicture& photo) {
            return WritePng(path, photo);
        } },
    { "B.PNG",
        [](const std::string& path, const FixturePicture& photo) {
            return WritePng16Alpha(path, photo, 40000);
        } },
    { "A.WEB",
        [](const std::string& path, const FixturePicture& photo) {
            return WriteWebp(path, photo, true);
        } },
    { "B.WEB",
        [](const std::string& path, const FixturePicture& photo) {
            return WriteWebp(path, photo, false);
        } },
};

void PrintTo(const Format& format, std::ostream* out)
{
    *out << format.name;
}

class PluginMutation : public ::testing::TestWithParam<Format> { };

TEST_P(PluginMutation, TheDecoderSurvivesDamagedFiles)
{
    const Format& format = GetParam();
    TempKorvaHome home;
    home.MapDrive('Z', "/");
    home.AddDrive('D');
    const std::string folder = home.AddFolder("D:/PIC");
    PluginSlots slots;
    slots.Load(platform::ProgramFolder());
    const std::string name = format.name;
    const std::string native = folder + "/" + name;
    ASSERT_TRUE(format.write(native, FixturePicture::Photo(48, 32)));
    const std::string original = ReadAll(native);
    const std::optional<int> slot = slots.FindSlot(name.substr(name.rfind('.')));
    ASSERT_TRUE(slot);
    std::mt19937 random(20261220);
    int pictures = 0;
    const std::size_t blocks = platform::LiveBlockCount();
    for (int i = 0; i < kIterations; ++i) {
        std::ofstream(native, std::ios::binary | std::ios::trunc) << Mutate(original, random);
        std::unique_ptr<PluginPicture> picture = i % 2
            ? slots.Decode(*slot, "D:\\PIC\\" + name)
            : slots.DecodeReduced(*slot, "D:\\PIC\\" + name, 20, 12);
        if (!picture)
            continue;
        ++pictures;
        ASSERT_GT(picture->Width(), 0) << "iteration " << i;
        ASSERT_GT(picture->Height(), 0) << "iteration " << i;
        CDib reduced;
        CDib::DitherTo8Bit(picture->Dib(), reduced);
    }
    EXPECT_EQ(platform::LiveBlockCount(), blocks) << "blocks left behind";
    // Most damage leaves a picture to show; a decoder that refused everything would pass the
    // test for nothing.
    EXPECT_GT(pictures, kIterations / 10);
}

INSTANTIATE_TEST_SUITE_P(Formats, PluginMutation, ::testing::ValuesIn(kFormats),
    [](const ::testing::TestParamInfo<Format>& info) {
        std::string name = info.param.name;
        return name.substr(name.find('.') + 1) + name.substr(0, 1);
    });

} // namespace
