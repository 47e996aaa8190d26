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

std::map<std::string, FolderFile> FolderFiles(std::string_view dosFolder)
{
    std::map<std::string, FolderFile> files;
    const std::optional<std::string> native = platform::NativeFolder(dosFolder);
    if (!native)
        return files;
    const std::filesystem::path folder(*native);
    constexpr unsigned kEveryFile = platform::kDosArchive | platform::kDosHidden
        | platform::kDosSystem | platform::kDosReadOnly;
    for (const platform::DosDirEntry& entry :
        platform::FindFiles(std::string(dosFolder) + "\\*.*", kEveryFile)) {
        if (entry.attributes & platform::kDosDirectory)
            continue;
        std::error_code error;
        const std::filesystem::path path = folder / entry.nativeName;
        const FileTime time = std::filesystem::last_write_time(path, error);
        if (!error)
            files.emplace(entry.name, FolderFile { path.string(), time });
    }
    return files;
}
