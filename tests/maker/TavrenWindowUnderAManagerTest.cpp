// TAVREN's window under a window manager: started for a video that is slow to open, it shows its
// frame painted while the video is read, as the screen's framebuffer shows it.
#include "maker/CTavrenApp.h"
#include "maker/CTavrenFrame.h"
#include "maker/CTavrenView.h"
#include "maker/VideoCapture.h"
#include "platform/DosFs.h"
#include "platform/SharedBlock.h"
#include "platform/TickInterval.h"
#include "support/HeldWindow.h"
#include "support/ManagedDisplay.h"
#include "support/TempKorvaHome.h"
#include "support/VideoFixture.h"

#include <QApplication>
#include <QElapsedTimer>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <iostream>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

constexpr const char* kChildVariable = "KORVA_TEST_TAVREN_WINDOW_CHILD";

// The command line KORVA starts TAVREN with: the hand-over block's handle, signed.
std::string HandOver(const std::string& list)
{
    const platform::MemoryHandle block = platform::AllocateSharedBlock(list.size() + 1);
    std::memcpy(platform::LockBlock(block), list.c_str(), list.size() + 1);
    platform::UnlockBlock(block);
    return std::to_string(static_cast<std::int16_t>(block));
}

// Run in the child on the managed display: TAVREN started for a list that ends in a video that
// is a FIFO, which holds every reader until a writer comes; `before` is made from a red video
// first. The writer comes to the first reader once the parent has looked and ends each read at
// once: the slow video is then unreadable and gets no sample.
void MakeWithASlowVideoLast(const std::string& before)
{
    // The make steps tick as fast as they can.
    ::setenv(platform::kTickIntervalVariable, "1", 1);
    TempKorvaHome home;
    home.AddDrive('D');
    home.AddFolder("D:/V");
    if (!before.empty()) {
        VideoSpec spec;
        spec.frames = 40;
        spec.draw = SolidFrames([](int) { return QColor(255, 0, 0); });
        ASSERT_TRUE(WriteVideo(home.Native("D:/V/" + before), spec));
    }
    const std::string video = home.Native("D:/V/SLOW.AVI");
    ASSERT_EQ(::mkfifo(video.c_str(), 0600), 0);
    // TAVREN runs in the target folder, as KORVA starts it.
    ASSERT_EQ(platform::SetCurrentDrive(4), 0);
    ASSERT_EQ(platform::SetCurrentFolder("D:\\V"), 0);

    CTavrenApp app(HandOver("D:\\V " + (before.empty() ? "" : before + " ") + "SLOW.AVI"));
    std::atomic<bool> done { false };
    std::thread writer([&] {
        bool first = true;
        while (!done) {
            const int fd = ::open(video.c_str(), O_WRONLY | O_NONBLOCK);
            if (fd < 0) {
                ::usleep(5000);
                continue;
            }
            if (first) {
                first = false;
                // The frame was made and shown before the video was opened.
                std::printf(
                    "HELD %llu\n", static_cast<unsigned long long>(app.MainFrame()->winId()));
                std::fflush(stdout);
                std::string line;
                std::getline(std::cin, line);
            }
            ::close(fd);
        }
    });
    app.InitInstance();
    QElapsedTimer clock;
    clock.start();
    while (
        app.MainFrame()->Caption().find("MAKE END") == std::string::npos && clock.elapsed() < 30000)
        QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    done = true;
    writer.join();
    EXPECT_NE(app.MainFrame()->Caption().find("MAKE END"), std::string::npos);
}

TEST(TavrenWindow, ChildMakesASlowVideo)
{
    if (!std::getenv(kChildVariable))
        GTEST_SKIP() << "runs in the child of a window manager test";
    MakeWithASlowVideoLast("");
}

TEST(TavrenWindow, ChildMakesAVideoThenASlowOne)
{
    if (!std::getenv(kChildVariable))
        GTEST_SKIP() << "runs in the child of a window manager test";
    MakeWithASlowVideoLast("RED.AVI");
}

const QRgb kLightGrey = qRgb(192, 192, 192);

// The screen's picture of the child's window while the child is held in the slow video: the
// milliseconds until `painted` holds for the window's client area, -1 when it does not in 3 s.
qint64 HeldScreenShows(const ManagedDisplay& display, const QString& childCase,
    const std::function<bool(const QImage& screen, QRect client)>& painted)
{
    HeldChild child(display, kChildVariable, childCase);
    if (!child.WaitUntilHeld(30000)) {
        ADD_FAILURE() << child.Output().toStdString();
        return -1;
    }
    const QRect client = ClientAreaOf(display, child.Window());
    EXPECT_FALSE(client.isEmpty()) << "the window is not on the screen";
    const qint64 shown = MillisecondsUntilScreenShows(
        display, [&](const QImage& screen) { return painted(screen, client); }, 3000);
    const ChildCaseOutcome outcome = child.Finish(30000);
    EXPECT_TRUE(outcome.output.contains("[  PASSED  ] 1 test")) << outcome.output.toStdString();
    return shown;
}

class TavrenWindowUnderAManager : public ::testing::TestWithParam<const char*> { };

TEST_P(TavrenWindowUnderAManager, PaintsItsFrameBeforeTheFirstVideoIsRead)
{
    if (std::getenv(kChildVariable))
        GTEST_SKIP() << "starts the child";
    ManagedDisplay display({ GetParam() });
    if (!display.Ready())
        GTEST_SKIP() << display.Problem().toStdString();
    // The frame waits in the video's opening: the screen must show the view's light grey and its
    // two boxes, painted below the menu.
    const qint64 painted = HeldScreenShows(
        display, "TavrenWindow.ChildMakesASlowVideo", [](const QImage& screen, QRect client) {
            const QRect view = client.adjusted(0, 30, 0, 0);
            return CountColour(screen, view, kLightGrey) > view.width() * view.height() / 2;
        });
    std::cout << GetParam() << ": painted " << painted << " ms after the video was held\n";
    EXPECT_GE(painted, 0) << "the frame is not painted while the video is opened";
}

TEST_P(TavrenWindowUnderAManager, EmptiesTheSampleBoxBeforeTheNextVideoIsRead)
{
    if (std::getenv(kChildVariable))
        GTEST_SKIP() << "starts the child";
    ManagedDisplay display({ GetParam() });
    if (!display.Ready())
        GTEST_SKIP() << display.Problem().toStdString();
    // The red video's mosaic was on the screen; while the next video opens the sample box is
    // empty, never the file before's frames.
    const qint64 emptied = HeldScreenShows(display, "TavrenWindow.ChildMakesAVideoThenASlowOne",
        [](const QImage& screen, QRect client) {
            const platform::Rect& box = VideoCapture::kSampleBox;
            const QRect inside(client.left() + box.left + 10, client.top() + box.top + 40,
                box.Width() - 20, box.Height() - 45);
            return CountColour(screen, inside, kLightGrey)
                > inside.width() * inside.height() * 9 / 10;
        });
    std::cout << GetParam() << ": emptied " << emptied << " ms after the next video was held\n";
    EXPECT_GE(emptied, 0) << "the sample box shows the file before while the next one opens";
}

INSTANTIATE_TEST_SUITE_P(WindowManagers, TavrenWindowUnderAManager,
    ::testing::Values("openbox", "xfwm4"),
    [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

} // namespace
