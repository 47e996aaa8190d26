#pragma once

// ModuleFolders: where the program file and the Windows folder are, as DOS paths (cp932).

#include <string>

namespace platform {

// The native folder of the running program: $KORVA_PROGRAM_DIR when set (tests point it at the
// build's program folder), else the folder of /proc/self/exe.
std::string NativeProgramFolder();

// The full DOS path of the program file ("C:\KORVA\KORVA"); empty when no drive holds it.
std::string ModuleFileName();

// The DOS path of the program folder, without a trailing backslash (a root is the bare drive);
// empty when no drive holds it.
std::string ProgramFolder();

// The Windows folder, "C:\WINDOWS". It is created when it is missing.
std::string WindowsFolder();

} // namespace platform
