// The sample window ("サンプル表示ダイアログ") under a window manager: shown for a run, it paints
// its picture frame and the run's first line at once, before the first picture is decoded, as the
// screen's framebuffer shows it.
#include "images/CDib.h"
#include "images/PluginHost.h"
#include "samples/InProcessMaking.h"
#include "samples/PluginSampleHost.h"
#include "support/HeldWindow.h"
#include "support/ManagedDisplay.h"
#include "support/TempKorvaHome.h"
#include "support/TestEnvironment.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <iostream>
#include <string>

namespace {

constexpr const char* kChildVariable = "KORVA_TEST_SAMPLE_WINDOW_CHILD";
const platform::ColorRef kBackground = platform::Rgb(0, 128, 128);
const platform::ColorRef kText = platform::Rgb(255, 255, 0);

// The plug-in host with a decoder that holds the run in its first picture: it says where the
// window's client area lies on the screen and waits for a line on standard input.
class HeldHost : public PluginSampleHost {
public:
    explicit HeldHost(PluginHost& window)
        : PluginSampleHost(window)
        , window_(window)
    {
    }
    bool HasDecoder(std::string_view extension) const override { return extension == ".JPG"; }
    SampleDecode DecodeToCube(std::string_view, const std::string&, platform::Size, CDib&) override
    {
        const QPoint corner = window_.mapToGlobal(QPoint(0, 0));
        std::printf("CLIENT %d %d\n", corner.x(), corner.y());
        std::fflush(stdout);
        std::string line;
        std::getline(std::cin, line);
        return SampleDecode::Failed;
    }

private:
    PluginHost& window_;
};

// Run in the child on the managed display: one sample run of a picture.
TEST(SampleWindow, ChildRunsOneSample)
{
    if (!std::getenv(kChildVariable))
        GTEST_SKIP() << "runs in the child of a window manager test";
    TempKorvaHome home;
    home.AddFile("C:/P/A.JPG");
    TestEnvironment environment;
    environment.SetColour(ColourRole::Background, kBackground);
    environment.SetColour(ColourRole::Text, kText);
    PluginHost window(nullptr, { "C:\\" });
    window.SetColours(kBackground, platform::Rgb(0, 0, 0));
    HeldHost host(window);
    CDib sample;
    EXPECT_FALSE(MakeOneSample(host, environment, "C:\\P\\A.JPG", sample));
}

// The colour as the screen's pixels hold it.
QRgb ScreenColour(platform::ColorRef colour)
{
    return qRgb(
        platform::RedValue(colour), platform::GreenValue(colour), platform::BlueValue(colour));
}

class SampleWindowUnderAManager : public ::testing::TestWithParam<const char*> { };

TEST_P(SampleWindowUnderAManager, PaintsItsFrameAndFirstLineBeforeThePicture)
{
    if (std::getenv(kChildVariable))
        GTEST_SKIP() << "starts the child";
    ManagedDisplay display({ GetParam() });
    if (!display.Ready())
        GTEST_SKIP() << display.Problem().toStdString();
    QProcess child;
    QProcessEnvironment environment = display.Environment();
    environment.insert(kChildVariable, "1");
    child.setProcessEnvironment(environment);
    child.start(QCoreApplication::applicationFilePath(),
        { "--gtest_filter=SampleWindow.ChildRunsOneSample" });
    ASSERT_TRUE(child.waitForStarted(10000));
    QByteArray said;
    QElapsedTimer clock;
    clock.start();
    while (!said.contains("CLIENT") || !said.mid(said.indexOf("CLIENT")).contains('\n')) {
        if (clock.elapsed() > 30000 || !child.waitForReadyRead(30000))
            break;
        said += child.readAllStandardOutput();
    }
    int left = 0;
    int top = 0;
    const int at = said.indexOf("CLIENT");
    ASSERT_GE(at, 0) << said.constData();
    ASSERT_EQ(std::sscanf(said.constData() + at, "CLIENT %d %d", &left, &top), 2)
        << said.constData();

    // The run waits in the first picture's decoding: the screen must show the window's client
    // area, the picture frame's ring and the first line, painted in the window's colours. A
    // compositing manager puts what the window painted on the screen a little later, on its own.
    const QRect client(left, top, 370, 192);
    const platform::Rect frame = PluginHost::kPictureFrame;
    const QRect ring(
        left + frame.left - 4, top + frame.top - 4, frame.Width() + 8, frame.Height() + 8);
    QImage screen;
    clock.restart();
    do {
        screen = display.Screenshot();
        if (CountColour(screen, QRect(left + 10, top + 150, 240, 16), ScreenColour(kText)) > 100)
            break;
        QThread::msleep(20);
    } while (clock.elapsed() < 5000);
    ASSERT_FALSE(screen.isNull());
    EXPECT_GT(CountColour(screen, client, ScreenColour(kBackground)), 370 * 192 / 2)
        << "the window's background is not on the screen";
    EXPECT_GT(CountColour(screen, QRect(left + 10, top + 150, 240, 16), ScreenColour(kText)), 100)
        << "the first line is not on the screen";
    // The ring is white along two of its sides.
    EXPECT_GT(CountColour(screen, ring, qRgb(255, 255, 255)), 150)
        << "the picture frame's ring is not on the screen";

    child.write("\n");
    ASSERT_TRUE(child.waitForFinished(30000));
    const QByteArray output = said + child.readAllStandardOutput() + child.readAllStandardError();
    EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.toStdString();
}

INSTANTIATE_TEST_SUITE_P(WindowManagers, SampleWindowUnderAManager,
    ::testing::Values("openbox", "xfwm4"),
    [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

} // namespace
