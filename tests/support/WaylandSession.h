#pragma once

// Tests of our windows as a Wayland desktop runs them: a child of the test program on the
// Wayland session of a headless weston (ManagedDisplay with "weston"), with Qt's wayland platform.

#include <QString>
#include <QtGlobal>
#include <string>

class QWidget;

// A parent test: runs the case `childCase` of this program in the session, with `variable` set so
// that the case knows it is the child, and fails when the child fails. Skips when weston, Xwayland
// or Qt's wayland platform is missing or the session does not come up.
void RunOnWayland(const QString& childCase, const QString& variable);

// Shows a top-level window and waits until the compositor has put it on the screen (at most 10 s).
void ShowExposed(QWidget& window);

// What Qt warns of while it lives.
class RecordedWarnings {
public:
    RecordedWarnings();
    ~RecordedWarnings();
    RecordedWarnings(const RecordedWarnings&) = delete;
    RecordedWarnings& operator=(const RecordedWarnings&) = delete;

    // The warnings, one a line.
    std::string Text() const;
    bool Empty() const;

private:
    QtMessageHandler previous_;
};
