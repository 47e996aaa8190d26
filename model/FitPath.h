#pragma once

#include <string>
#include <string_view>

// Shortens a cp932 path for a fixed-width display field: the folder part keeps at most
// width - 16 bytes followed by "...", the name part (from the last "\") what room is left, and
// the result is padded with blanks to `width` (nothing is cut when the parts still exceed it).
// A cut never splits a double-byte character: it falls one byte earlier instead, so the field
// never shows a broken character.
std::string FitPath(std::string_view path, int width);
