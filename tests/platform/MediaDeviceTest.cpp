#include "platform/MediaDevice.h"

#include "support/PixelSurface.h"
#include "support/VideoFixture.h"

#include <QTemporaryDir>
#include <QWidget>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <vector>

using namespace platform;

namespace {

const QColor kGrey(128, 128, 128);

// 400 frames, grey but for the frames 1, 99, 100, 101, 106, 200, 300 and 399, so that a colour
// names the frame exactly. Frame 106 is shown before the key frame 108 in an open group of
// pictures.
const std::map<int, QColor>& Marks()
{
    static const std::map<int, QColor> marks {
        { 1, QColor(255, 255, 0) },
        { 99, QColor(0, 255, 255) },
        { 100, QColor(255, 0, 0) },
        { 101, QColor(255, 0, 255) },
        { 106, QColor(255, 128, 0) },
        { 200, QColor(0, 255, 0) },
        { 300, QColor(0, 0, 255) },
        { 399, QColor(255, 255, 255) },
    };
    return marks;
}

QColor MarkOf(int frame)
{
    const auto found = Marks().find(frame);
    return found == Marks().end() ? kGrey : found->second;
}

// Whether a picture is `expected` all over (each channel within a few steps, as the colour
// conversions of encoding and scaling leave it).
::testing::AssertionResult ShowsColour(const QImage& picture, const QColor& expected)
{
    if (picture.isNull())
        return ::testing::AssertionFailure() << "no picture";
    for (int y = 0; y < picture.height(); y += 3) {
        for (int x = 0; x < picture.width(); x += 3) {
            const QColor seen = picture.pixelColor(x, y);
            if (std::abs(seen.red() - expected.red()) > 24
                || std::abs(seen.green() - expected.green()) > 24
                || std::abs(seen.blue() - expected.blue()) > 24)
                return ::testing::AssertionFailure()
                    << "pixel (" << x << ", " << y << ") is " << seen.name().toStdString()
                    << ", expected " << expected.name().toStdString();
        }
    }
    return ::testing::AssertionSuccess();
}

// A file of the tests: its name (whose extension picks the container) and how it is encoded.
struct Format {
    const char* name;
    VideoCodec codec;
    int bFrames = 2;
    int keyInterval = 12;
    bool openGop = false;
};

class MediaDeviceTest : public ::testing::Test {
protected:
    std::string Path(const char* name) const { return folder_.filePath(name).toStdString(); }

    std::string MakeVideo(const Format& format, int frames = 400)
    {
        VideoSpec spec;
        spec.frames = frames;
        spec.codec = format.codec;
        spec.bFrames = format.bFrames;
        spec.keyInterval = format.keyInterval;
        spec.openGop = format.openGop;
        spec.draw = SolidFrames(MarkOf);
        const std::string path = Path(format.name);
        EXPECT_TRUE(WriteVideo(path, spec)) << format.name;
        return path;
    }
    std::string MakeVideo(const char* name, VideoCodec codec, int frames = 400)
    {
        return MakeVideo(Format { name, codec }, frames);
    }

