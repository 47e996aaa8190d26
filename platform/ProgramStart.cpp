#include "platform/ProgramStart.h"

#include "platform/DesktopEntry.h"
#include "platform/DosFs.h"
#include "platform/ModuleFolders.h"
#include "platform/Text.h"

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace platform {
namespace {

constexpr unsigned kLastInstance = 0xFFFF;

ScopedProgramStartRecorder* activeRecorder = nullptr;

// The running children by instance handle. A reaper thread per child waits for it and removes it
// here, so that an ended child is neither a zombie nor taken for a live process.
struct Children {
    std::mutex mutex;
    std::map<unsigned, pid_t> byInstance;
    unsigned next = kFirstInstance;
};

Children& RunningChildren()
{
    // Never destroyed: a detached reaper thread may still wake for its child while the program
    // ends, and must not find the table gone.
    static Children& children = *new Children;
    return children;
}

bool IsExecutableFile(const std::string& native)
{
    struct stat st;
    return ::stat(native.c_str(), &st) == 0 && S_ISREG(st.st_mode)
        && ::access(native.c_str(), X_OK) == 0;
}

bool IsRegularFile(const std::string& native)
{
    struct stat st;
    return ::stat(native.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string CurrentNativeFolder()
{
    char cwd[PATH_MAX];
    return ::getcwd(cwd, sizeof cwd) ? cwd : "/";
}

// The name after the last "\", "/" or ":" of a cp932 word.
std::string_view FileNameOf(std::string_view word)
{
    std::size_t cut = 0;
    for (char separator : { '\\', '/', ':' }) {
        std::size_t at = FindLastChar(word, separator);
        if (at != std::string_view::npos)
            cut = std::max(cut, at + 1);
    }
    return word.substr(cut);
}

bool IsDosPathWord(std::string_view word)
{
    return FindChar(word, '\\') != std::string_view::npos
        || FindChar(word, '/') != std::string_view::npos
        || FindChar(word, ':') != std::string_view::npos;
}

// Our own program for a DOS name: "TAVREN.EXE" or "tavren" is the native "tavren" in the program
// folder, when it is there.
std::optional<std::string> OwnProgram(std::string_view name)
{
    std::string upper = UpperAscii(name);
    if (upper.size() > 4 && (upper.ends_with(".EXE") || upper.ends_with(".COM")))
        name = name.substr(0, name.size() - 4);
    std::string lower;
    for (char c : Utf8FromCp932(name))
        lower += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    if (lower.empty() || lower.find('/') != std::string::npos)
        return std::nullopt;
    std::string native = NativeProgramFolder() + "/" + lower;
    if (!IsExecutableFile(native))
        return std::nullopt;
    return native;
}

std::optional<std::string> FindOnPath(const std::string& name)
{
    if (name.empty() || name.find('/') != std::string::npos)
        return std::nullopt;
    const char* path = std::getenv("PATH");
    std::string_view folders = path ? path : "/usr/local/bin:/usr/bin:/bin";
    while (true) {
        std::size_t colon = folders.find(':');
        std::string folder(folders.substr(0, colon));
        std::string candidate = (folder.empty() ? std::string(".") : folder) + "/" + name;
        if (IsExecutableFile(candidate))
            return candidate;
        if (colon == std::string_view::npos)
            return std::nullopt;
        folders.remove_prefix(colon + 1);
    }
}

// The user's terminal, which stands for COMMAND.COM: the one the system has chosen
// (x-terminal-emulator), else the user's own ($TERMINAL, a name on PATH or a path), else the first
// of the common terminals that PATH holds.
std::optional<std::string> Terminal()
{
    if (std::optional<std::string> chosen = FindOnPath("x-terminal-emulator"))
        return chosen;
    if (const char* terminal = std::getenv("TERMINAL"); terminal && *terminal) {
        if (std::string(terminal).find('/') == std::string::npos) {
            if (std::optional<std::string> found = FindOnPath(terminal))
                return found;
        } else if (IsExecutableFile(terminal)) {
            return std::string(terminal);
        }
    }
    for (const char* common :
        { "gnome-terminal", "konsole", "xfce4-terminal", "mate-terminal", "lxterminal", "qterminal",
            "terminator", "tilix", "alacritty", "kitty", "foot", "urxvt", "xterm" }) {
        if (std::optional<std::string> found = FindOnPath(common))
            return found;
    }
    return std::nullopt;
}

std::optional<std::string> ResolveProgram(std::string_view word)
{
    std::string_view name = FileNameOf(word);
    if (UpperAscii(name) == "COMMAND.COM")
        return Terminal();
    // A program typed as a native absolute path is that file, not a folder of the current drive.
    if (word.size() > 1 && word.front() == '/' && word[1] != '/')
        return Utf8FromCp932(word);
    if (IsDosPathWord(word)) {
        std::optional<std::string> native = NativeFromDos(word);
        if (native && IsRegularFile(*native))
            return native;
        if (std::optional<std::string> own = OwnProgram(name))
            return own;
        return native;
    }
    if (std::optional<std::string> own = OwnProgram(word))
        return own;
    if (std::optional<std::string> here = NativeFromDos(word); here && IsRegularFile(*here))
        return here;
    std::string utf8 = Utf8FromCp932(word);
    if (std::optional<std::string> found = FindOnPath(utf8))
        return found;
    std::string lower;
    for (char c : utf8)
        lower += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    return FindOnPath(lower);
}

bool IsAbsoluteDosPathOnMappedDrive(std::string_view word)
{
    if (word.size() < 3 || word[1] != ':' || (word[2] != '\\' && word[2] != '/'))
        return false;
    char letter = word[0];
    bool isLetter = (letter >= 'A' && letter <= 'Z') || (letter >= 'a' && letter <= 'z');
    return isLetter && FindDrive(letter).has_value();
}

std::string NativeArgument(std::string_view word)
{
    if (IsAbsoluteDosPathOnMappedDrive(word))
        if (std::optional<std::string> native = NativeFromDos(word))
            return *native;
    return Utf8FromCp932(word);
}

// A ".desktop" program becomes the program of its Exec line, the arguments taking its file codes.
std::optional<ProgramCommand> ThroughDesktopEntry(ProgramCommand command)
{
    if (!IsDesktopFileName(command.program))
        return command;
    std::optional<DesktopEntry> entry = ReadDesktopEntry(command.program);
    if (!entry)
        return std::nullopt;
    std::vector<std::string> words = ExpandExec(entry->exec, command.arguments);
    std::optional<std::string> program = words.front().starts_with('/')
        ? std::optional<std::string>(words.front())
        : FindOnPath(words.front());
    if (!program)
        return std::nullopt;
    command.program = *program;
    command.arguments.assign(words.begin() + 1, words.end());
    if (!entry->folder.empty())
        command.folder = entry->folder;
    // A program that asks for a terminal runs in the user's, as "MS-DOS" opens it.
    if (entry->terminal) {
        std::optional<std::string> terminal = Terminal();
        if (!terminal)
            return std::nullopt;
        command.arguments.insert(command.arguments.begin(), { "-e", command.program });
        command.program = *terminal;
    }
    return command;
}

unsigned StartErrorOf(int error)
{
    switch (error) {
    case ENOENT:
        return kStartFileNotFound;
    case ENOTDIR:
        return kStartPathNotFound;
    case EACCES:
    case EPERM:
        return kStartAccessDenied;
    case ENOEXEC:
        return kStartBadFormat;
    case ENOMEM:
        return kStartOutOfMemory;
    default:
        return kStartFileNotFound;
    }
}

void LogFailure(std::string_view cp932Line, const char* reason)
{
    std::fprintf(
        stderr, "korva: cannot start \"%s\": %s\n", Utf8FromCp932(cp932Line).c_str(), reason);
}

unsigned NextInstance(Children& children)
{
    while (children.byInstance.contains(children.next))
        children.next = children.next == kLastInstance ? kFirstInstance : children.next + 1;
    unsigned instance = children.next;
    children.next = instance == kLastInstance ? kFirstInstance : instance + 1;
    return instance;
}

void ReapLater(unsigned instance, pid_t pid)
{
    std::thread([instance, pid] {
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) { }
        Children& children = RunningChildren();
        std::lock_guard lock(children.mutex);
        children.byInstance.erase(instance);
    }).detach();
}

// Starts the resolved command with posix_spawn: the child changes to its folder, has default
// signal dispositions and an empty signal mask, and gets a process group of its own, so that a
// key pressed in korva's terminal does not end the programs it started.
int Spawn(const ProgramCommand& command, pid_t& pid)
{
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(command.program.c_str()));
    for (const std::string& argument : command.arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, command.folder.c_str());
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none;
    sigemptyset(&none);
    sigset_t all;
    sigfillset(&all);
    sigdelset(&all, SIGKILL);
    sigdelset(&all, SIGSTOP);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &all);
    posix_spawnattr_setpgroup(&attributes, 0);
    posix_spawnattr_setflags(
        &attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETPGROUP);
    int error
        = posix_spawn(&pid, command.program.c_str(), &actions, &attributes, argv.data(), environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    return error;
}

} // namespace

std::vector<std::string> SplitCommandLine(std::string_view cp932Line)
{
    std::vector<std::string> words;
    std::string word;
    bool inWord = false;
    bool quoted = false;
    for (std::size_t i = 0; i < cp932Line.size(); i += CharLength(cp932Line, i)) {
        std::string_view character = cp932Line.substr(i, CharLength(cp932Line, i));
        if (character == "\"") {
            quoted = !quoted;
            inWord = true;
        } else if (!quoted && (character == " " || character == "\t")) {
            if (inWord)
                words.push_back(std::move(word));
            word.clear();
            inWord = false;
        } else {
            word += character;
            inWord = true;
        }
    }
    if (inWord)
        words.push_back(std::move(word));
    return words;
}

std::optional<std::string> ProgramFileOf(std::string_view cp932Program)
{
    return ResolveProgram(cp932Program);
}

bool IsNativeProgram(std::string_view dosPath)
{
    std::optional<std::string> native = NativeFromDos(dosPath);
    if (!native)
        return false;
    if (IsDesktopFileName(*native))
        return ReadDesktopEntry(*native).has_value();
    return IsExecutableFile(*native);
}

std::optional<ProgramCommand> ResolveCommandLine(
    std::string_view cp932Line, std::string nativeFolder)
{
    std::vector<std::string> words = SplitCommandLine(cp932Line);
    if (words.empty())
        return std::nullopt;
    std::optional<std::string> program = ResolveProgram(words.front());
    if (!program)
        return std::nullopt;
    ProgramCommand command;
    command.program = *program;
    for (std::size_t i = 1; i < words.size(); ++i)
        command.arguments.push_back(NativeArgument(words[i]));
    command.folder = nativeFolder.empty() ? CurrentNativeFolder() : std::move(nativeFolder);
    return ThroughDesktopEntry(std::move(command));
}

unsigned StartProgram(std::string_view cp932Line, std::string nativeFolder)
{
    std::optional<ProgramCommand> command = ResolveCommandLine(cp932Line, std::move(nativeFolder));
    if (activeRecorder)
        return activeRecorder->Record(cp932Line, std::move(command));
    if (!command) {
        LogFailure(cp932Line, "no such program");
        return kStartFileNotFound;
    }
    struct stat st;
    if (::stat(command->folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        LogFailure(cp932Line, "the folder to start in does not exist");
        return kStartPathNotFound;
    }
    Children& children = RunningChildren();
    std::lock_guard lock(children.mutex);
    pid_t pid = 0;
    if (int error = Spawn(*command, pid); error != 0) {
        LogFailure(cp932Line, std::strerror(error));
        return StartErrorOf(error);
    }
    unsigned instance = NextInstance(children);
    children.byInstance[instance] = pid;
    ReapLater(instance, pid);
    return instance;
}

int ReplaceWithSibling(const std::string& name, const std::vector<std::string>& arguments)
{
    const std::string own = NativeExecutablePath();
    const std::size_t slash = own.rfind('/');
    if (slash == std::string::npos)
        return -1;
    std::string program = own.substr(0, slash + 1) + name;
    std::vector<std::string> words { program };
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    std::fflush(nullptr);
    ::execv(program.c_str(), argv.data());
    return -1;
}

std::optional<pid_t> ProcessOfInstance(unsigned instance)
{
    Children& children = RunningChildren();
    std::lock_guard lock(children.mutex);
    auto found = children.byInstance.find(instance);
    if (found == children.byInstance.end())
        return std::nullopt;
    return found->second;
}

ScopedProgramStartRecorder::ScopedProgramStartRecorder()
    : previous_(activeRecorder)
{
    activeRecorder = this;
}

ScopedProgramStartRecorder::~ScopedProgramStartRecorder()
{
    activeRecorder = previous_;
}

unsigned ScopedProgramStartRecorder::Record(
    std::string_view cp932Line, std::optional<ProgramCommand> command)
{
    lines_.emplace_back(cp932Line);
    if (!command)
        return kStartFileNotFound;
    commands_.push_back(std::move(command).value());
    return nextInstance_++;
}

} // namespace platform
