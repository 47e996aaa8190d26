// A list's drag under a Wayland compositor (weston, headless), where no window's position is known
// to the program: the drag goes on as the window system's drag and drop. The cases named Child
// run in a child on the compositor.
#include "panes/OwnerDrawList.h"

#include "model/FileEntry.h"
#include "panes/FilePane.h"
#include "platform/WindowSystem.h"
#include "support/ListInput.h"
#include "support/TestEnvironment.h"
#include "support/WaylandSession.h"

#include <QWindow>
#include <cstdlib>
#include <gtest/gtest.h>

namespace {

constexpr const char* kChildVariable = "KORVA_WAYLAND_LIST_CHILD";

std::string FileLine(const std::string& name)
{
    EntrySource source;
    source.name = name;
    source.attributes = 0x20;
    source.size = 1234;
    return MakeEntry(source);
}

// The window system's drag itself needs a seat and a press it gave (headless weston has neither):
// a press delivered to the list as the tests deliver it is one the window system never saw, so
// the drag ends at once, but it must neither look for its target at a screen point nor grab.
TEST(OwnerDrawListOnWayland, ChildDragsWithoutScreenPointsOrGrabs)
{
    if (!std::getenv(kChildVariable))
        GTEST_SKIP() << "runs on the compositor the next test starts";
    ASSERT_TRUE(platform::WindowSystemIsWayland());
    TestEnvironment environment;
    RecordingWindow top;
    top.resize(700, 300);
    auto* list = new OwnerDrawList(environment, kFileListStyle);
    list->Create(&top, 300, ListVariant::MultipleSelection);
    list->setGeometry(0, 0, 480, 100);
    list->SetGeometry(160, 25);
    list->Data().folder = "C:\\WORK";
    for (int i = 0; i < 10; ++i)
        list->Add(FileLine("FILE" + std::to_string(i) + ".BMP"));
    auto* acceptor = new RecordingWindow(&top);
    acceptor->setGeometry(500, 0, 150, 100);
    acceptor->DragAcceptFiles(true);
    // Another top-level window that accepts files, as 登録アプリ: on Wayland it reports 0,0 as
    // the main window does, so that a screen point over the acceptor is over it too.
    RecordingWindow group;
    group.resize(700, 300);
    group.DragAcceptFiles(true);
    ShowExposed(top);
    ShowExposed(group);
    ASSERT_TRUE(top.windowHandle()->isExposed());
    ASSERT_EQ(top.mapToGlobal(QPoint(0, 0)), group.mapToGlobal(QPoint(0, 0)));

    RecordedWarnings warnings;
    Press(list, { 80, 37 }); // the name of FILE1.BMP
    const bool capturedOnPress = platform::Window::Capture() == list;
    const QPoint overAcceptor = list->mapFrom(&top, QPoint(550, 50));
    SendMouse(list, QEvent::MouseMove, overAcceptor, Qt::LeftButton);
    Release(list, overAcceptor);
    QCoreApplication::processEvents();

    EXPECT_TRUE(capturedOnPress);
    EXPECT_EQ(platform::Window::Capture(), nullptr);
    EXPECT_TRUE(warnings.Empty()) << warnings.Text();
    EXPECT_TRUE(group.drops.empty()) << "dropped on the window that only shares the screen point";
    EXPECT_TRUE(acceptor->drops.empty()) << "no drag of the window system went on";
    EXPECT_TRUE(top.UserMessages().empty()) << "a drag is no click";
    EXPECT_TRUE(list->DragText().empty());
}

TEST(OwnerDrawListOnWayland, DragsWithoutScreenPointsOrGrabs)
{
    if (std::getenv(kChildVariable))
        GTEST_SKIP() << "starts the child";
    RunOnWayland("OwnerDrawListOnWayland.ChildDragsWithoutScreenPointsOrGrabs", kChildVariable);
}

} // namespace
