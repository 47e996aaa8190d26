// The main window's size, place and screen mode, kept in the settings file at every close and
// taken back at the next start, fitted to the screen the window lands on: the fitting itself,
// the headless round trip, and a real window manager (Xvfb and openbox) that frames the window
// and moves and sizes it as a user would.
#include "app/WindowPlacement.h"

#include "app/CKorvaApp.h"
#include "app/CMainFrame.h"
#include "app/MainMenu.h"
#include "platform/Profile.h"
#include "platform/Text.h"
#include "support/ChildCase.h"
#include "support/FileContents.h"
#include "support/FileSizeLimit.h"
#include "support/ManagedDisplay.h"
#include "support/OtherUser.h"
#include "support/TempKorvaHome.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>
#include <QWindow>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <set>

namespace {

constexpr const char* kChildVariable = "KORVA_PLACEMENT_CHILD";

std::string Text(const QRect& r)
{
    return std::to_string(r.x()) + "," + std::to_string(r.y()) + " " + std::to_string(r.width())
        + "x" + std::to_string(r.height());
}

TEST(FitToScreens, TheWindowComesBackWholeOnTheScreenItLandsOn)
{
    const QRect left(0, 0, 1600, 1170); // a panel of 30 at the bottom
    const QRect right(1600, 0, 1280, 1024);
    const QMargins frame(4, 24, 4, 4);
    struct Case {
        const char* what;
        QRect client;
        std::vector<QRect> screens;
        QRect fitted;
    } cases[] = {
        { "inside its screen", { 100, 80, 860, 640 }, { left, right }, { 100, 80, 860, 640 } },
        { "on the second screen", { 1700, 100, 800, 600 }, { left, right },
            { 1700, 100, 800, 600 } },
        { "mostly on the second", { 1500, 100, 800, 600 }, { left, right },
            { 1604, 100, 800, 600 } },
        { "beyond the bottom right", { 2500, 900, 800, 600 }, { left, right },
            { 2076, 420, 800, 600 } },
        { "off every screen", { 9000, -5000, 800, 600 }, { left, right }, { 2076, 24, 800, 600 } },
        { "above the left one", { -3000, 100, 800, 600 }, { left, right }, { 4, 100, 800, 600 } },
        { "larger than its screen", { 50, 50, 1720, 1280 }, { left }, { 4, 24, 1592, 1142 } },
        { "a screen that is gone", { 1800, 200, 860, 640 }, { left }, { 736, 200, 860, 640 } },
        { "no screens at all", { 1800, 200, 860, 640 }, {}, { 1800, 200, 860, 640 } },
    };
    for (const Case& c : cases)
        EXPECT_EQ(Text(FitToScreens(c.client, frame, c.screens)), Text(c.fitted)) << c.what;
}

// A started program on a temporary home whose settings file the cases read and change.
class Placement : public testing::Test {
protected:
    void SetUp() override
    {
        const std::string program = home.AddFolder("C:/KORVA");
        setenv("KORVA_PROGRAM_DIR", program.c_str(), 1);
        home.AddFolder("C:/WORK");
        ASSERT_EQ(platform::SetCurrentFolder("C:\\WORK"), 0);
        settings = home.Native("C:/WINDOWS/KORVA.INI");
        platform::ForgetProfileCache();
    }
    void TearDown() override
    {
        app.reset();
        platform::ForgetProfileCache();
    }

    // Starts the program and waits until `ready` holds (at most 20 s).
    void Start(const std::function<bool()>& ready = [] { return true; })
    {
        app.reset();
        platform::ForgetProfileCache();
        app = std::make_unique<CKorvaApp>();
        app->InitInstance();
        frame = dynamic_cast<CMainFrame*>(app->MainWindow());
        ASSERT_NE(frame, nullptr);
        ASSERT_TRUE(WaitFor(ready));
    }
    static bool WaitFor(const std::function<bool()>& condition)
    {
        QElapsedTimer clock;
        clock.start();
        while (!condition()) {
            if (clock.elapsed() > 20000)
                return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        }
        QCoreApplication::processEvents();
        return true;
    }
    int Setting(const char* key) const
    {
        return platform::ReadProfileNumber(settings, kWindowSection, key, -9999);
    }
    void Set(const char* key, int value) const
    {
        ASSERT_TRUE(platform::WriteProfileNumber(settings, kWindowSection, key, value));
    }
    void Close()
    {
        ASSERT_TRUE(frame->close());
        QCoreApplication::processEvents();
    }

