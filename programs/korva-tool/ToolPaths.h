#pragma once

// How the commands that take a settings file read its name: as a DOS path, like the file
// commands, when it looks like one, else as a native path.

#include <optional>
#include <string>

// The native path of `argument` (UTF-8 from the terminal). A name with a drive ("C:...") or a
// backslash is a DOS path and is resolved through the drive table: nothing when no mapped drive
// holds it, so that no native file is ever named with a backslash. Any other name is native.
std::optional<std::string> NativeFileArgument(const std::string& argument);
