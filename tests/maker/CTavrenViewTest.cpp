// TAVREN's make runs: hand-over lists of videos made by code, each sample's quadrants checked
// for the frame they show by its colour.
#include "maker/CTavrenView.h"

#include "images/CDib.h"
#include "images/ColourCube.h"
#include "images/SampleReduction.h"
#include "maker/CTavrenApp.h"
#include "maker/CTavrenFrame.h"
#include "platform/Dib.h"
#include "platform/DosFs.h"
#include "platform/SharedBlock.h"
#include "platform/TickInterval.h"
#include "support/TempKorvaHome.h"
#include "support/VideoFixture.h"

#include <QApplication>
#include <QElapsedTimer>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>

namespace {

const QColor kFirst(255, 102, 0);
const QColor kGrey(128, 128, 128);
const QColor kRed(255, 0, 0);
const QColor kGreen(0, 255, 0);
const QColor kBlue(0, 0, 255);
const QColor kWhite(255, 255, 255);

// A 400-frame video is grey but for its first frame and the frames of the mosaic.
QColor MarkOf(int frame)
{
    static const std::map<int, QColor> marks { { 0, kFirst }, { 100, kRed }, { 200, kGreen },
        { 300, kBlue }, { 399, kWhite } };
    const auto found = marks.find(frame);
    return found == marks.end() ? kGrey : found->second;
}

std::string Name(const QColor& colour)
{
    return colour.name().toStdString();
}

// The average colour of quadrant `c` of a sample (top left, bottom left, top right, bottom
// right), without its edges.
QColor QuadrantColour(const QImage& sample, int c)
{
    const int left = c / 2 * 75;
    const int top = c % 2 * 45;
    long red = 0, green = 0, blue = 0, count = 0;
    for (int y = top + 4; y < top + 41; ++y) {
        for (int x = left + 4; x < left + 71; ++x) {
            const QColor pixel = sample.pixelColor(x, y);
            red += pixel.red();
            green += pixel.green();
            blue += pixel.blue();
            ++count;
        }
    }
    return QColor(int(red / count), int(green / count), int(blue / count));
}

bool Near(const QColor& a, const QColor& b)
{
    return std::abs(a.red() - b.red()) <= 30 && std::abs(a.green() - b.green()) <= 30
        && std::abs(a.blue() - b.blue()) <= 30;
}

class CTavrenViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ::setenv(platform::kTickIntervalVariable, "1", 1);
        home_.AddDrive('D');
        home_.AddFolder("D:/V");
        ASSERT_EQ(platform::SetCurrentDrive(4), 0);
        ASSERT_EQ(platform::SetCurrentFolder("D:\\V"), 0);
    }
    void TearDown() override { ::unsetenv(platform::kTickIntervalVariable); }

    std::string MakeVideo(const std::string& fixturePath, VideoCodec codec, int frames = 400)
    {
        VideoSpec spec;
        spec.frames = frames;
        spec.codec = codec;
        spec.draw = SolidFrames(MarkOf);
        const std::string path = home_.Native(fixturePath);
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        EXPECT_TRUE(WriteVideo(path, spec)) << fixturePath;
        return path;
    }

    // The command line KORVA starts TAVREN with: the hand-over block's handle, signed.
    static std::string HandOver(const std::string& list)
    {
        const platform::MemoryHandle block = platform::AllocateSharedBlock(list.size() + 1);
        EXPECT_NE(block, 0);
        std::memcpy(platform::LockBlock(block), list.c_str(), list.size() + 1);
        platform::UnlockBlock(block);
        return std::to_string(static_cast<std::int16_t>(block));
    }

    // Runs the event loop until the caption says "MAKE END"; `each` is called on every pass.
    static bool RunToEnd(CTavrenApp& app, const std::function<void()>& each = {})
    {
        QElapsedTimer clock;
        clock.start();
        while (app.MainFrame()->Caption().find("MAKE END") == std::string::npos) {
            if (clock.elapsed() > 60000)
                return false;
            QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
            if (each)
                each();
        }
        return true;
    }

    bool Exists(const std::string& fixturePath) const
    {
        return std::filesystem::exists(home_.Native(fixturePath));
    }

    QImage Sample(const std::string& fixturePath) const
    {
        return QImage(QString::fromStdString(home_.Native(fixturePath)), "BMP");
    }

    // Overwrites bytes of a file's header, `offset` bytes behind its "avih".
    static void PatchHeader(const std::string& path, std::size_t offset, const std::string& bytes)
    {
        std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
        std::string head(512, '\0');
        file.read(head.data(), static_cast<std::streamsize>(head.size()));
        const std::size_t avih = head.find("avih");
        ASSERT_NE(avih, std::string::npos) << path;
        file.clear();
        file.seekp(static_cast<std::streamoff>(avih + offset));
        file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }

    TempKorvaHome home_;
};

