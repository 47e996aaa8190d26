#pragma once

// A window of a child case looked at while the child holds its work: on a managed display the
// child shows its window the way the program does and starts the work, says "HELD" and the
// window's X id on its standard output from inside the work, and goes on when a line comes on its
// standard input. Meanwhile the parent finds the window's client area from the X server (the
// child, held, cannot tell where the window manager put it) and reads the framebuffer for what
// the screen shows.

#include "support/ChildCase.h"
#include "support/ManagedDisplay.h"

#include <QByteArray>
#include <QImage>
#include <QProcess>
#include <QRect>
#include <QString>
#include <functional>

class HeldChild {
public:
    // Starts `childCase` of this program on `display` with `variable` set.
    HeldChild(const ManagedDisplay& display, const char* variable, const QString& childCase);
    // A child still running is released and, if it does not end, killed.
    ~HeldChild();
    HeldChild(const HeldChild&) = delete;
    HeldChild& operator=(const HeldChild&) = delete;

    // Waits until the child says it is held; false when it ends or says nothing in time.
    bool WaitUntilHeld(int timeoutMs) { return WaitUntilSaid("HELD", timeoutMs); }
    // Waits until the child says `word` and a window's X id on a line of its own.
    bool WaitUntilSaid(const char* word, int timeoutMs);
    // The X id of the window it named last.
    unsigned long Window() const { return window_; }
    // What it wrote so far.
    const QByteArray& Output() const { return output_; }

    // Lets the work go on and waits until the child ends.
    ChildCaseOutcome Finish(int timeoutMs);

private:
    QProcess process_;
    QByteArray output_;
    unsigned long window_ = 0;
};

// The client area of the viewable window `window` on `display`, in screen coordinates, as the X
// server has it (xwininfo); empty while it is not viewable.
QRect ClientAreaOf(const ManagedDisplay& display, unsigned long window);

// The pixels of `colour` in `area` of `screen`.
int CountColour(const QImage& screen, QRect area, QRgb colour);

// Reads the screen until `painted` holds for it and answers the milliseconds that took, or -1
// when it did not within `timeoutMs`.
qint64 MillisecondsUntilScreenShows(const ManagedDisplay& display,
    const std::function<bool(const QImage& screen)>& painted, int timeoutMs);
