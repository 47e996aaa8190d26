// The copy window under a window manager: shown for a batch, it is on the screen painted while
// the first chunk of a large file copies, as the screen's framebuffer shows it. A slow disk takes
// a while for a chunk, during which no message is let through.
#include "fileops/ConfirmCopyLoopControl.h"
#include "fileops/CopyProgress.h"
#include "fileops/DropBatch.h"
#include "support/HeldWindow.h"
#include "support/ManagedDisplay.h"
#include "support/TempKorvaHome.h"
#include "support/TestEnvironment.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <iostream>
#include <string>

namespace {

constexpr const char* kChildVariable = "KORVA_TEST_COPY_WINDOW_CHILD";
const platform::ColorRef kBackground = platform::Rgb(0, 128, 128);

// The program's control, held once the first chunk of the batch is copied: it says which window
// it shows progress in and waits for a line on standard input.
class HeldControl : public ConfirmCopyLoopControl {
public:
    HeldControl(KorvaEnvironment& environment, CopyProgress& progress)
        : ConfirmCopyLoopControl(environment, nullptr, &progress)
        , progress_(progress)
    {
    }
    void UpdateProgress(int percent) override
    {
        ConfirmCopyLoopControl::UpdateProgress(percent);
        if (percent == 0 || held_)
            return;
        held_ = true;
        std::printf("HELD %llu\n", static_cast<unsigned long long>(progress_.winId()));
        std::fflush(stdout);
        std::string line;
        std::getline(std::cin, line);
    }

private:
    CopyProgress& progress_;
    bool held_ = false;
};

// Run in the child on the managed display: a batch of one file of 64 MB, four chunks.
TEST(CopyWindow, ChildCopiesALargeFile)
{
    if (!std::getenv(kChildVariable))
        GTEST_SKIP() << "runs in the child of a window manager test";
    TempKorvaHome home;
    home.AddDrive('D');
    home.AddFolder("D:/DEST");
    {
        std::ofstream big(home.Native("D:/BIG.DAT"), std::ios::binary);
        const std::string megabyte(1 << 20, 'k');
        for (int i = 0; i < 64; ++i)
            big << megabyte;
    }
    TestEnvironment environment;
    environment.SetDragSource(DragSourceKind::FileList);
    environment.SetColour(ColourRole::Background, kBackground);
    CopyProgress progress(environment, nullptr);
    HeldControl control(environment, progress);
    CopyBatch batch;
    batch.sources = { "D:\\BIG.DAT" };
    batch.destination = "D:\\DEST";
    batch.question = CopyQuestion::None;
    batch.afterCopy = SourcesAfterCopy::Keep;
    EXPECT_EQ(CopyDroppedEntries(environment, nullptr, control, batch), BatchResult::Done);
}

class CopyWindowUnderAManager : public ::testing::TestWithParam<const char*> { };

TEST_P(CopyWindowUnderAManager, IsPaintedWhileTheFirstChunkCopies)
{
    if (std::getenv(kChildVariable))
        GTEST_SKIP() << "starts the child";
    ManagedDisplay display({ GetParam() });
    if (!display.Ready())
        GTEST_SKIP() << display.Problem().toStdString();
    HeldChild child(display, kChildVariable, "CopyWindow.ChildCopiesALargeFile");
    ASSERT_TRUE(child.WaitUntilHeld(30000)) << child.Output().toStdString();
    const QRect client = ClientAreaOf(display, child.Window());
    ASSERT_FALSE(client.isEmpty()) << "the window is not on the screen";

    // The window's background, and the bar's grey right of its blue.
    const QRgb background = qRgb(platform::RedValue(kBackground), platform::GreenValue(kBackground),
        platform::BlueValue(kBackground));
    const QRect bar(client.left() + 240, client.top() + 85, 180, 6);
    const qint64 painted = MillisecondsUntilScreenShows(
        display,
        [&](const QImage& screen) {
            return CountColour(screen, client, background) > client.width() * client.height() / 2
                && CountColour(screen, bar, qRgb(192, 192, 192)) > bar.width() * bar.height() / 2;
        },
        3000);
    std::cout << GetParam() << ": painted " << painted << " ms after the first chunk was held\n";
    EXPECT_GE(painted, 0) << "the copy window is not painted while the file copies";

    const ChildCaseOutcome outcome = child.Finish(30000);
    EXPECT_TRUE(outcome.output.contains("[  PASSED  ] 1 test")) << outcome.output.toStdString();
}

INSTANTIATE_TEST_SUITE_P(WindowManagers, CopyWindowUnderAManager,
    ::testing::Values("openbox", "xfwm4"),
    [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

} // namespace
