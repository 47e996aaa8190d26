// Writes pictures of one pane in text mode and in picture mode to <build>/screens/ for a person
// to look at, and checks the few things a picture of a laid-out pane must show.
#include "panes/ChangeFolder.h"
#include "panes/DelButton.h"
#include "panes/FilePane.h"
#include "panes/InfoLabel.h"
#include "support/PaneFixture.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <gtest/gtest.h>

namespace {

QString ScreensFolder()
{
    // The test programs live in <build>/tests.
    QDir build(QCoreApplication::applicationDirPath());
    build.cdUp();
    build.mkpath("screens");
    return build.filePath("screens");
}

TEST(PaneScreens, TextAndPictureModes)
{
    PaneFixture f;
    f.home.AddFolder("C:/PHOTOS/2003");
    f.home.AddFolder("C:/PHOTOS/Trip to the sea");
    f.home.AddFile(
        "C:/PHOTOS/BEACH.BMP", FixtureFile().Size(230454).Modified({ 2003, 5, 6, 7, 8, 10 }));
    f.home.AddFile("C:/PHOTOS/Sunset over the bay.jpg", FixtureFile().Size(81234));
    f.home.AddFile("C:/PHOTOS/HOLIDAY.AVI", FixtureFile().Size(12345678));
    f.home.AddFile("C:/PHOTOS/NOTES.TXT", FixtureFile().Size(512));
    f.home.AddFile("C:/PHOTOS/PICS.ZIP", FixtureFile().Size(777777));
    FilePane& pane = f.MakePane(1, 700, 500);
    ChangeFolder(pane, "C:\\PHOTOS");

    const struct {
        int mode;
        const char* file;
    } shots[] = { { 5, "pane-text.png" }, { 0, "pane-picture.png" } };
    for (const auto& shot : shots) {
        pane.SetDisplayMode(shot.mode);
        QApplication::processEvents();
        const QImage image = pane.grab().toImage();
        ASSERT_EQ(image.width(), 700);
        EXPECT_TRUE(image.save(QDir(ScreensFolder()).filePath(shot.file))) << shot.file;

        // The pane's own frame and background, and something drawn inside every control.
        const QRgb background = qRgb(192, 192, 192);
        EXPECT_EQ(image.pixel(2, 250), background);
        const std::vector<const QWidget*> controls = { &pane.FileList(), &pane.CommandList(),
            &pane.NavigationList(), &pane.DriveList(), pane.Label(), &pane.DeleteButton() };
        for (const QWidget* control : controls) {
            const QRect r = control->geometry();
            bool drawn = false;
            for (int y = r.top(); y <= r.bottom() && !drawn; y += 2)
                for (int x = r.left(); x <= r.right() && !drawn; x += 2)
                    drawn = image.pixel(x, y) != background;
            EXPECT_TRUE(drawn) << control->metaObject()->className() << " in mode " << shot.mode;
        }
    }
}

} // namespace
