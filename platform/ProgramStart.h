#pragma once

// ProgramStart: starting a program from a command line, where the old platform's WinExec stood.
//
// A command line is cp932 text: a program and its arguments separated by blanks, an argument in
// double quotes staying one argument (the quotes removed). It never goes through a shell. The
// program is resolved to a native file:
//   - a DOS path ("C:\BV\BV.EXE", "..\TOOLS\T.EXE") to its native file; when that file does not
//     exist and its name is NAME.EXE (or NAME.COM), to our own native program `name` (lower case,
//     no extension) in the program folder, so that "C:\WINDOWS\write.exe" and "TAVREN.EXE" start
//     the programs installed beside korva;
//   - a native absolute path ("/usr/bin/xmessage") to that file;
//   - a bare name to our own program of that name in the program folder, else through PATH;
//   - "COMMAND.COM" (bare or in any folder) to the user's terminal: $TERMINAL, else
//     x-terminal-emulator through PATH;
//   - a native file ending in ".desktop" to the program of its Exec line, the line's own
//     arguments first (the file codes %f %F %u %U take our arguments, other codes are dropped).
// Arguments are converted to UTF-8; an argument that is an absolute DOS path on a mapped drive
// ("D:\PIC\CAT.BMP") becomes the native path, so that a native program can open it.
//
// The child starts in the folder given (empty: the process's current folder, which follows the
// current DOS folder). Started children are reaped when they end, so none is left a zombie.
// Failures are not shown to the user (the callers say nothing); they are logged to stderr for
// the developer.

#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

namespace platform {

// The resolved start: native program file, native or UTF-8 arguments (without the program
// itself) and the native folder the child starts in.
struct ProgramCommand {
    std::string program;
    std::vector<std::string> arguments;
    std::string folder;

    bool operator==(const ProgramCommand&) const = default;
};

// Error values of StartProgram, as the old platform numbered them.
inline constexpr unsigned kStartOutOfMemory = 0;
inline constexpr unsigned kStartFileNotFound = 2;
inline constexpr unsigned kStartPathNotFound = 3;
inline constexpr unsigned kStartAccessDenied = 5;
inline constexpr unsigned kStartBadFormat = 11;

// The first instance handle; every value below it is an error.
inline constexpr unsigned kFirstInstance = 32;

// Splits a cp932 command line into its words: blanks and tabs separate, double quotes group
// (and are removed). An empty line gives no words.
std::vector<std::string> SplitCommandLine(std::string_view cp932Line);

// The native file a program word of a command line stands for, by the rules above but without
// following a ".desktop" file to its Exec line; nothing when a bare name is found nowhere.
std::optional<std::string> ProgramFileOf(std::string_view cp932Program);

// True when the DOS path names a native program: a regular file with execute permission, or a
// ".desktop" file with an Exec line.
bool IsNativeProgram(std::string_view dosPath);

// Resolves the command line as described above, for a child starting in `nativeFolder` (empty:
// the process's current folder). Nothing when the line holds no program, or when a bare name is
// found neither in the program folder nor on PATH. A program given as a path is resolved even
// when its file is missing (the start then fails with kStartFileNotFound).
std::optional<ProgramCommand> ResolveCommandLine(
    std::string_view cp932Line, std::string nativeFolder = {});

// Starts the command line in `nativeFolder` (empty: the current folder). Returns an instance
// handle (kFirstInstance or more) or an error value below it.
unsigned StartProgram(std::string_view cp932Line, std::string nativeFolder = {});

// Runs the program file `name` that lies beside the running program's own file in place of this
// process: its arguments are `arguments`, its environment, standard streams and process this
// one's. Returns -1 only when it could not be started.
int ReplaceWithSibling(const std::string& name, const std::vector<std::string>& arguments);

// The process of an instance that StartProgram started, while it runs; nothing for an unknown
// instance or one whose process has ended (its id may already belong to another process).
std::optional<pid_t> ProcessOfInstance(unsigned instance);

// The test seam: while one lives, StartProgram resolves each line and records it instead of
// starting it. A resolved line is recorded as a command and answered with the next instance
// handle (32, 33, ...); a line that does not resolve gives kStartFileNotFound. Every line is
// recorded as given in Lines(). Recorded instances have no process.
class ScopedProgramStartRecorder {
public:
    ScopedProgramStartRecorder();
    ~ScopedProgramStartRecorder();
    ScopedProgramStartRecorder(const ScopedProgramStartRecorder&) = delete;
    ScopedProgramStartRecorder& operator=(const ScopedProgramStartRecorder&) = delete;

    const std::vector<ProgramCommand>& Commands() const { return commands_; }
    const std::vector<std::string>& Lines() const { return lines_; }

    // Used by StartProgram.
    unsigned Record(std::string_view cp932Line, std::optional<ProgramCommand> command);

private:
    std::vector<ProgramCommand> commands_;
    std::vector<std::string> lines_;
    unsigned nextInstance_ = kFirstInstance;
    ScopedProgramStartRecorder* previous_ = nullptr;
};

} // namespace platform
