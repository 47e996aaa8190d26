#pragma once

// FileIcon: the picture a program or icon file shows in the lists, 32 x 32 with transparency.
//   - an icon file (ICO): its first icon, the 32 x 32 image preferred;
//   - a Windows program (MZ): the icon of its resources (platform/ExeIcon.h);
//   - a ".desktop" file: its Icon, an absolute picture file or a name in the icon theme;
//   - another native program: the icon theme's icon of its file name.
// Results, also the lack of an icon, are kept per path and checked against the file's
// modification time and size, so that painting a list reads each file once.

#include "platform/Dc.h"

#include <QImage>
#include <string>

namespace platform {

// The icon of a native file, 32 x 32; a null image when it has none.
QImage FileIcon(const std::string& nativePath);

// Draws the file's icon on `background` into the square (x, y, size, size), stretched from
// 32 x 32. False, drawing nothing, when the file has no icon.
bool DrawFileIcon(
    Dc& dc, int x, int y, int size, const std::string& nativePath, ColorRef background);

} // namespace platform