TEST_F(CTavrenViewTest, EachVideoGetsAMosaicOfItsQuartersInListOrder)
{
    MakeVideo("D:/V/MJPEG.AVI", VideoCodec::Mjpeg);
    MakeVideo("D:/V/BFRAMES.AVI", VideoCodec::Mpeg4);
    MakeVideo("D:/V/CLIP.MP4", VideoCodec::Mpeg4);
    MakeVideo("D:/V/CLIP.MKV", VideoCodec::Mpeg4);

    CTavrenApp app(HandOver("D:\\V MJPEG.AVI BFRAMES.AVI CLIP.MP4 CLIP.MKV"));
    app.InitInstance();
    // Each sample is written before the next file starts.
    std::vector<std::string> order;
    const char* samples[] = { "D:/V/MJPEG.SMP", "D:/V/BFRAMES.SMP", "D:/V/CLIP.SMP" };
    ASSERT_TRUE(RunToEnd(app, [&] {
        for (const char* sample : samples) {
            if (Exists(sample) && std::find(order.begin(), order.end(), sample) == order.end())
                order.push_back(sample);
        }
    }));
    // CLIP.MP4 and CLIP.MKV share their sample name; the later one replaced the first.
    EXPECT_EQ(order, std::vector<std::string>(std::begin(samples), std::end(samples)));

    for (const char* sample : samples) {
        const QImage picture = Sample(sample);
        ASSERT_EQ(picture.size(), QSize(150, 90)) << sample;
        EXPECT_EQ(picture.format(), QImage::Format_Indexed8) << sample;
        const QColor expected[] = { kRed, kGreen, kBlue, kWhite };
        for (int c = 0; c < 4; ++c) {
            const QColor seen = QuadrantColour(picture, c);
            EXPECT_TRUE(Near(seen, expected[c]))
                << sample << " quadrant " << c << ": " << Name(seen) << ", expected "
                << Name(expected[c]);
        }
    }
    // Written as 8-bit colour-cube pictures.
    CDib dib;
    ASSERT_TRUE(dib.OpenAndLoad("D:\\V\\BFRAMES.SMP"));
    EXPECT_EQ(dib.BitCount(), 8);
    EXPECT_EQ(dib.Length(), 1078u + 152u * 90u);
    for (std::uint32_t i = 0; i < 152u * 90u; i += 7)
        ASSERT_LE(dib.Bits()[i], 215) << "byte " << i;
}

TEST_F(CTavrenViewTest, ShortBrokenAndUnreadableVideos)
{
    // Three frames: step 0, so every quadrant shows the first frame.
    VideoSpec shortSpec;
    shortSpec.frames = 3;
    shortSpec.codec = VideoCodec::Mpeg4;
    shortSpec.draw = SolidFrames([](int frame) { return frame == 0 ? kFirst : kBlue; });
    ASSERT_TRUE(WriteVideo(home_.Native("D:/V/SHORT.AVI"), shortSpec));

    // Cut off at 3/5 with its header intact: the last two quadrants show the last frame that
    // decodes (grey, a frame before 300), never black or an empty box.
    const std::string cut = MakeVideo("D:/V/CUT.AVI", VideoCodec::Mjpeg);
    std::filesystem::resize_file(cut, std::filesystem::file_size(cut) * 3 / 5);

    // Headers that give no frame count, which FFmpeg reads all the same: one whose "avih" is
    // missing (its id is damaged), one that counts 0 frames. Step 0: the first frame four times.
    PatchHeader(MakeVideo("D:/V/NOAVIH.AVI", VideoCodec::Mjpeg), 0, "avIH");
    PatchHeader(MakeVideo("D:/V/ZERO.AVI", VideoCodec::Mjpeg), 8 + 16, std::string(4, '\0'));

    home_.AddFile("D:/V/TEXT.AVI", FixtureFile().Content("no video here\n"));
    home_.AddFile("D:/V/EMPTY.MP4");

    CTavrenApp app(
        HandOver("D:\\V SHORT.AVI CUT.AVI NOAVIH.AVI ZERO.AVI TEXT.AVI EMPTY.MP4 GONE.AVI"));
    app.InitInstance();
    ASSERT_TRUE(RunToEnd(app));

    struct Case {
        const char* sample;
        QColor quadrants[4];
    } cases[] = {
        { "D:/V/SHORT.SMP", { kFirst, kFirst, kFirst, kFirst } },
        { "D:/V/CUT.SMP", { kRed, kGreen, kGrey, kGrey } },
        { "D:/V/NOAVIH.SMP", { kFirst, kFirst, kFirst, kFirst } },
        { "D:/V/ZERO.SMP", { kFirst, kFirst, kFirst, kFirst } },
    };
    for (const Case& c : cases) {
        const QImage picture = Sample(c.sample);
        ASSERT_EQ(picture.size(), QSize(150, 90)) << c.sample;
        for (int q = 0; q < 4; ++q) {
            const QColor seen = QuadrantColour(picture, q);
            EXPECT_TRUE(Near(seen, c.quadrants[q]))
                << c.sample << " quadrant " << q << ": " << Name(seen) << ", expected "
                << Name(c.quadrants[q]);
        }
    }
    // What the device cannot open gets no sample: not the box of the file before.
    EXPECT_FALSE(Exists("D:/V/TEXT.SMP"));
    EXPECT_FALSE(Exists("D:/V/EMPTY.SMP"));
    EXPECT_FALSE(Exists("D:/V/GONE.SMP"));
}

