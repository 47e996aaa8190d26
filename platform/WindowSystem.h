#pragma once

// What the window system lets a program do with its top-level windows. X11 lets it know where
// they are, grab the mouse and keep a window above the others. Wayland (Qt's wayland platform,
// as GNOME and KDE run it) allows none of these: every top-level window reports its position as
// 0,0, the mouse is grabbed for popups only, and xdg-shell has no always-on-top.

struct xcb_connection_t;

namespace platform {

bool WindowSystemIsWayland();

// The application's connection to the X server, or nullptr on another window system.
xcb_connection_t* X11Connection();

// Whether a compositing manager keeps every window's picture and puts it together on the screen
// itself (X11: the first screen's compositing selection has an owner). Without one, what a
// window covered is drawn again only when its window paints.
bool CompositingManagerRuns();

} // namespace platform
