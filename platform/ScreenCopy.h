#pragma once

// ScreenCopy: copying an area of the screen, as the old platform's display context let any
// program read what the screen showed. An X11 display (Xvfb too) can be read; Wayland and the
// headless platform cannot, and there a window of ours hands over its client pixels through the
// window registry instead. The same goes where the screen can be read but cannot be trusted to
// show a window's client area: under Xwayland, whose root window reads black, and under a window
// manager, which decorates and stacks the windows as it pleases, so that a frame (TAVREN's own)
// may lie over the area.

#include "platform/Dc.h"
#include "platform/WindowRegistry.h"

#include <QImage>

namespace platform {

// Whether this program can read the screen.
bool CanCopyScreen();

// Whether the screen shows what the windows paint where they are: it can be read, it is no
// Xwayland's, and no window manager runs on it.
bool ScreenCanBeTrusted();

// The area (screen coordinates) as the screen shows it, true colour; a null image when the
// screen cannot be read or the area is empty.
QImage CopyScreenArea(const Rect& area);

// The client area of a published window: from the screen where it can be trusted, else as the
// window paints it, handed over through the registry. A copy from the screen all of one colour
// gives way to the window's own pixels when the window answers (the picture may well not be one
// colour). A null image when neither gives it.
QImage CopyClientArea(const PublishedWindow& window);

} // namespace platform
