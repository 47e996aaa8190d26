#pragma once

// What the window system lets a program do with its top-level windows. X11 lets it know where
// they are, grab the mouse and keep a window above the others. Wayland (Qt's wayland platform,
// as GNOME and KDE run it) allows none of these: every top-level window reports its position as
// 0,0, the mouse is grabbed for popups only, and xdg-shell has no always-on-top.
namespace platform {

bool WindowSystemIsWayland();

} // namespace platform