    TempKorvaHome home;
    std::string settings;
    std::unique_ptr<CKorvaApp> app;
    CMainFrame* frame = nullptr;
};

TEST_F(Placement, CloseKeepsSizePlaceAndScreenModeForTheNextStart)
{
    Start();
    EXPECT_EQ(Setting("Width"), -9999) << "nothing is kept before the first close";
    frame->setGeometry(40, 30, 620, 410);
    frame->SetScreenMode(kScreenBoth);
    Close();
    EXPECT_EQ(Setting("Left"), 40);
    EXPECT_EQ(Setting("Top"), 30);
    EXPECT_EQ(Setting("Width"), 620);
    EXPECT_EQ(Setting("Height"), 410);
    EXPECT_EQ(Setting("Maximized"), 0);
    EXPECT_EQ(Setting("ScreenMode"), kScreenBoth);

    Start();
    EXPECT_EQ(Text(frame->geometry()), "40,30 620x410");
    EXPECT_EQ(frame->ScreenMode(), kScreenBoth);
    EXPECT_EQ(frame->RowHeight(0), frame->Splitter().height() / 2);
    EXPECT_EQ(frame->RowHeight(1), frame->Splitter().height() / 2);
}

TEST_F(Placement, ASecondScreenOnlyModeAndAWindowLargerThanTheScreenComeBackFitted)
{
    Start();
    Close();
    Set("Width", 3000);
    Set("Height", 2000);
    Set("ScreenMode", kScreenSecond);
    Start();
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_TRUE(area.contains(frame->frameGeometry())) << Text(frame->frameGeometry());
    EXPECT_EQ(frame->ScreenMode(), kScreenSecond);
    EXPECT_EQ(frame->RowHeight(0), 0);
    EXPECT_EQ(frame->RowHeight(1), frame->Splitter().height());
    // A mode the program does not have, or no size, is no placement.
    Close();
    Set("ScreenMode", 7);
    Start();
    EXPECT_EQ(frame->ScreenMode(), 0);
    Close();
    Set("Width", 0);
    Set("ScreenMode", kScreenSecond);
    Start();
    EXPECT_EQ(frame->ScreenMode(), 0);
}

// A place that cannot be kept (the user's settings file made read-only, its folder read-only, a
// full disk) is told, with the message of every other setting that cannot be written, naming the
// file; the file stays as it was, with nothing left beside it, and the window closes. A close
// that moved nothing writes nothing and says nothing. Run as an ordinary user, whom permissions
// stop.
TEST_F(Placement, APlaceThatCannotBeKeptIsToldAndTheFileStaysWhole)
{
    enum class Fault { ReadOnlyFile, ReadOnlyFolder, FullDisk };
    const std::string folder = home.Native("C:/WINDOWS");
    const std::string unsaved = platform::Cp932FromUtf8("設定ファイルに書き込めません。\n")
        + "C:\\WINDOWS\\KORVA.INI (" + settings + ")";
    auto entries = [&] {
        std::set<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            names.insert(entry.path().filename().string());
        return names;
    };
    for (Fault fault : { Fault::ReadOnlyFile, Fault::ReadOnlyFolder, Fault::FullDisk }) {
        const char* what = fault == Fault::ReadOnlyFile ? "read-only file"
            : fault == Fault::ReadOnlyFolder            ? "read-only folder"
                                                        : "full disk";
        Start();
        Close();
        Start();
        frame->setGeometry(60 + static_cast<int>(fault), 50, 600, 400);
        // The folder and the file are the user's own.
        const std::set<std::string> names = entries();
        if (::geteuid() == 0) {
            ::chown(folder.c_str(), kOtherUser, kOtherUser);
            for (const std::string& name : names)
                ::chown((folder + "/" + name).c_str(), kOtherUser, kOtherUser);
        }
        const std::string before = ReadContents(settings);
        ASSERT_FALSE(before.empty());
        if (fault == Fault::ReadOnlyFile)
            ::chmod(settings.c_str(), 0444);
        if (fault == Fault::ReadOnlyFolder)
            ::chmod(folder.c_str(), 0555);
        platform::ScopedModalAnswerer answers;
        {
            AsOtherUser other(home);
            if (!other.Usable())
                GTEST_SKIP() << "the folders above the temporary folder let no other user through";
            std::optional<ScopedFileSizeLimit> full;
            if (fault == Fault::FullDisk)
                full.emplace(64);
            Close();
        }
        ::chmod(folder.c_str(), 0755);
        ::chmod(settings.c_str(), 0644);
        EXPECT_EQ(answers.Texts(), std::vector<std::string> { unsaved }) << what;
        EXPECT_FALSE(frame->isVisible()) << what;
        EXPECT_EQ(ReadContents(settings), before) << what;
        EXPECT_EQ(entries(), names) << what << ": something was left beside the file";
    }

    Start();
    ::chmod(settings.c_str(), 0444);
    platform::ScopedModalAnswerer answers;
    {
        AsOtherUser other(home);
        Close();
    }
    ::chmod(settings.c_str(), 0644);
    EXPECT_TRUE(answers.Texts().empty()) << "a place kept already needs no write";
}

// Under the window manager: the window is framed, the user moves and sizes it and chooses
// 第２画面; after a close and a new start it is where the user left it, in the same mode, and
// maximised when it was. A place off the screen and a size larger than the screen come back on
// it, whole.
TEST_F(Placement, ChildKeepsThePlaceThroughTheWindowManager)
{
    if (!std::getenv(kChildVariable))
        GTEST_SKIP() << "runs on the display the next test starts";
    auto framed = [this] {
        return frame->isVisible() && frame->windowHandle() && frame->windowHandle()->isExposed()
            && frame->frameGeometry() != frame->geometry();
    };
    Start(framed);
    const QRect area = frame->screen()->availableGeometry();
    EXPECT_TRUE(area.contains(frame->frameGeometry())) << Text(frame->frameGeometry());

    // As a user drags the frame and its edge: the window manager moves and sizes the window.
    const QString window = QString::number(frame->winId());
    ASSERT_EQ(QProcess::execute("xdotool", { "windowsize", window, "700", "500" }), 0);
    ASSERT_EQ(QProcess::execute("xdotool", { "windowmove", window, "150", "120" }), 0);
    ASSERT_TRUE(WaitFor([&] { return frame->size() == QSize(700, 500); }));
    ASSERT_TRUE(WaitFor([&] { return frame->frameGeometry().topLeft() != QPoint(0, 0); }));
    QCoreApplication::processEvents(QEventLoop::AllEvents, 300);
    frame->OnCommand(kCmdScreen2);
    const QRect left = frame->geometry();
    const QRect leftFrame = frame->frameGeometry();
    Close();
    EXPECT_EQ(Setting("Width"), 700);
    EXPECT_EQ(Setting("Height"), 500);
    EXPECT_EQ(Setting("Left"), left.left());
    EXPECT_EQ(Setting("Top"), left.top());
    EXPECT_GT(Setting("FrameTop"), 0) << "openbox's title bar";
    EXPECT_EQ(Setting("ScreenMode"), kScreenSecond);

    Start([&] { return framed() && frame->geometry() == left; });
    EXPECT_EQ(Text(frame->geometry()), Text(left));
    EXPECT_EQ(Text(frame->frameGeometry()), Text(leftFrame));
    EXPECT_EQ(frame->ScreenMode(), kScreenSecond);
    EXPECT_EQ(frame->RowHeight(0), 0);

    // Maximised, it keeps the place it goes back to.
    frame->showMaximized();
    ASSERT_TRUE(WaitFor([&] { return frame->isMaximized() && frame->width() > 700; }));
    Close();
    EXPECT_EQ(Setting("Maximized"), 1);
    EXPECT_EQ(Setting("Width"), 700);
    Start([&] { return framed() && frame->isMaximized() && frame->width() > 700; });
    frame->showNormal();
    EXPECT_TRUE(WaitFor([&] { return frame->size() == QSize(700, 500); }))
        << Text(frame->geometry());

    // A place beyond the screen (a screen that is gone) and a size larger than this screen.
    const struct {
        int left, top, width, height;
    } kept[] = { { 3000, 2500, 700, 500 }, { -2000, 40, 700, 500 }, { 0, 0, 2400, 1800 } };
    for (const auto& k : kept) {
        Close();
        Set("Left", k.left);
        Set("Top", k.top);
        Set("Width", k.width);
        Set("Height", k.height);
        Start(framed);
        QCoreApplication::processEvents(QEventLoop::AllEvents, 300);
        EXPECT_TRUE(area.contains(frame->frameGeometry()))
            << k.left << "," << k.top << ": " << Text(frame->frameGeometry()) << " on "
            << Text(area);
        if (k.width + 10 < area.width() && k.height + 40 < area.height()) {
            EXPECT_EQ(frame->size(), QSize(k.width, k.height)) << k.left << "," << k.top;
        }
    }
}

TEST(PlacementUnderAWindowManager, SizePlaceAndModeComeBackOnTheScreen)
{
    if (std::getenv(kChildVariable))
        GTEST_SKIP() << "starts the child";
    if (QStandardPaths::findExecutable("xdotool").isEmpty())
        GTEST_SKIP() << "xdotool is not installed";
    ManagedDisplay display({ "openbox" });
    if (!display.Ready())
        GTEST_SKIP() << display.Problem().toStdString();
    QProcessEnvironment environment = display.Environment();
    environment.insert(kChildVariable, "1");
    RunChildCase(environment, "Placement.ChildKeepsThePlaceThroughTheWindowManager", 120000);
}

} // namespace
