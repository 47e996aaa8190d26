// Windows under a Wayland compositor (weston, headless), where the window system grabs the mouse
// for popups only. The cases named Child run in a child on the compositor.
#include "platform/Window.h"
#include "platform/WindowSystem.h"

#include "support/WaylandSession.h"

#include <QWindow>
#include <cstdlib>
#include <gtest/gtest.h>

using namespace platform;

namespace {

constexpr const char* kChildVariable = "KORVA_WAYLAND_CHILD";

TEST(WindowOnWayland, ChildCapturesTheMouseWithoutAWord)
{
    if (!std::getenv(kChildVariable))
        GTEST_SKIP() << "runs on the compositor the next test starts";
    ASSERT_TRUE(WindowSystemIsWayland());
    Window top;
    top.resize(200, 100);
    auto* list = new Window(&top);
    list->setGeometry(10, 10, 100, 50);
    ShowExposed(top);
    ASSERT_TRUE(top.windowHandle()->isExposed());

    RecordedWarnings warnings;
    list->SetCapture();
    EXPECT_EQ(Window::Capture(), list);
    Window::ReleaseCapture();
    EXPECT_EQ(Window::Capture(), nullptr);
    EXPECT_TRUE(warnings.Empty()) << warnings.Text();
}

TEST(WindowOnWayland, CapturesTheMouseSilently)
{
    if (std::getenv(kChildVariable))
        GTEST_SKIP() << "starts the child";
    RunOnWayland("WindowOnWayland.ChildCapturesTheMouseWithoutAWord", kChildVariable);
}

} // namespace
