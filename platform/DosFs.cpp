#include "platform/DosFs.h"

// First cut: the interface with bodies that refuse; the working file system follows.

namespace platform {

std::string KorvaHomeFolder()
{
    return {};
}
void ReloadDriveTable() { }
std::vector<DriveMapping> DriveTable()
{
    return {};
}
std::optional<DriveMapping> FindDrive(char)
{
    return std::nullopt;
}
int GetDosDriveType(int)
{
    return kDriveUnknown;
}
std::string FullDosPath(std::string_view)
{
    return {};
}
std::optional<std::string> NativeFromDos(std::string_view)
{
    return std::nullopt;
}
std::optional<std::string> DosFromNative(std::string_view)
{
    return std::nullopt;
}
std::string LongNameOf(std::string_view)
{
    return {};
}
bool IsValidShortName(std::string_view)
{
    return false;
}
bool MatchesDosWildcard(std::string_view, std::string_view)
{
    return false;
}
std::vector<DosDirEntry> FindFiles(std::string_view, unsigned)
{
    return {};
}
int GetFileStatus(std::string_view, DosFileStatus&)
{
    return -1;
}
int GetFileAttributes(std::string_view)
{
    return -1;
}
int SetFileAttributes(std::string_view, unsigned)
{
    return -1;
}
int SetFileModified(std::string_view, const DosDateTime&)
{
    return -1;
}
int GetDiskFreeSpace(int, DiskFreeSpace&)
{
    return -1;
}
int GetCurrentDrive()
{
    return 3;
}
int SetCurrentDrive(int)
{
    return -1;
}
int GetCurrentFolder(int, std::string&)
{
    return -1;
}
int SetCurrentFolder(std::string_view)
{
    return -1;
}
int MakeFolder(std::string_view)
{
    return -1;
}
int RemoveFolder(std::string_view)
{
    return -1;
}
int RenameFile(std::string_view, std::string_view)
{
    return -1;
}
int DeleteFile(std::string_view)
{
    return -1;
}
bool IsSymbolicLink(std::string_view)
{
    return false;
}
int ReadSymbolicLink(std::string_view, std::string&)
{
    return -1;
}
int MakeSymbolicLink(std::string_view, std::string_view)
{
    return -1;
}
int RemoveSymbolicLink(std::string_view)
{
    return -1;
}

} // namespace platform
