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

std::map<std::string, ListedFile> ListFolderFiles(std::string_view dosFolder)
{
    std::map<std::string, ListedFile> stamps;
    const std::optional<std::string> native = platform::NativeFolder(dosFolder);
    if (!native)
        return stamps;
    // The names alone, each entry then looked at once here: a search would look at every entry
    // for its attribute byte as well.
    for (platform::FolderEntryName& entry : platform::FolderEntryNames(*native)) {
        std::string path = *native + "/" + entry.nativeName;
        if (const std::optional<FileStamp> stamp = StampOf(path))
            stamps.emplace(std::move(entry.alias), ListedFile { std::move(path), *stamp });
    }
    return stamps;
}
