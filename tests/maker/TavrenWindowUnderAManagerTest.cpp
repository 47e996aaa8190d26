// TAVREN's window under a window manager: started for a video that is slow to open, it shows its
// frame painted while the video is read, as the screen's framebuffer shows it.
#include "maker/CTavrenApp.h"
#include "maker/CTavrenFrame.h"
#include "maker/CTavrenView.h"
#include "platform/DosFs.h"
#include "platform/SharedBlock.h"
#include "support/HeldWindow.h"
#include "support/ManagedDisplay.h"
#include "support/TempKorvaHome.h"

#include <QApplication>
#include <QElapsedTimer>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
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

// Run in the child on the managed display: TAVREN started for one video, a FIFO, which holds
// every reader until a writer comes. The writer comes to the first reader once the parent has
// looked and ends each read at once: the video is then unreadable and gets no sample.
TEST(TavrenWindow, ChildMakesASlowVideo)
{
    if (!std::getenv(kChildVariable))
        GTEST_SKIP() << "runs in the child of a window manager test";
    TempKorvaHome home;
    home.AddDrive('D');
    home.AddFolder("D:/V");
    const std::string video = home.Native("D:/V/SLOW.AVI");
    ASSERT_EQ(::mkfifo(video.c_str(), 0600), 0);
    // TAVREN runs in the target folder, as KORVA starts it.
    ASSERT_EQ(platform::SetCurrentDrive(4), 0);
    ASSERT_EQ(platform::SetCurrentFolder("D:\\V"), 0);

    CTavrenApp app(HandOver("D:\\V SLOW.AVI"));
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

class TavrenWindowUnderAManager : public ::testing::TestWithParam<const char*> { };

TEST_P(TavrenWindowUnderAManager, PaintsItsFrameBeforeTheFirstVideoIsRead)
{
    if (std::getenv(kChildVariable))
        GTEST_SKIP() << "starts the child";
    ManagedDisplay display({ GetParam() });
    if (!display.Ready())
        GTEST_SKIP() << display.Problem().toStdString();
    HeldChild child(display, kChildVariable, "TavrenWindow.ChildMakesASlowVideo");
    ASSERT_TRUE(child.WaitUntilHeld(30000)) << child.Output().toStdString();
    const QRect client = ClientAreaOf(display, child.Window());
    ASSERT_FALSE(client.isEmpty()) << "the window is not on the screen";

    // The frame waits in the video's opening: the screen must show the view's light grey and its
    // two boxes, painted below the menu.
    const QRgb grey = qRgb(192, 192, 192);
    const QRect view(client.left(), client.top() + 30, client.width(), client.height() - 30);
    const qint64 painted = MillisecondsUntilScreenShows(
        display,
        [&](const QImage& screen) {
            return CountColour(screen, view, grey) > view.width() * view.height() / 2;
        },
        3000);
    std::cout << GetParam() << ": painted " << painted << " ms after the video was held\n";
    EXPECT_GE(painted, 0) << "the frame is not painted while the video is opened";

    const ChildCaseOutcome outcome = child.Finish(30000);
    EXPECT_TRUE(outcome.output.contains("[  PASSED  ] 1 test")) << outcome.output.toStdString();
}

INSTANTIATE_TEST_SUITE_P(WindowManagers, TavrenWindowUnderAManager,
    ::testing::Values("openbox", "xfwm4"),
    [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

} // namespace
