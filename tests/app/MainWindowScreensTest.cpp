// Pictures of the main window for people to look at: both screens, the first screen alone, and a
// pane in a picture display mode, written to <build>/screens/. Under a real X server
// (xvfb-run -a with QT_QPA_PLATFORM=xcb) the window is copied from the screen instead, to show
// that a real window works; those pictures carry the platform's name.
#include "app/CMainFrame.h"

#include "app/CKorvaApp.h"
#include "panes/ChangeFolder.h"
#include "platform/DosFs.h"
#include "platform/Profile.h"
#include "support/BmpFixture.h"
#include "support/TempKorvaHome.h"

#include <QApplication>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QThread>
#include <cstdlib>
#include <gtest/gtest.h>

namespace {

// <build>/screens: the program folder of the tests is <build>/bin.
QString ScreensFolder()
{
    const char* program = std::getenv("KORVA_PROGRAM_DIR");
    QDir dir(program ? QString::fromLocal8Bit(program) + "/.." : QString("."));
    dir.mkpath("screens");
    return dir.absoluteFilePath("screens");
}

class MainWindowScreens : public testing::Test {
protected:
    void SetUp() override
    {
        screens = ScreensFolder();
        const std::string program = home.AddFolder("C:/KORVA");
        setenv("KORVA_PROGRAM_DIR", program.c_str(), 1);
        home.AddFolder("C:/PHOTOS/2003");
        home.AddFolder("C:/PHOTOS/TRAVEL/KYOTO");
        home.AddFolder("C:/PHOTOS/TRAVEL/NARA");
        home.AddFolder("C:/PHOTOS/FAMILY");
        home.AddFolder("C:/DOCS");
        home.AddFolder("C:/GAMES");
        const char* names[] = { "Shrine gate.bmp", "TEMPLE.BMP", "deer.bmp", "garden.bmp",
            "LANTERN.BMP", "Moss.bmp" };
        int n = 0;
        for (const char* name : names) {
            BmpRecipe recipe;
            recipe.width = 40;
            recipe.height = 30;
            recipe.pixels = Uniform24(40, 30, 40 * n, 120, 200 - 30 * n);
            WriteBytes(home.AddFile(std::string("C:/PHOTOS/TRAVEL/") + name), recipe.Bytes());
            ++n;
        }
        home.AddFile("C:/PHOTOS/TRAVEL/ITINERARY.TXT", FixtureFile().Content("day 1\r\n"));
        home.AddFile("C:/PHOTOS/TRAVEL/clip.avi", FixtureFile().Size(1'500'000));
        home.AddFile("C:/PHOTOS/TRAVEL/ALBUM.LZH", FixtureFile().Size(88'000));
        home.AddFile("C:/PHOTOS/TRAVEL/VIEWER.EXE", FixtureFile().Size(45'000));
        ASSERT_EQ(platform::SetCurrentFolder("C:\\PHOTOS\\TRAVEL"), 0);
        ASSERT_EQ(platform::SetCurrentDrive(3), 0);
        platform::ForgetProfileCache();
        app = std::make_unique<CKorvaApp>();
        app->InitInstance();
        frame = dynamic_cast<CMainFrame*>(app->MainWindow());
        ASSERT_NE(frame, nullptr);
        frame->move(0, 0);
        Settle();
    }

    void TearDown() override
    {
        app.reset();
        platform::ForgetProfileCache();
    }

    static void Settle()
    {
        for (int i = 0; i < 5; ++i) {
            QCoreApplication::processEvents();
            QThread::msleep(20);
        }
    }

    // The window as drawn; on a real screen, copied from the screen.
    QImage Picture()
    {
        Settle();
        if (QGuiApplication::platformName() == "offscreen")
            return frame->grab().toImage();
        frame->raise();
        frame->activateWindow();
        Settle();
        return frame->screen()->grabWindow(frame->winId()).toImage();
    }

    void Save(const QString& name)
    {
        const QString platform = QGuiApplication::platformName();
        const QString file = screens + "/" + name
            + (platform == "offscreen" ? QString() : "-" + platform) + ".png";
        const QImage image = Picture();
        ASSERT_FALSE(image.isNull());
        EXPECT_TRUE(image.save(file)) << file.toStdString();
    }

    QString screens;
    TempKorvaHome home;
    std::unique_ptr<CKorvaApp> app;
    CMainFrame* frame = nullptr;
};

TEST_F(MainWindowScreens, BothScreensFirstScreenAndPictureMode)
{
    ChangeFolder(frame->Pane(2), "C:\\PHOTOS");
    frame->SetScreenMode(kScreenBoth);
    Save("main-both-screens");

    frame->SetScreenMode(kScreenFirst);
    Save("main-first-screen");

    frame->Pane(1).SetDisplayMode(0);
    Save("main-picture-mode");
}

} // namespace
