#pragma once

// ScreenCopy: copying an area of the screen, as the old platform's display context let any
// program read what the screen showed. An X11 display (Xvfb too) can be read; Wayland and the
// headless platform cannot, and there a window of ours hands over its client pixels through the
// window registry instead.

#include "platform/Dc.h"
#include "platform/WindowRegistry.h"

#include <QImage>

namespace platform {

// Whether this program can read the screen.
bool CanCopyScreen();

// The area (screen coordinates) as the screen shows it, true colour; a null image when the
// screen cannot be read or the area is empty.
QImage CopyScreenArea(const Rect& area);

// The client area of a published window: from the screen where it can be read, else as the
// window paints it, handed over through the registry. A null image when neither gives it.
QImage CopyClientArea(const PublishedWindow& window);

} // namespace platform
