// A modal window that ends under a window manager: the windows it covered are on the screen
// painted at once, while the work that follows its answer keeps the event loop from running, as
// the screen's framebuffer shows it. Without a compositing manager the server keeps the modal
// window's pixels there until the window under it paints.
#include "platform/Dialog.h"
#include "platform/MessageBox.h"
#include "platform/Window.h"
#include "support/HeldWindow.h"
#include "support/ManagedDisplay.h"
#include "support/UnexpectedModals.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QThread>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>
#include <iostream>
#include <map>
#include <string>

namespace {

constexpr const char* kChildVariable = "KORVA_TEST_MODAL_END_CHILD";
constexpr const char* kModalVariable = "KORVA_TEST_MODAL_END_KIND";
const platform::ColorRef kTeal = platform::Rgb(0, 128, 128);

// A main window that is teal all over.
class TealWindow : public platform::Window {
protected:
    void OnPaint(platform::Dc& dc, const platform::Rect&) override
    {
        dc.FillRect(ClientRect(), platform::Brush(kTeal));
    }
};

// The modal windows of the system, each shown over the main window.
const std::map<std::string, std::function<void(platform::Window& main)>>& Modals()
{
    static const std::map<std::string, std::function<void(platform::Window&)>> modals {
        { "Dialog",
            [](platform::Window& main) {
                platform::Dialog dialog(&main, "Dialog", 200, 120);
                dialog.DoModal();
            } },
        { "MessageBox",
            [](platform::Window&) {
                platform::MessageBox("A message box over the main window.\nIts second line.");
            } },
    };
    return modals;
}

// Run in the child on the managed display: the main window, the modal window over it, which the
// user closes with Escape, and then the work of its answer, held until the parent has looked.
TEST(ModalEnd, ChildAnswersAndWorks)
{
    if (!std::getenv(kChildVariable))
        GTEST_SKIP() << "runs in the child of a window manager test";
    const ModalLoopsRunForReal real;
    TealWindow main;
    main.setGeometry(100, 100, 600, 400);
    main.ShowAndPaint();
    // The modal window is named to the parent once its loop runs; the user closes it.
    QTimer::singleShot(0, [] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            std::printf("MODAL %llu\n", static_cast<unsigned long long>(modal->winId()));
            std::fflush(stdout);
        }
    });
    Modals().at(std::getenv(kModalVariable))(main);
    std::printf("HELD %llu\n", static_cast<unsigned long long>(main.winId()));
    std::fflush(stdout);
    std::string line;
    std::getline(std::cin, line);
}

class ModalEndUnderAManager
    : public ::testing::TestWithParam<std::tuple<const char*, const char*>> { };

TEST_P(ModalEndUnderAManager, TheWindowsItCoveredArePaintedBeforeTheWork)
{
    if (std::getenv(kChildVariable))
        GTEST_SKIP() << "starts the child";
    const auto [manager, modal] = GetParam();
    ManagedDisplay display({ manager });
    if (!display.Ready())
        GTEST_SKIP() << display.Problem().toStdString();
    ::setenv(kModalVariable, modal, 1);
    HeldChild child(display, kChildVariable, "ModalEnd.ChildAnswersAndWorks");
    ::unsetenv(kModalVariable);
    ASSERT_TRUE(child.WaitUntilSaid("MODAL", 30000)) << child.Output().toStdString();
    // The user sees the modal window and presses Escape in it.
    QElapsedTimer shown;
    shown.start();
    while (ClientAreaOf(display, child.Window()).isEmpty() && shown.elapsed() < 10000)
        QThread::msleep(20);
    QThread::msleep(300);
    QProcess key;
    key.setProcessEnvironment(display.Environment());
    key.start(
        "xdotool", { "windowfocus", "--sync", QString::number(child.Window()), "key", "Escape" });
    ASSERT_TRUE(key.waitForFinished(10000));
    ASSERT_TRUE(child.WaitUntilHeld(30000)) << child.Output().toStdString();
    const QRect client = ClientAreaOf(display, child.Window());
    ASSERT_FALSE(client.isEmpty()) << "the main window is not on the screen";

    const QRgb teal = qRgb(0, 128, 128);
    const qint64 painted = MillisecondsUntilScreenShows(
        display,
        [&](const QImage& screen) {
            // All but the pointer, which the framebuffer holds too.
            return CountColour(screen, client, teal) > client.width() * client.height() * 99 / 100;
        },
        3000);
    std::cout << manager << ", " << modal << ": painted " << painted
              << " ms after the answer's work began\n";
    EXPECT_GE(painted, 0) << "the modal window's pixels stay on the main window";
    const ChildCaseOutcome outcome = child.Finish(30000);
    EXPECT_TRUE(outcome.output.contains("[  PASSED  ] 1 test")) << outcome.output.toStdString();
}

INSTANTIATE_TEST_SUITE_P(WindowManagers, ModalEndUnderAManager,
    ::testing::Combine(
        ::testing::Values("openbox", "xfwm4"), ::testing::Values("Dialog", "MessageBox")),
    [](const auto& info) {
        return std::string(std::get<0>(info.param)) + "_" + std::get<1>(info.param);
    });

} // namespace
