#include "samples/FileStamps.h"

#include "platform/DosFs.h"

#include <algorithm>

bool UnchangedSince(const FileStamp& file, const platform::FileTime& time)
{
    return file.modified < time && file.changed < time;
}

std::optional<platform::FileTime> FileModified(std::string_view dosPath)
{
    const std::optional<std::string> native = platform::NativeFromDos(dosPath);
    if (!native)
        return std::nullopt;
    const platform::NativeStatus status = platform::GetNativeStatus(*native);
    if (status.kind != platform::NativeKind::File)
        return std::nullopt;
    return status.modified;
}

std::map<std::string, ListedFile> ListFolderFiles(std::string_view dosFolder)
{
    std::map<std::string, ListedFile> stamps;
    const std::optional<std::string> native = platform::NativeFolder(dosFolder);
    if (!native)
        return stamps;
    constexpr unsigned kEveryFile = platform::kDosArchive | platform::kDosHidden
        | platform::kDosSystem | platform::kDosReadOnly;
    for (const platform::DosDirEntry& entry :
        platform::FindFiles(std::string(dosFolder) + "\\*.*", kEveryFile)) {
        if (entry.attributes & platform::kDosDirectory)
            continue;
        const std::string path = *native + "/" + entry.nativeName;
        const platform::NativeStatus status = platform::GetNativeStatus(path);
        if (status.kind != platform::NativeKind::File)
            continue;
        FileStamp stamp { status.modified, status.changed, status.size };
        if (entry.isLink) {
            const platform::NativeStatus link
                = platform::GetNativeStatus(path, platform::Links::DoNotFollow);
            stamp.modified = std::max(stamp.modified, link.modified);
            stamp.changed = std::max(stamp.changed, link.changed);
        }
        stamps.emplace(entry.name, ListedFile { path, stamp });
    }
    return stamps;
}
