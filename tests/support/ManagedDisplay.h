#pragma once

// ManagedDisplay: an X display of a test's own as a user's desktop has it: Xvfb with a window
// manager (openbox, xfwm4) on it, the screen's framebuffer kept in a file (Xvfb -fbdir). A test
// sees what the screen shows from that file, not by asking the X server for the root window's
// pixels, which shows Qt's dialogs as black boxes on Xvfb. Everything it starts ends with it. With
// "weston" as the manager the display is instead the Xwayland of a headless Wayland session, as X
// programs see a Wayland desktop (no framebuffer file there).

#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

class ManagedDisplay {
public:
    // Starts Xvfb (width x height, 24 bits) and `windowManager` (its command and arguments) on it,
    // and waits until the manager has taken the screen (its check window on the root). xfwm4 runs
    // in a session bus of its own. Not Ready when a program is missing or does not come up.
    explicit ManagedDisplay(const QStringList& windowManager, int width = 1024, int height = 768);
    ~ManagedDisplay();
    ManagedDisplay(const ManagedDisplay&) = delete;
    ManagedDisplay& operator=(const ManagedDisplay&) = delete;

    bool Ready() const { return ready_; }
    // Why it is not ready.
    const QString& Problem() const { return problem_; }

    // ":N".
    const QString& Name() const { return name_; }
    // The environment of a program on this display: DISPLAY and the xcb platform.
    QProcessEnvironment Environment() const;
    // With weston, the environment of a program of the Wayland session itself: its socket and
    // Qt's wayland platform.
    QProcessEnvironment WaylandEnvironment() const;

    // The whole screen as the framebuffer holds it now (a null image when it cannot be read).
    QImage Screenshot() const;

private:
    bool WaitForWindowManager();
    bool StartXvfb(int width, int height);
    bool StartWeston(int width, int height);
    bool StartSessionBus(QProcessEnvironment& environment);

    QTemporaryDir folder_;
    QString waylandSocket_; // the Wayland session's, with weston
    QProcess server_;
    QProcess manager_;
    // xfwm4's settings service on a session bus of the display's own, which activates nothing
    // (an activated service would outlive the test).
    QProcess bus_;
    QProcess settings_;
    QString name_;
    QString problem_;
    bool ready_ = false;
};
