#pragma once

// Quick folders: ten folder texts kept in section "QuickDir" of the settings file (keys DIR01 to
// DIR10, empty when missing), offered in a pane's first choice popup. A value is anything
// ChangeFolder accepts: a full path, a drive such as "D:", or a name inside the pane's folder.
// The values are read and written through the profile functions of the environment.

#include <string>
#include <string_view>
#include <vector>

class FilePane;
class KorvaEnvironment;

inline constexpr int kQuickFolderCount = 10;
inline constexpr const char* kQuickFolderSection = "QuickDir";

// "DIR%02d" of index + 1: index 0 is "DIR01".
std::string QuickFolderKey(int index);

// The stored value of quick folder `index` (0..9), empty when missing or out of range.
std::string QuickFolderValue(const KorvaEnvironment& environment, int index);

// All ten values in key order (empty ones too), as the choice popup lists them.
std::vector<std::string> QuickFolderValues(const KorvaEnvironment& environment);

// Stores `text` as typed (an empty text too). False for an index outside 0..9 or when the file
// cannot be written.
bool WriteQuickFolder(const KorvaEnvironment& environment, int index, std::string_view text);

// Opens quick folder `index` (0..9, the chosen item) in the pane through ChangeFolder (an empty
// entry reads the current folder again), hides the popups and gives the file list the keyboard
// focus. An index outside the range does nothing.
void UseQuickFolder(FilePane& pane, int index);
