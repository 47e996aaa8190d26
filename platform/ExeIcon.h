#pragma once

// ExeIcon: the icon of a Windows program file. Both executable formats keep icons as resources:
// a group icon lists the sizes of one icon and names an icon image for each. The reader walks the
// resource table of a new-style (NE, 16-bit) or portable (PE) executable, takes the first group
// icon, chooses its image and hands it back as an .ICO file of that one image, which the platform
// decodes like any icon file.
//
// The file is outside input: every size, count and offset is checked against the bytes given
// before it is used, the resource tree is walked to its fixed depth only (a directory that points
// back into itself is never followed round), and a file that does not hold what it claims gives
// nothing.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace platform {

// The chosen image of the first group icon as the bytes of an .ICO file: the 32 x 32 image with
// the most colours, else the group's first image. Nothing when the file is no NE or PE program,
// holds no group icon or is malformed.
std::optional<std::vector<std::uint8_t>> ReadExeIcon(std::span<const std::uint8_t> file);

} // namespace platform
