// TAVREN's main window as the user sees it.
#include "maker/CTavrenFrame.h"

#include "maker/CTavrenApp.h"
#include "maker/CTavrenView.h"
#include "platform/Text.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QToolBar>
#include <gtest/gtest.h>

namespace {

std::string Utf8(const QString& text)
{
    return text.toStdString();
}

TEST(CTavrenFrame, ATopMostWindowAtTheOriginWithOneMenuAndTheView)
{
    CTavrenApp app("");
    app.InitInstance();
    CTavrenFrame& frame = *app.MainFrame();
    EXPECT_TRUE(frame.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(frame.pos(), QPoint(0, 0));
    EXPECT_EQ(frame.size(), QSize(240, 240));
    EXPECT_TRUE(frame.findChildren<QToolBar*>().isEmpty());
    EXPECT_TRUE(frame.findChildren<QStatusBar*>().isEmpty());

    const QList<QAction*> popups = frame.MenuBar()->actions();
    ASSERT_EQ(popups.size(), 1);
    EXPECT_EQ(Utf8(popups[0]->text()), "ﾌｧｲﾙ(&F)");
    std::vector<std::string> items;
    for (QAction* item : popups[0]->menu()->actions())
        items.push_back(item->isSeparator() ? "-" : Utf8(item->text()));
    EXPECT_EQ(items,
        (std::vector<std::string> { "新規作成(&N)\tCtrl+N", "開く(&O)...\tCtrl+O",
            "上書き保存(&S)\tCtrl+S", "名前を付けて保存(&A)...", "-", "最近使ったﾌｧｲﾙ", "-",
            "終了(&X)" }));

    // The view below the menu, its playback box (identifier 300) and its bevelled boxes.
    CTavrenView& view = *app.View();
    EXPECT_EQ(view.parentWidget(), &frame);
    EXPECT_TRUE(view.AcceptsDroppedFiles());
    EXPECT_EQ(view.PlaybackBox()->objectName(), "300");
    EXPECT_EQ(view.PlaybackBox()->geometry(), QRect(40, 10, 75, 45));
    const QImage& surface = view.Surface();
    const QColor grey(192, 192, 192);
    EXPECT_EQ(surface.pixelColor(5, 5), grey);
    EXPECT_EQ(surface.pixelColor(100, 100), grey); // inside the sample box
    // Sunken rings of width 2 around the sample box (40, 70)-(190, 160): black on the top and
    // left, white on the bottom and right, the rectangle grown by 3.
    EXPECT_EQ(surface.pixelColor(37, 100), QColor(Qt::black));
    EXPECT_EQ(surface.pixelColor(38, 100), QColor(Qt::black));
    EXPECT_EQ(surface.pixelColor(39, 100), grey);
    EXPECT_EQ(surface.pixelColor(100, 67), QColor(Qt::black));
    EXPECT_EQ(surface.pixelColor(193, 100), QColor(Qt::white));
    EXPECT_EQ(surface.pixelColor(192, 100), QColor(Qt::white));
    EXPECT_EQ(surface.pixelColor(100, 163), QColor(Qt::white));
    EXPECT_EQ(surface.pixelColor(37, 30), QColor(Qt::black)); // beside the playback box
    EXPECT_EQ(surface.pixelColor(118, 30), QColor(Qt::white));

    // The view shows what it composed.
    const QImage shown = view.grab().toImage();
    EXPECT_EQ(shown.pixelColor(37, 100), QColor(Qt::black));
    EXPECT_EQ(shown.pixelColor(193, 100), QColor(Qt::white));

    // 終了 ends the program: the frame closes.
    ASSERT_TRUE(frame.isVisible());
    popups[0]->menu()->actions().last()->trigger();
    EXPECT_FALSE(frame.isVisible());
}

TEST(CTavrenFrame, TheCaptionIsCp932)
{
    CTavrenFrame frame;
    const std::string caption = platform::Cp932FromUtf8("ｻﾝﾌﾟﾙ MAKE END");
    frame.SetCaption(caption);
    EXPECT_EQ(frame.Caption(), caption);
    EXPECT_EQ(Utf8(frame.windowTitle()), "ｻﾝﾌﾟﾙ MAKE END");
}

} // namespace