    QTemporaryDir folder_;
};

const Format kFormats[] = {
    { "MJPEG.AVI", VideoCodec::Mjpeg },
    { "BFRAMES.AVI", VideoCodec::Mpeg4 },
    { "BFRAMES.MP4", VideoCodec::Mpeg4 },
    { "BFRAMES.MKV", VideoCodec::Mpeg4 },
    // Open groups of pictures: the B-frames after a key frame in the file come before it on the
    // screen, so the frames must be numbered in the order they are shown.
    { "OPEN2.AVI", VideoCodec::Mpeg4, 2, 12, true },
    { "OPEN2.MP4", VideoCodec::Mpeg4, 2, 12, true },
    { "OPEN3.AVI", VideoCodec::Mpeg4, 3, 12, true },
    { "OPEN3.MP4", VideoCodec::Mpeg4, 3, 12, true },
    { "OPEN3.MKV", VideoCodec::Mpeg4, 3, 12, true },
    // Key frames far apart.
    { "LONGGOP.MP4", VideoCodec::Mpeg4, 2, 150, true },
    { "LONGGOP.AVI", VideoCodec::Mpeg4, 3, 150, true },
    // A key frame every 100: each frame of the mosaic is decoded ahead by a decoder with frame
    // threads, and the key frames that follow the frames 100 and 200 in the file are shown
    // after them, so those frames are decoded from the key frames before.
    { "GAPS.MP4", VideoCodec::Mpeg4, 2, 100, true },
    { "GAPS.AVI", VideoCodec::Mpeg4, 3, 100, true },
    // H.264 with a pyramid of B-frames, whose unreferenced pictures are passed over when they
    // are shown well before the frame stepped to.
    { "H264.MP4", VideoCodec::H264, 3, 12, false },
    { "H264GAPS.MP4", VideoCodec::H264, 3, 100, true },
    { "H264LONG.MOV", VideoCodec::H264, 3, 150, false },
    // H.264 in open groups of pictures, whose key frames are no IDR pictures: after a seek to
    // the last of them the file ends while the decoder still holds frames decoded after it.
    { "H264OPEN.MP4", VideoCodec::H264, 2, 12, true },
    { "H264OPEN.MOV", VideoCodec::H264, 2, 12, true },
    { "H264OPEN.MKV", VideoCodec::H264, 2, 12, true },
    { "H264OPEN.AVI", VideoCodec::H264, 2, 12, true },
};

TEST_F(MediaDeviceTest, StepsLandOnExactFramesInEveryContainer)
{
    // Each sequence of steps from frame 0, with the frame each step lands on; the marks show
    // that the frame shown is the frame counted, across key frames (every 12th frame of the
    // MPEG-4 files) and B-frames.
    struct Walk {
        std::vector<std::uint32_t> steps;
        std::vector<int> frames;
    } walks[] = {
        { { 100, 100, 100, 100 }, { 100, 200, 300, 399 } }, // the mosaic of a 400-frame video
        { { 1, 98, 1, 1 }, { 1, 99, 100, 101 } }, { { 0, 99, 0 }, { 0, 99, 99 } },
        { { 150, 50, 199, 5 }, { 150, 200, 399, 399 } }, // past the end: the last frame stays
        { { 106 }, { 106 } }, { { 99, 7 }, { 99, 106 } }, // before an open group's key frame
        { { 396, 1, 1, 1, 1 }, { 396, 397, 398, 399, 399 } }, // one at a time from the last key
    };
    for (const Format& format : kFormats) {
        const std::string path = MakeVideo(format);
        // Each walk twice: stepping on the device's own decoder, and with the frames the steps
        // go to decoded ahead on threads, which the long groups of pictures make worth it.
        for (const bool ahead : { false, true }) {
            for (const Walk& walk : walks) {
                MediaDevice device;
                ASSERT_TRUE(device.Open(path)) << format.name;
                EXPECT_EQ(device.ContainerFrameCount(), 400u) << format.name;
                EXPECT_EQ(device.Position(), 0);
                device.SetDestination({ 0, 0, 75, 45 });
                if (ahead) {
                    std::vector<std::int64_t> targets;
                    std::int64_t target = 0;
                    for (const std::uint32_t step : walk.steps)
                        targets.push_back(target += step);
                    device.DecodeAhead(targets);
                }
                for (std::size_t i = 0; i < walk.steps.size(); ++i) {
                    ASSERT_TRUE(device.Step(walk.steps[i]));
                    EXPECT_EQ(device.Position(), walk.frames[i])
                        << format.name << " step " << i << (ahead ? " ahead" : "");
                    EXPECT_TRUE(ShowsColour(device.Picture(), MarkOf(walk.frames[i])))
                        << format.name << " step " << i << " to frame " << walk.frames[i]
                        << (ahead ? " ahead" : "");
                }
            }
        }
    }
}

TEST_F(MediaDeviceTest, AShortVideoStaysOnItsLastFrame)
{
    VideoSpec spec;
    spec.frames = 3;
    spec.codec = VideoCodec::Mpeg4;
    const QColor colours[] = { Qt::red, Qt::green, Qt::blue };
    spec.draw = SolidFrames([&](int frame) { return colours[frame]; });
    const std::string path = Path("SHORT.AVI");
    ASSERT_TRUE(WriteVideo(path, spec));

    MediaDevice device;
    ASSERT_TRUE(device.Open(path));
    EXPECT_EQ(device.ContainerFrameCount(), 3u);
    EXPECT_TRUE(ShowsColour(device.Picture(), Qt::red));
    device.Step(1);
    EXPECT_TRUE(ShowsColour(device.Picture(), Qt::green));
    device.Step(100);
    EXPECT_EQ(device.Position(), 2);
    EXPECT_TRUE(ShowsColour(device.Picture(), Qt::blue));
    device.Step(1);
    EXPECT_EQ(device.Position(), 2);
    EXPECT_TRUE(ShowsColour(device.Picture(), Qt::blue));
}

TEST_F(MediaDeviceTest, WhatHoldsNoVideoIsNotOpened)
{
    const std::string text = Path("TEXT.AVI");
    std::ofstream(text) << "not a video at all\n";
    const std::string empty = Path("EMPTY.AVI");
    std::ofstream { empty };
    std::string riff("RIFF\xff\xff\xff\x7f"
                     "AVI LIST",
        16);
    const std::string lying = Path("LYING.AVI");
    std::ofstream(lying, std::ios::binary) << riff;

    for (const std::string& path : { text, empty, lying, Path("MISSING.AVI"), Path("") }) {
        MediaDevice device;
        EXPECT_FALSE(device.Open(path)) << path;
        EXPECT_FALSE(device.IsOpen());
        EXPECT_EQ(device.Position(), -1);
        EXPECT_FALSE(device.Step(1));
        PixelSurface surface(10, 10);
        EXPECT_FALSE(device.Paint(surface.dc));
        EXPECT_TRUE(device.Picture().isNull());
    }
}

TEST_F(MediaDeviceTest, ATruncatedFileShowsItsLastFrameThatDecodes)
{
    for (const Format& format : { kFormats[0], kFormats[1] }) {
        const std::string path = MakeVideo(format);
        // The index at the end and the last part of the frames are cut off.
        std::filesystem::resize_file(path, std::filesystem::file_size(path) * 3 / 5);
        MediaDevice device;
        ASSERT_TRUE(device.Open(path)) << format.name;
        device.SetDestination({ 0, 0, 75, 45 });
        device.Step(100);
        EXPECT_EQ(device.Position(), 100) << format.name;
        EXPECT_TRUE(ShowsColour(device.Picture(), MarkOf(100))) << format.name;
        device.Step(1000);
        const std::int64_t last = device.Position();
        EXPECT_GT(last, 100) << format.name;
        EXPECT_LT(last, 399) << format.name;
        // Never an empty picture: the last frame that decoded.
        EXPECT_TRUE(ShowsColour(device.Picture(), MarkOf(static_cast<int>(last)))) << format.name;
    }
}

TEST_F(MediaDeviceTest, PaintsIntoItsDestinationMovedByTheOrigin)
{
    const std::string path = MakeVideo("MJPEG.AVI", VideoCodec::Mjpeg);
    MediaDevice device;
    ASSERT_TRUE(device.Open(path));
    // Before a destination is set the frame keeps its own size.
    EXPECT_EQ(device.Destination(), (Rect { 0, 0, 160, 120 }));
    device.SetDestination({ 0, 0, 75, 45 });
    device.Step(100);

    PixelSurface surface(200, 170, 0x000000);
    ASSERT_TRUE(device.Paint(surface.dc, { 115, 115 }));
    const ColorRef black = 0x000000;
    EXPECT_EQ(surface.dc.GetPixel(114, 115), black);
    EXPECT_EQ(surface.dc.GetPixel(115, 114), black);
    EXPECT_EQ(surface.dc.GetPixel(190, 160), black);
    for (Point p : { Point { 115, 115 }, Point { 189, 159 }, Point { 150, 137 } }) {
        const ColorRef seen = surface.dc.GetPixel(p.x, p.y);
        EXPECT_GT(RedValue(seen), 230) << p.x << ", " << p.y;
        EXPECT_LT(GreenValue(seen) + BlueValue(seen), 40) << p.x << ", " << p.y;
    }
}

TEST_F(MediaDeviceTest, AWindowItShowsIntoPaintsTheCurrentFrame)
{
    const std::string path = MakeVideo("BFRAMES.AVI", VideoCodec::Mpeg4);
    QWidget box;
    box.resize(75, 45);
    MediaDevice device;
    ASSERT_TRUE(device.Open(path));
    device.Show(&box);
    device.SetDestination({ 0, 0, 75, 45 });
    device.Step(200);
    EXPECT_TRUE(ShowsColour(box.grab().toImage(), MarkOf(200)));
    device.Step(100);
    EXPECT_TRUE(ShowsColour(box.grab().toImage(), MarkOf(300)));

    // Once closed, the window paints for itself again.
    device.Close();
    box.setAutoFillBackground(true);
    box.setPalette(QPalette(Qt::black));
    EXPECT_TRUE(ShowsColour(box.grab().toImage(), Qt::black));
}

} // namespace
