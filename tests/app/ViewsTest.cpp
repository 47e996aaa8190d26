// The two view classes of the splitter: each fills itself with its child window, the tree view
// always, the file-pane view only once the main frame has begun its first sizing.
#include "app/CDirView.h"
#include "app/CKorvaView.h"

#include "app/CKorvaApp.h"
#include "support/PaneFixture.h"

#include <QApplication>
#include <gtest/gtest.h>

namespace {

TEST(Views, PaneFollowsItsViewOnlyAfterTheFrameBeganSizing)
{
    PaneFixture f;
    CKorvaApp app;
    app.InitInstance();
    app.SetResizeState(ResizeState::BeforeFirstSizing);
    QWidget host;
    host.resize(900, 700);
    auto* paneView = new CKorvaView(app, f.recorder, &host);
    auto* treeView = new CDirView(app, f.recorder, &host);
    host.show();
    QApplication::processEvents();

    paneView->setGeometry(200, 0, 600, 400);
    treeView->setGeometry(0, 0, 200, 400);
    QApplication::processEvents();
    EXPECT_EQ(paneView->Pane().size(), QSize(0, 0)) << "before the first sizing";
    EXPECT_EQ(treeView->Frame().size(), QSize(200, 400));
    EXPECT_EQ(treeView->Frame().Tree().geometry(), QRect(3, 3, 194, 394));

    app.SetResizeState(ResizeState::Sized);
    paneView->setGeometry(200, 0, 640, 420);
    QApplication::processEvents();
    EXPECT_EQ(paneView->Pane().geometry(), QRect(0, 0, 640, 420));
    EXPECT_TRUE(paneView->Pane().Shown()) << "laid out and its controls shown";
}

} // namespace
