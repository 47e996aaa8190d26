// The main frame's copy window: made hidden with the frame, shown and hidden by the panes'
// message 0x0409.
#include "app/CMainFrame.h"

#include "fileops/CopyProgress.h"
#include "panes/FilePane.h"
#include "support/TempKorvaHome.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

namespace {

TEST(CopyWindow, IsMadeHiddenAndFollowsThePanesShowAndHideRequests)
{
    TempKorvaHome home;
    TestEnvironment environment;
    CMainFrame frame(environment);
    CopyProgress& window = frame.CopyWindow();
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(window.parentWidget(), &frame);
    frame.OnAuxiliaryMessage(kPaneCopyWindowMessage, 0, 0);
    EXPECT_TRUE(window.isVisible());
    frame.OnAuxiliaryMessage(kPaneCopyWindowMessage, static_cast<platform::WParam>(-1), 0);
    EXPECT_FALSE(window.isVisible());
}

} // namespace
