#include "samples/FileStamps.h"

#include "platform/DosFs.h"

#include <algorithm>

bool UnchangedSince(const FileStamp& file, const platform::FileTime& time)
{
    return UnchangedSince(platform::EntryTimes { file.modified, file.changed }, time);
}

bool UnchangedSince(const platform::EntryTimes& file, const platform::FileTime& time)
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

std::optional<FileStamp> StampOf(const std::string& native)
{
    const platform::NativeStatus own
        = platform::GetNativeStatus(native, platform::Links::DoNotFollow);
    if (own.kind == platform::NativeKind::File)
        return FileStamp { own.modified, own.changed, own.size };
    if (own.kind != platform::NativeKind::Link)
        return std::nullopt;
    const platform::NativeStatus target = platform::GetNativeStatus(native);
    if (target.kind != platform::NativeKind::File)
        return std::nullopt;
    return FileStamp { std::max(own.modified, target.modified),
        std::max(own.changed, target.changed), target.size };
}

FileStamp StampOf(const platform::EntryTimes& times, std::uint64_t size)
{
    return { times.modified, times.changed, size };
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
        if (entry.times)
            stamps.emplace(entry.name,
                ListedFile { *native + "/" + entry.nativeName, StampOf(*entry.times, entry.size) });
    }
    return stamps;
}
