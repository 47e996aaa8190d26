// korva-tool avih and mosaic, run as the developer runs them.
#include "support/KorvaToolRun.h"
#include "support/VideoFixture.h"

#include <QDir>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <fstream>
#include <gtest/gtest.h>

namespace {

class KorvaToolVideo : public ::testing::Test {
protected:
    QString MakeVideo(const QString& name, int frames)
    {
        VideoSpec spec;
        spec.frames = frames;
        spec.codec = VideoCodec::Mpeg4;
        // Open groups of pictures with three B-frames: the frames are counted in the order they
        // are shown, not in the file's order.
        spec.bFrames = 3;
        spec.openGop = true;
        spec.draw = SolidFrames([](int frame) {
            return frame == 10 ? QColor(Qt::red)
                : frame == 20  ? QColor(Qt::green)
                : frame == 30  ? QColor(Qt::blue)
                : frame == 39  ? QColor(Qt::white)
                               : QColor(Qt::black);
        });
        const QString path = dir_.filePath(name);
        EXPECT_TRUE(WriteVideo(path.toStdString(), spec));
        return path;
    }
    // A folder whose name is its own 8.3 name, so that the DOS paths korva-tool takes the files
    // by hold no generated alias.
    QTemporaryDir dir_ { QDir::tempPath() + "/KVXXXXXX" };
};

// korva-tool itself links no FFmpeg, whose libraries would cost every command's start: avih and
// mosaic run in korva-tool-video beside it, which does (the tests below run them through
// korva-tool).
TEST(KorvaToolStart, OnlyTheVideoToolLinksFfmpeg)
{
    const char* folder = std::getenv("KORVA_PROGRAM_DIR");
    ASSERT_NE(folder, nullptr);
    auto needed = [&](const char* program) {
        QProcess readelf;
        readelf.start("readelf", { "--dynamic", QString(folder) + "/" + program });
        EXPECT_TRUE(readelf.waitForFinished(30000)) << program;
        return readelf.readAllStandardOutput().toStdString();
    };
    const std::string tool = needed("korva-tool");
    EXPECT_NE(tool.find("libQt6Core"), std::string::npos) << tool;
    EXPECT_EQ(tool.find("libavformat"), std::string::npos) << tool;
    EXPECT_EQ(tool.find("libavcodec"), std::string::npos) << tool;
    EXPECT_NE(needed("korva-tool-video").find("libavformat"), std::string::npos);
}

TEST_F(KorvaToolVideo, AvihPrintsTheHeaderFields)
{
    const ToolRun run = RunTool({ "avih", MakeVideo("CLIP.AVI", 40) });
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.out.find("microsecperframe 40000\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("totalframes 40\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("width 160\nheight 120\nframestep 10\n"), std::string::npos) << run.out;

    const ToolRun mp4 = RunTool({ "avih", MakeVideo("CLIP.MP4", 40) });
    EXPECT_EQ(mp4.exitCode, 1);
    EXPECT_EQ(mp4.out, "");
    EXPECT_NE(mp4.err.find("is no RIFF file"), std::string::npos) << mp4.err;

    const QString broken = dir_.filePath("BROKEN.AVI");
    std::ofstream(broken.toStdString(), std::ios::binary) << std::string("RIFF\x04\0\0\0AVI ", 12);
    const ToolRun riff = RunTool({ "avih", broken });
    EXPECT_EQ(riff.exitCode, 1);
    EXPECT_NE(riff.err.find("no readable AVI header (frame step 0)"), std::string::npos)
        << riff.err;

    EXPECT_EQ(RunTool({ "avih", dir_.filePath("NONE.AVI") }).exitCode, 2);
    EXPECT_EQ(RunTool({ "avih" }).exitCode, 2);
}

TEST_F(KorvaToolVideo, MosaicMakesTheSampleTavrenMakes)
{
    const QString out = dir_.filePath("OUT.SMP");
    const ToolRun run = RunTool({ "mosaic", MakeVideo("CLIP.AVI", 40), out });
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err.find("korva-tool"), std::string::npos) << run.err;
    const QImage sample(out, "BMP");
    ASSERT_EQ(sample.size(), QSize(150, 90));
    EXPECT_EQ(sample.format(), QImage::Format_Indexed8);
    // Each pixel is its quadrant's colour or the cube colour next to it (the dither).
    const auto near = [&](int x, int y, QColor expected) {
        const QColor seen = sample.pixelColor(x, y);
        return std::abs(seen.red() - expected.red()) <= 51
            && std::abs(seen.green() - expected.green()) <= 51
            && std::abs(seen.blue() - expected.blue()) <= 51;
    };
    EXPECT_TRUE(near(37, 22, Qt::red)); // frame 10, top left
    EXPECT_TRUE(near(37, 67, Qt::green)); // frame 20, bottom left
    EXPECT_TRUE(near(112, 22, Qt::blue)); // frame 30, top right
    EXPECT_TRUE(near(112, 67, Qt::white)); // the last frame, bottom right

    const QString text = dir_.filePath("TEXT.AVI");
    std::ofstream(text.toStdString()) << "no video\n";
    const QString none = dir_.filePath("NONE.SMP");
    const ToolRun refused = RunTool({ "mosaic", text, none });
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_NE(refused.err.find("cannot open"), std::string::npos) << refused.err;
    EXPECT_FALSE(QFile::exists(none));

    const QString picture = dir_.filePath("PIC.JPG");
    std::ofstream(picture.toStdString()) << "x";
    EXPECT_EQ(RunTool({ "mosaic", picture, none }).exitCode, 2);
    EXPECT_EQ(RunTool({ "mosaic", text }).exitCode, 2);
}

} // namespace
