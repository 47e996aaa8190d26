#include "platform/ModuleFolders.h"

#include "platform/DosFs.h"
#include "platform/Text.h"

#include <climits>
#include <cstdlib>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

// Whether the program folder is a build's own, which may take the files that KORVA writes.
bool WritesBesideTheProgram(const std::string& programFolder)
{
    const char* named = std::getenv("KORVA_PROGRAM_DIR");
    const bool own = (named && *named) || programFolder == KORVA_BUILD_PROGRAM_DIR;
    return own && ::access(programFolder.c_str(), W_OK | X_OK) == 0;
}

std::optional<std::string> HeldDosFolder(const std::string& native)
{
    std::optional<std::string> dos = DosFromNative(native);
    // A root is held as the bare drive.
    if (dos && dos->size() == 3)
        dos->pop_back();
    return dos;
}

} // namespace

std::string NativeExecutablePath()
{
    char path[PATH_MAX];
    ssize_t length = ::readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0)
        return {};
    return std::string(path, static_cast<std::size_t>(length));
}

std::string NativeProgramFolder()
{
    if (const char* folder = std::getenv("KORVA_PROGRAM_DIR"); folder && *folder) {
        std::string path = folder;
        while (path.size() > 1 && path.back() == '/')
            path.pop_back();
        return path;
    }
    std::string exe = NativeExecutablePath();
    std::size_t slash = exe.rfind('/');
    if (slash == std::string::npos)
        return {};
    return slash == 0 ? "/" : exe.substr(0, slash);
}

std::string ProgramFolder()
{
    return HeldDosFolder(NativeProgramFolder()).value_or(std::string());
}

std::string NativeUserProgramFolder()
{
    const std::string programs = NativeProgramFolder();
    if (WritesBesideTheProgram(programs))
        return programs;
    return KorvaHomeFolder() + "/drive_c/KORVA";
}

std::string UserProgramFolder()
{
    const std::string native = NativeUserProgramFolder();
    if (!DosFromNative(native.substr(0, native.rfind('/'))))
        return {};
    ::mkdir(native.c_str(), 0777);
    return HeldDosFolder(native).value_or(std::string());
}

std::vector<std::string> LookupFolders(
    const std::string& userProgramFolder, const std::string& programFolder)
{
    std::vector<std::string> folders;
    for (const std::string* folder : { &userProgramFolder, &programFolder }) {
        if (!folder->empty() && (folders.empty() || folders.front() != *folder))
            folders.push_back(*folder);
    }
    return folders;
}

std::vector<std::string> LookupFolders()
{
    return LookupFolders(UserProgramFolder(), ProgramFolder());
}

std::string ModuleFileName()
{
    std::string folder = ProgramFolder();
    std::string exe = NativeExecutablePath();
    if (folder.empty() || exe.empty())
        return {};
    std::string name = exe.substr(exe.rfind('/') + 1);
    // The program's own short name in the program folder, when it lies there.
    if (std::optional<std::string> dos = DosFromNative(NativeProgramFolder() + "/" + name))
        return *dos;
    return folder + "\\" + UpperAscii(Cp932FromUtf8(name));
}

std::string WindowsFolder()
{
    static const std::string kFolder = "C:\\WINDOWS";
    if (GetFileAttributes(kFolder) < 0)
        MakeFolder(kFolder);
    return kFolder;
}

} // namespace platform