TEST_F(CTavrenViewTest, NamesWithAFolderInThemAreRefused)
{
    MakeVideo("D:/V/A.AVI", VideoCodec::Mjpeg, 8);
    MakeVideo("D:/A.AVI", VideoCodec::Mjpeg, 8);
    MakeVideo("D:/V/SUB/A.AVI", VideoCodec::Mjpeg, 8);

    CTavrenApp app(HandOver("D:\\V ..\\A.AVI  SUB\\A.AVI D:A.AVI SUB/A.AVI A.AVI"));
    app.InitInstance();
    ASSERT_TRUE(RunToEnd(app));
    EXPECT_EQ(app.WorkList().size(), 7u);
    EXPECT_TRUE(Exists("D:/V/A.SMP"));
    EXPECT_FALSE(Exists("D:/A.SMP"));
    EXPECT_FALSE(Exists("D:/V/SUB/A.SMP"));
    EXPECT_FALSE(Exists("D:/V/.SMP"));
}

TEST_F(CTavrenViewTest, WithoutAListTheRunEndsAtOnce)
{
    for (const std::string& line :
        { std::string(), std::string("0"), std::string("12x"), HandOver("D:\\V") }) {
        CTavrenApp app(line);
        app.InitInstance();
        EXPECT_EQ(app.MainFrame()->Caption(), "MAKE END") << '"' << line << '"';
        EXPECT_FALSE(app.View()->Making());
    }
}

TEST_F(CTavrenViewTest, PicturesAreCopiedFromTheViewersWindow)
{
    // The viewer (mirsa beside tavren in the program folder) shows each picture; its client
    // area is copied (headless: as it hands its pixels over through the window registry) and
    // scaled into the sample. The JPEG waits until the viewer's caption holds no "%".
    QImage red(300, 200, QImage::Format_RGB32);
    red.fill(kRed);
    ASSERT_TRUE(red.save(QString::fromStdString(home_.Native("D:/V/RED.PNG")), "PNG"));
    QImage blue(64, 48, QImage::Format_RGB32);
    blue.fill(kBlue);
    ASSERT_TRUE(blue.save(QString::fromStdString(home_.Native("D:/V/BLUE.JPG")), "JPG", 100));
    MakeVideo("D:/V/CLIP.AVI", VideoCodec::Mjpeg);

    CTavrenApp app(HandOver("D:\\V RED.PNG BLUE.JPG CLIP.AVI"));
    app.InitInstance();
    ASSERT_TRUE(RunToEnd(app));

    for (const auto& [sample, colour] :
        { std::pair { "D:/V/RED.SMP", kRed }, std::pair { "D:/V/BLUE.SMP", kBlue } }) {
        const QImage picture = Sample(sample);
        ASSERT_EQ(picture.size(), QSize(150, 90)) << sample;
        EXPECT_EQ(picture.format(), QImage::Format_Indexed8) << sample;
        for (int q = 0; q < 4; ++q) {
            const QColor seen = QuadrantColour(picture, q);
            EXPECT_TRUE(Near(seen, colour)) << sample << " quadrant " << q << ": " << Name(seen);
        }
    }
    EXPECT_TRUE(Exists("D:/V/CLIP.SMP"));
}

