// Every test program runs inside a QApplication, so that window, font and drawing tests work
// headless (the test environment sets QT_QPA_PLATFORM=offscreen), and fails a test at a message
// box or dialog it did not prepare an answer for instead of waiting for a user.
#include "support/UnexpectedModals.h"

#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    FailUnexpectedModals();
    const int result = RUN_ALL_TESTS();
    // Qt 6.4's Wayland client can deadlock when it closes its connection (its event thread waits
    // in wl_display_read_events while the display's destructor waits for the thread): a child
    // that ran on a compositor ends here, its results written, without that teardown.
    if (QGuiApplication::platformName() == QLatin1String("wayland")) {
        std::fflush(stdout);
        std::fflush(stderr);
        std::_Exit(result);
    }
    return result;
}
