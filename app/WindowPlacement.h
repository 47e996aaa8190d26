#pragma once

// WindowPlacement: where the main window was when it last closed, kept in a section of KORVA's
// own in the settings file, "MainWindow": the client area on the desktop ("Left", "Top",
// "Width", "Height"), what the window manager's frame added around it ("FrameLeft", "FrameTop",
// "FrameRight", "FrameBottom"), whether it was maximised ("Maximized", 0 or 1) and the screen
// mode ("ScreenMode", 0 to 3). The next start puts the window back there, fitted to the screen
// it lands on.

#include <QMargins>
#include <QRect>
#include <optional>
#include <vector>

class KorvaEnvironment;

inline constexpr const char* kWindowSection = "MainWindow";

struct WindowPlacement {
    QRect client; // the client area on the desktop
    QMargins frame; // the window manager's frame around it
    bool maximized = false;
    int screenMode = 0;
};

// The placement the settings file holds; nothing when it holds none or a size below one pixel.
// A screen mode outside 0..3 reads as 0.
std::optional<WindowPlacement> ReadWindowPlacement(const KorvaEnvironment& environment);
// Writes every key of the section, all in one rewrite of the file, so that a write that fails
// leaves the placement kept before whole. False when the file could not be written.
bool WriteWindowPlacement(const KorvaEnvironment& environment, const WindowPlacement& placement);

// The client area `client`, with `frame` around it, moved and shrunk to fit the screens whose
// available areas are `screens`: onto the screen that holds the most of the framed window (the
// nearest one when none holds any of it), no larger than that screen's area, and inside it.
// Unchanged without screens.
QRect FitToScreens(QRect client, QMargins frame, const std::vector<QRect>& screens);
