#include "samples/FileTimes.h"

#include "platform/DosFs.h"

std::optional<FileTime> FileModified(std::string_view dosPath)
{
    const std::optional<std::string> native = platform::NativeFromDos(dosPath);
    if (!native)
        return std::nullopt;
    std::error_code error;
    const FileTime time = std::filesystem::last_write_time(*native, error);
    if (error)
        return std::nullopt;
    return time;
}

std::map<std::string, FileTime> FolderFileTimes(std::string_view dosFolder)
{
    std::map<std::string, FileTime> times;
    const std::optional<std::string> native = platform::NativeFolder(dosFolder);
    if (!native)
        return times;
    const std::filesystem::path folder(*native);
    constexpr unsigned kEveryFile = platform::kDosArchive | platform::kDosHidden
        | platform::kDosSystem | platform::kDosReadOnly;
    for (const platform::DosDirEntry& entry :
        platform::FindFiles(std::string(dosFolder) + "\\*.*", kEveryFile)) {
        if (entry.attributes & platform::kDosDirectory)
            continue;
        std::error_code error;
        const FileTime time = std::filesystem::last_write_time(folder / entry.nativeName, error);
        if (!error)
            times.emplace(entry.name, time);
    }
    return times;
}
