#pragma once

// ModuleFolders: where the program file and the Windows folder are, as DOS paths (cp932).

#include <string>
#include <vector>

namespace platform {

// The native folder of the running program: $KORVA_PROGRAM_DIR when set (tests point it at the
// build's program folder), else the folder of /proc/self/exe.
std::string NativeProgramFolder();

// The native path of the running program's own file (/proc/self/exe); empty when it cannot be
// read.
std::string NativeExecutablePath();

// The full DOS path of the program file ("C:\KORVA\KORVA"); empty when no drive holds it.
std::string ModuleFileName();

// The DOS path of the program folder, without a trailing backslash (a root is the bare drive);
// empty when no drive holds it.
std::string ProgramFolder();

// The native folder that holds what KORVA writes beside its programs: the group files and the
// default sample folder. A build run from its own program folder, or from
// $KORVA_PROGRAM_DIR, writes there while the user may write it; an installed program folder is
// never written, by root neither, and the folder is then "KORVA" in the folder of the built-in
// C: drive ($KORVA_HOME/drive_c/KORVA, which is C:\KORVA).
std::string NativeUserProgramFolder();

// The DOS path of that folder, without a trailing backslash; it is made when it is missing. Empty
// when no drive holds the folder it lies in, and then nothing is made.
std::string UserProgramFolder();

// The DOS folders in which what KORVA only reads (the decoder plug-ins, the manual topics) is
// looked up, first first: the user's program folder, which the user may fill, then the program
// folder beneath it. A folder named twice is given once, an empty one not at all.
std::vector<std::string> LookupFolders(
    const std::string& userProgramFolder, const std::string& programFolder);

// LookupFolders of the running program's folders (the user's is made when it is missing).
std::vector<std::string> LookupFolders();

// The Windows folder, "C:\WINDOWS". It is created when it is missing.
std::string WindowsFolder();

} // namespace platform
