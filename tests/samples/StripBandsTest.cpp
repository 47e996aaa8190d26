#include "samples/StripBands.h"

#include "images/CDib.h"
#include "platform/Dc.h"
#include "platform/Dib.h"
#include "platform/MessageBox.h"
#include "platform/ModalAnswerer.h"
#include "samples/SampleStrip.h"
#include "support/SampleFixture.h"

#include <QImage>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace {

constexpr int kWidth = 150;
constexpr int kHeight = 90;

// A strip of `bands` bands whose every pixel index and colour entry differ from their
// neighbours', so that a band read from the wrong rows or through the wrong table shows.
std::string StripBytes(int bands)
{
    CDib strip;
    EXPECT_TRUE(InitSampleStrip(strip, bands, kWidth, kHeight));
    for (std::uint32_t i = 0; i < strip.PixelBytes(); ++i)
        strip.Bits()[i] = static_cast<std::uint8_t>(i * 7 + i / 152 * 3);
    for (int i = 0; i < 256; ++i)
        strip.ColourTable()[i] = { static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(255 - i),
            static_cast<std::uint8_t>(i * 5), 0 };
    return std::string(reinterpret_cast<const char*>(strip.Buffer()), strip.Length());
}

// The same picture stored top row first, a form the store does not write.
std::string TopDown(std::string bytes)
{
    platform::BitmapInfoHeader info;
    std::memcpy(&info, bytes.data() + 14, sizeof info);
    const std::size_t stride = platform::DibRowSize(info.biWidth, 8);
    const std::string rows = bytes.substr(1078);
    for (std::int32_t row = 0; row < info.biHeight; ++row)
        bytes.replace(
            1078 + row * stride, stride, rows, (info.biHeight - 1 - row) * stride, stride);
    info.biHeight = -info.biHeight;
    std::memcpy(bytes.data() + 14, &info, sizeof info);
    return bytes;
}

// What the whole strip showed as one device bitmap, as the list once held it.
QImage WholeStrip(const std::string& path)
{
    CDib strip;
    EXPECT_TRUE(strip.OpenAndLoad(path));
    platform::Dc dc;
    const std::unique_ptr<platform::Bitmap> bitmap = strip.ToDeviceBitmap(dc);
    return bitmap ? bitmap->ConstImage().convertToFormat(QImage::Format_RGB32) : QImage();
}

QImage Shown(StripBands& bands, int band)
{
    platform::Bitmap* bitmap = bands.Band(band);
    return bitmap ? bitmap->ConstImage().convertToFormat(QImage::Format_RGB32) : QImage();
}

struct StripBandsTest : SampleFixture {
    void Write(const std::string& bytes)
    {
        std::ofstream(home.Native("C:/P/TAVREN.BMS"), std::ios::binary) << bytes;
    }
    TempKorvaHome& home = panes.home;
    const std::string path = "C:\\P\\TAVREN.BMS";
};

TEST_F(StripBandsTest, EveryBandIsTheBandOfTheWholeStripAfterOthersWereDropped)
{
    home.AddFolder("C:/P");
    const int count = static_cast<int>(StripBands::kKeptBands) + 9;
    struct Case {
        const char* form;
        std::string bytes;
    };
    const std::string plain = StripBytes(count);
    for (const Case& form : { Case { "as the store writes it", plain },
             Case { "top row first, loaded whole", TopDown(plain) } }) {
        SCOPED_TRACE(form.form);
        Write(form.bytes);
        const QImage whole = WholeStrip(path);
        ASSERT_EQ(whole.height(), count * kHeight);
        std::unique_ptr<StripBands> bands = StripBands::Open(path, kHeight);
        ASSERT_NE(bands, nullptr);
        ASSERT_EQ(bands->Count(), count);
        // Twice over every band: the second round reads again the bands the first dropped.
        for (int round = 0; round < 2; ++round)
            for (int band = 0; band < count; band += round + 1)
                ASSERT_EQ(Shown(*bands, band), whole.copy(0, band * kHeight, kWidth, kHeight))
                    << "band " << band << " round " << round;
    }
}

TEST_F(StripBandsTest, RowsPastTheLastWholeBandAreLeftOut)
{
    home.AddFolder("C:/P");
    Write(StripBytes(3));
    std::unique_ptr<StripBands> bands = StripBands::Open(path, 100);
    ASSERT_NE(bands, nullptr);
    EXPECT_EQ(bands->Count(), 2) << "270 rows";
    const QImage whole = WholeStrip(path);
    EXPECT_EQ(Shown(*bands, 1), whole.copy(0, 100, kWidth, 100));
    EXPECT_EQ(bands->Band(2), nullptr);
    EXPECT_EQ(StripBands::Open(path, 271), nullptr) << "no whole band";
}

