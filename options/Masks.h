#pragma once

// File masks: fifteen wildcard patterns kept in section "Mask" of the settings file (keys MASK01
// to MASK15, "*.*" when missing), offered in a pane's second choice popup. Choosing one makes it
// the pane's mask and re-reads the folder with it. The values are read and written through the
// profile functions of the environment.

#include <string>
#include <string_view>
#include <vector>

class FilePane;
class KorvaEnvironment;

inline constexpr int kMaskCount = 15;
inline constexpr const char* kMaskSection = "Mask";

// "MASK%02d" of index + 1: index 0 is "MASK01".
std::string MaskKey(int index);

// The stored value of mask `index` (0..14), "*.*" when the key is missing; "*.*" for an index
// outside the range.
std::string MaskValue(const KorvaEnvironment& environment, int index);

// All fifteen values in key order, as the choice popup lists them.
std::vector<std::string> MaskValues(const KorvaEnvironment& environment);

// Stores `text` as typed (an empty text too) for mask `index`. False for an index outside
// 0..14 or when the file cannot be written.
bool WriteMask(const KorvaEnvironment& environment, int index, std::string_view text);

// Mask `index` (0..14, the chosen item) becomes the pane's mask; the pane's folder is read
// again with it; the popups are hidden and the file list gets the keyboard focus. An index
// outside the range does nothing.
void UseMask(FilePane& pane, int index);
