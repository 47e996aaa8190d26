#include "platform/ScreenCopy.h"

#include "support/ChildCase.h"
#include "support/ManagedDisplay.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QWidget>
#include <cstdlib>
#include <gtest/gtest.h>

using namespace platform;

namespace {

// Set in the child that runs on an X display of its own.
constexpr const char* kChildVariable = "KORVA_SCREEN_COPY_CHILD";

TEST(ScreenCopy, TheHeadlessScreenCannotBeRead)
{
    if (std::getenv(kChildVariable))
        GTEST_SKIP() << "runs headless only";
    EXPECT_FALSE(CanCopyScreen());
    EXPECT_TRUE(CopyScreenArea({ 0, 0, 10, 10 }).isNull());
}

// Runs in the child: a red window at (100, 80) is read back from the screen.
TEST(ScreenCopy, ChildReadsAWindowFromTheScreen)
{
    if (!std::getenv(kChildVariable))
        GTEST_SKIP() << "runs on the X display the next test starts";
    ASSERT_TRUE(CanCopyScreen());
    // Plain Xvfb, no window manager: the screen shows the windows where they are.
    EXPECT_TRUE(ScreenCanBeTrusted());
    QWidget window(nullptr, Qt::FramelessWindowHint);
    window.setAutoFillBackground(true);
    window.setPalette(QPalette(QColor(255, 0, 0)));
    window.setGeometry(100, 80, 60, 40);
    window.show();
    QElapsedTimer clock;
    clock.start();
    QImage copy;
    while (clock.elapsed() < 10000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        copy = CopyScreenArea({ 90, 70, 170, 130 });
        if (!copy.isNull() && copy.pixelColor(40, 30) == QColor(255, 0, 0))
            break;
    }
    ASSERT_EQ(copy.size(), QSize(80, 60));
    EXPECT_EQ(copy.pixelColor(10, 10), QColor(255, 0, 0)); // the window's corner at (100, 80)
    EXPECT_EQ(copy.pixelColor(69, 49), QColor(255, 0, 0));
    EXPECT_NE(copy.pixelColor(9, 9), QColor(255, 0, 0)); // the screen around it
    EXPECT_NE(copy.pixelColor(70, 50), QColor(255, 0, 0));
    EXPECT_TRUE(CopyScreenArea({ 5, 5, 5, 9 }).isNull());
}

TEST(ScreenCopy, AnX11ScreenIsRead)
{
    if (std::getenv(kChildVariable))
        GTEST_SKIP() << "starts the child";
    const QString xvfb = QStandardPaths::findExecutable("Xvfb");
    if (xvfb.isEmpty())
        GTEST_SKIP() << "Xvfb is not installed";
    // A display number of its own: Xvfb picks a free one and says which on its output.
    QProcess server;
    server.start(xvfb, { "-displayfd", "1", "-screen", "0", "640x480x24", "-nolisten", "tcp" });
    ASSERT_TRUE(server.waitForStarted(5000));
    QByteArray number;
    while (!number.contains('\n') && server.waitForReadyRead(10000))
        number += server.readAllStandardOutput();
    ASSERT_FALSE(number.trimmed().isEmpty()) << "Xvfb gave no display number";

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("DISPLAY", ":" + QString::fromLatin1(number.trimmed()));
    environment.insert("QT_QPA_PLATFORM", "xcb");
    environment.insert(kChildVariable, "1");
    RunChildCase(environment, "ScreenCopy.ChildReadsAWindowFromTheScreen", 30000);
    server.terminate();
    server.waitForFinished(5000);
}

// Runs in the child under a window manager.
TEST(ScreenCopy, ChildIsUnderAWindowManager)
{
    if (!std::getenv(kChildVariable))
        GTEST_SKIP() << "runs on the display the next test starts";
    EXPECT_TRUE(CanCopyScreen());
    EXPECT_FALSE(ScreenCanBeTrusted());
}

// A window manager decorates and stacks the windows as it pleases: the screen can be read but is
// not trusted to show a window's client area.
TEST(ScreenCopy, AScreenWithAWindowManagerIsNotTrusted)
{
    if (std::getenv(kChildVariable))
        GTEST_SKIP() << "starts the child";
    ManagedDisplay display({ "openbox" });
    if (!display.Ready())
        GTEST_SKIP() << display.Problem().toStdString();
    QProcessEnvironment environment = display.Environment();
    environment.insert(kChildVariable, "1");
    RunChildCase(environment, "ScreenCopy.ChildIsUnderAWindowManager", 30000);
}

} // namespace
