// The plug-ins of MAG, Pi, PIC, PIC2 and Q4, loaded from the program folder as KORVA loads them,
// reading files made by the tests' writers.

#include "images/PluginMemory.h"
#include "images/PluginSlots.h"

#include "platform/Dib.h"
#include "platform/Library.h"
#include "platform/ModuleFolders.h"
#include "support/RetroEncoders.h"
#include "support/TempKorvaHome.h"

#include <algorithm>
#include <fstream>
#include <gtest/gtest.h>

namespace {

class RetroPlugins : public ::testing::Test {
protected:
    void SetUp() override
    {
        home_.MapDrive('Z', "/"); // the program folder's drive
        home_.AddDrive('D');
        folder_ = home_.AddFolder("D:/OLD");
        slots_.Load(platform::ProgramFolder());
    }

    void Write(const std::string& name, const std::vector<std::uint8_t>& bytes) const
    {
        std::ofstream(folder_ + "/" + name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }

    std::unique_ptr<PluginPicture> Decode(const std::string& name) const
    {
        const std::optional<int> slot = slots_.FindSlot(name.substr(name.rfind('.')));
        if (!slot) {
            ADD_FAILURE() << "no plug-in serves " << name;
            return nullptr;
        }
        return slots_.Decode(*slot, "D:\\OLD\\" + name);
    }

    TempKorvaHome home_;
    std::string folder_;
    PluginSlots slots_;
};

// The colour of pixel (x, y) of a decoded picture, counted from the top.
RetroColour ColourAt(const CDib& dib, int x, int y)
{
    const std::uint64_t stride = platform::DibRowSize(dib.Width(), dib.BitCount());
    const std::uint8_t* row = dib.Bits() + stride * std::uint64_t(dib.Height() - 1 - y);
    if (dib.BitCount() == 8) {
        const platform::PaletteEntry& entry = dib.Palette()->palPalEntry[row[x]];
        return { entry.red, entry.green, entry.blue };
    }
    return { row[3 * x + 2], row[3 * x + 1], row[3 * x] };
}

TEST_F(RetroPlugins, EachFormatIsServedAndDecodedToItsColours)
{
    const IndexedPicture checker = CheckerPicture(40, 24, 16, 3);
    const IndexedPicture gradient = GradientPicture(33, 17);
    const IndexedPicture q4 = Q4TestPicture();
    const struct {
        const char* name;
        std::vector<std::uint8_t> file;
        const IndexedPicture& picture;
    } cases[] = {
        { "CHECKER.MAG", EncodeMag(checker), checker },
        { "GRADIENT.MAG", EncodeMag(gradient), gradient },
        { "CHECKER.PI", EncodePi(checker), checker },
        { "GRADIENT.PI", EncodePi(gradient), gradient },
        { "GRADIENT.PIC", EncodePicIndexed(gradient), gradient },
        { "SCREEN.Q4", EncodeQ4(q4), q4 },
    };
    for (const auto& c : cases) {
        Write(c.name, c.file);
        const std::unique_ptr<PluginPicture> decoded = Decode(c.name);
        ASSERT_TRUE(decoded) << c.name;
        const CDib& dib = decoded->Dib();
        ASSERT_EQ(dib.Width(), c.picture.width) << c.name;
        ASSERT_EQ(dib.Height(), c.picture.height) << c.name;
        EXPECT_EQ(dib.BitCount(), 8) << c.name;
        for (int y = 0; y < c.picture.height; ++y) {
            for (int x = 0; x < c.picture.width; ++x) {
                const RetroColour want
                    = c.picture.colours[c.picture.pixels[y * c.picture.width + x]];
                ASSERT_EQ(ColourAt(dib, x, y), want) << c.name << " at " << x << "," << y;
            }
        }
    }
}

TEST_F(RetroPlugins, TrueColourPicAndPic2AreDecodedTo24Bits)
{
    RetroPicture picture { .width = 9, .height = 5, .colours = {}, .pixels = {} };
    for (int i = 0; i < 45; ++i)
        picture.pixels.insert(picture.pixels.end(),
            { std::uint8_t(i * 5), std::uint8_t(200 - i), std::uint8_t(i * 3) });
    Write("TRUE.PIC", EncodePic24(picture));
    Write("TRUE.P2", EncodeP2(picture, 24, "P2SS"));
    for (const char* name : { "TRUE.PIC", "TRUE.P2" }) {
        const std::unique_ptr<PluginPicture> decoded = Decode(name);
        ASSERT_TRUE(decoded) << name;
        EXPECT_EQ(decoded->Dib().BitCount(), 24) << name;
        for (int i = 0; i < 45; ++i)
            EXPECT_EQ(ColourAt(decoded->Dib(), i % 9, i / 9), picture.At(i % 9, i / 9))
                << name << i;
    }
}

// A picture the decoders do not build for its size is answered as memory short; a file of another
// format as unknown.
TEST_F(RetroPlugins, APictureTooLargeIsAnsweredAsMemoryShort)
{
    std::vector<std::uint8_t> large = EncodeMag(SolidPicture(16, 4, 16, 1));
    const std::size_t header
        = std::find(std::find(large.begin(), large.end(), 0x1A), large.end(), 0) - large.begin();
    large[header + 8] = 0xFF; // the right edge: 8191
    large[header + 9] = 0x1F;
    large[header + 10] = 0xFF; // the bottom: 4095
    large[header + 11] = 0x0F;
    Write("LARGE.MAG", large);
    Write("TEXT.MAG", { 'h', 'e', 'l', 'l', 'o' });
    const std::unique_ptr<platform::Library> mag
        = platform::Library::Load(platform::NativeProgramFolder() + "/mag.plg");
    ASSERT_TRUE(mag);
    const auto getPicture = mag->FindFunction<GetPictureProc>("GETPICTURE");
    ASSERT_TRUE(getPicture);
    for (const auto& [name, expected] : { std::pair { "LARGE.MAG", kPluginNoMemory },
             std::pair { "TEXT.MAG", kPluginUnknownFormat } }) {
        PluginAllocations allocations;
        platform::MemoryHandle info = 0;
        platform::MemoryHandle pixels = 0;
        const std::string path = folder_ + "/" + name;
        EXPECT_EQ(getPicture(path.c_str(), 0, 0, &info, &pixels, nullptr, 0), expected) << name;
    }
}

TEST_F(RetroPlugins, FilesThatAreNotTheirFormatGetNoPicture)
{
    const std::vector<std::uint8_t> text = { 'h', 'e', 'l', 'l', 'o' };
    for (const char* name : { "TEXT.MAG", "TEXT.PI", "TEXT.PIC", "TEXT.P2", "TEXT.Q4" }) {
        Write(name, text);
        EXPECT_FALSE(Decode(name)) << name;
    }
    EXPECT_FALSE(Decode("MISSING.MAG"));
}

} // namespace
