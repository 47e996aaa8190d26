// The pane's timers: timer 3 watches a started sample maker and goes to the host; the others
// stay with the pane.
#include "panes/FilePane.h"

#include "support/PaneFixture.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <gtest/gtest.h>

namespace {

TEST(FilePaneTimer, TimerThreeTicksReachTheHost)
{
    PaneFixture f;
    FilePane& pane = f.MakePane(1);
    ASSERT_TRUE(pane.SetTimer(1, 1));
    ASSERT_TRUE(pane.SetTimer(kMakerWatchTimer, 1));
    QElapsedTimer clock;
    clock.start();
    while (f.recorder.makerTicks.size() < 2 && clock.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    pane.KillTimer(1);
    pane.KillTimer(kMakerWatchTimer);
    ASSERT_GE(f.recorder.makerTicks.size(), 2u);
    for (FilePane* ticked : f.recorder.makerTicks)
        EXPECT_EQ(ticked, &pane);

    // Another timer of the pane ticks without reaching the host.
    const std::size_t before = f.recorder.makerTicks.size();
    ASSERT_TRUE(pane.SetTimer(2, 1));
    clock.restart();
    while (clock.elapsed() < 50)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    pane.KillTimer(2);
    EXPECT_EQ(f.recorder.makerTicks.size(), before);
}

} // namespace