// The viewer's copy is reduced as KORVA reduces a picture: odd sizes, stretched up or averaged
// down, leave no black row or column, and a pattern finer than the sample's pixels is averaged
// (the sample stays close to the averaged reduction of the picture) instead of dithered at full
// size and then thinned out into stripes.
TEST_F(CTavrenViewTest, ViewerCopiesAreAveragedWithoutABlackEdge)
{
    const QColor yellow(255, 255, 0);
    struct Case {
        const char* name;
        int width, height;
        bool lines; // black lines one pixel wide on white; else all yellow
    };
    const Case cases[] = { { "Y1.PNG", 200, 113, false }, { "Y2.PNG", 151, 90, false },
        { "Y3.PNG", 299, 90, false }, { "Y4.PNG", 150, 179, false }, { "Y5.PNG", 99, 61, false },
        { "LINES.PNG", 601, 361, true }, { "GRID.BMP", 450, 271, true } };
    std::string list = "D:\\V";
    for (const Case& c : cases) {
        QImage picture(c.width, c.height, QImage::Format_RGB32);
        picture.fill(c.lines ? kWhite : yellow);
        if (c.lines) {
            for (int y = 0; y < c.height; ++y)
                for (int x = 0; x < c.width; ++x)
                    if (y % 3 == 0 || x % 5 == 0 || (x + y) % 7 == 0)
                        picture.setPixelColor(x, y, Qt::black);
        }
        const std::string path = home_.Native(std::string("D:/V/") + c.name);
        ASSERT_TRUE(picture.save(QString::fromStdString(path))) << c.name;
        list += std::string(" ") + c.name;
    }
    CTavrenApp app(HandOver(list));
    app.InitInstance();
    ASSERT_TRUE(RunToEnd(app));

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string name(c.name);
        const QImage sample = Sample("D:/V/" + name.substr(0, name.find('.')) + ".SMP");
        ASSERT_EQ(sample.size(), QSize(150, 90));
        if (!c.lines) {
            int wrong = 0;
            for (int y = 0; y < 90; ++y)
                for (int x = 0; x < 150; ++x)
                    wrong += sample.pixelColor(x, y) != yellow;
            EXPECT_EQ(wrong, 0) << "top row " << Name(sample.pixelColor(0, 0)) << ", right column "
                                << Name(sample.pixelColor(149, 45));
            continue;
        }
        CDib picture, reduced;
        ASSERT_TRUE(QImage(QString::fromStdString(home_.Native("D:/V/" + name)))
                        .convertToFormat(QImage::Format_RGB888)
                        .save(QString::fromStdString(home_.Native("D:/V/REF.BMP")), "BMP"));
        ASSERT_TRUE(picture.LoadFromNativePath(home_.Native("D:/V/REF.BMP")));
        ASSERT_TRUE(ReduceForSample(picture, { 150, 90 }, reduced));
        const int stride = platform::DibRowSize(150, 8);
        double difference = 0;
        for (int y = 0; y < 90; ++y) {
            for (int x = 0; x < 150; ++x) {
                const int index = reduced.Bits()[(89 - y) * stride + x];
                const QColor seen = sample.pixelColor(x, y);
                difference += std::abs(seen.red() - colour_cube::Red(index))
                    + std::abs(seen.green() - colour_cube::Green(index))
                    + std::abs(seen.blue() - colour_cube::Blue(index));
            }
        }
        EXPECT_LT(difference / (3 * 150 * 90), 4.0);
    }
}

TEST_F(CTavrenViewTest, ADroppedVideoIsPreviewedWithoutASample)
{
    MakeVideo("D:/V/DROP.AVI", VideoCodec::Mpeg4);
    CTavrenApp app("");
    app.InitInstance();
    CTavrenView& view = *app.View();
    ASSERT_TRUE(view.AcceptsDroppedFiles());
    ASSERT_TRUE(view.PostDropFiles(view.ClientToScreen({ 100, 100 }), "D:\\V", { "DROP.AVI" }));
    QApplication::processEvents();

    EXPECT_EQ(view.DropList(), std::vector<std::string> { "D:\\V\\DROP.AVI" });
    EXPECT_EQ(view.SamplePath(), "D:\\V\\DROP.SMP");
    EXPECT_EQ(view.Video().FrameStep(), 100u);
    const QImage shown = view.PlaybackBox()->grab().toImage();
    EXPECT_TRUE(Near(shown.pixelColor(37, 22), kRed)) << Name(shown.pixelColor(37, 22));
    EXPECT_FALSE(view.Making());
    for (int i = 0; i < 20; ++i)
        QApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    EXPECT_FALSE(Exists("D:/V/DROP.SMP"));
}

} // namespace