TEST_F(StripBandsTest, AMissingOrBrokenStripGivesNoBandsWithTheReadersMessage)
{
    home.AddFolder("C:/P");
    platform::ScopedModalAnswerer boxes;
    EXPECT_EQ(StripBands::Open(path, kHeight), nullptr) << "missing";
    const std::string plain = StripBytes(2);
    struct Case {
        const char* broken;
        std::string bytes;
        const char* message;
    };
    for (const Case& broken : {
             Case { "cut short", plain.substr(0, plain.size() - 1), CDib::kReadErrorMessage },
             Case { "no bitmap", "not a bitmap", CDib::kInvalidFileMessage },
         }) {
        SCOPED_TRACE(broken.broken);
        Write(broken.bytes);
        boxes.Clear();
        EXPECT_EQ(StripBands::Open(path, kHeight), nullptr);
        EXPECT_EQ(boxes.Texts(), (std::vector<std::string> { broken.message }));
    }
}

// A strip replaced or cut while its folder is shown: the bands already drawn stay, the others
// are not read from a file that is no longer the strip they were listed from.
TEST_F(StripBandsTest, ABandIsNotReadFromAStripChangedSinceItWasOpened)
{
    home.AddFolder("C:/P");
    Write(StripBytes(3));
    const QImage whole = WholeStrip(path);
    std::unique_ptr<StripBands> bands = StripBands::Open(path, kHeight);
    ASSERT_NE(bands, nullptr);
    ASSERT_NE(bands->Band(0), nullptr);
    std::filesystem::resize_file(home.Native("C:/P/TAVREN.BMS"), 2000);
    EXPECT_EQ(bands->Band(2), nullptr);
    EXPECT_EQ(Shown(*bands, 0), whole.copy(0, 0, kWidth, kHeight));
}

// The cells of a picture mode show each band exactly as the whole strip held as one bitmap
// showed it, with the stale mark; without a strip, or with a broken one, no cell shows a band.
TEST_F(StripBandsTest, PictureCellsShowTheirBandsAsTheWholeStripShowedThem)
{
    home.AddFolder("C:/P");
    for (const char* name : { "A.BMP", "B.BMP", "C.BMP" })
        home.AddFile(std::string("C:/P/") + name);
    LetTheClockTick();
    const std::string bytes = StripBytes(2);
    Write(bytes);
    std::ofstream(home.Native("C:/P/TAVREN.TXT"), std::ios::binary) << "B\r\nA\r\n";
    LetTheClockTick();
    std::ofstream(home.Native("C:/P/B.BMP")) << "changed";
    const QImage whole = WholeStrip(path);
    pane->SetDisplayMode(0);
    Open("C:\\P");
    QImage image = GrabList();
    // Cells of 160 x 120, the sample at (5, 5); the stale mark in the icon square.
    const QRect sample(5, 5, kWidth, kHeight);
    EXPECT_EQ(image.copy(sample.translated(CellOf("A.BMP"))), whole.copy(0, 90, kWidth, kHeight));
    EXPECT_EQ(image.copy(sample.translated(CellOf("B.BMP"))), whole.copy(0, 0, kWidth, kHeight));
    EXPECT_EQ(image.pixel(CellOf("B.BMP") + QPoint(10, 110)), qRgb(255, 204, 0));
    EXPECT_NE(image.pixel(CellOf("A.BMP") + QPoint(10, 110)), qRgb(255, 204, 0));
    const QImage none = image.copy(sample.translated(CellOf("C.BMP")));

    struct Case {
        const char* strip;
        std::string bytes;
        std::vector<std::string> messages;
    };
    for (const Case& strip : { Case { "missing", "", {} },
             Case { "cut short", bytes.substr(0, 5000), { CDib::kReadErrorMessage } } }) {
        SCOPED_TRACE(strip.strip);
        std::filesystem::remove(home.Native("C:/P/TAVREN.BMS"));
        if (!strip.bytes.empty())
            Write(strip.bytes);
        platform::ScopedModalAnswerer boxes;
        Open("C:\\P");
        EXPECT_EQ(boxes.Texts(), strip.messages);
        image = GrabList();
        EXPECT_EQ(image.copy(sample.translated(CellOf("A.BMP"))), none);
        EXPECT_EQ(image.copy(sample.translated(CellOf("B.BMP"))), none);
    }
}

} // namespace
