#pragma once

// The small text files of the sample store (indexes and registers): lines ending in CR LF, read
// whole whatever their length.

#include <string>
#include <string_view>
#include <vector>

// The lines of the file at the DOS path, each without its line end (LF, or CR LF); a last line
// without a line end keeps all of its characters. False when the file cannot be opened.
bool ReadTextLines(std::string_view dosPath, std::vector<std::string>& lines);
// The same for the file at the native path `native`.
bool ReadNativeTextLines(const std::string& native, std::vector<std::string>& lines);
