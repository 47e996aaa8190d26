#pragma once

// What the sample store knows of a file to tell whether its band may be taken again: its
// modification time, its status change time and its size. A band shows the file it was made of
// only while the file provably is that file: a copy that keeps the modification time (KORVA's own,
// cp -p, mv, unzip, a camera import) still moves the change time, which no one can set back.

#include "platform/DosFs.h"
#include "platform/FileIo.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

struct FileStamp {
    platform::FileTime modified;
    platform::FileTime changed;
    std::uint64_t size = 0;
    bool operator==(const FileStamp&) const = default;
};

// Whether a file of stamp `file` has been neither written nor renamed, copied in or otherwise
// changed since `time` (the time a strip was written): both its times lie before it. A time equal
// to it is not before it, since the file system may give one tick to both.
bool UnchangedSince(const FileStamp& file, const platform::FileTime& time);
bool UnchangedSince(const platform::EntryTimes& file, const platform::FileTime& time);

// The stamp of the regular file (or link to one) at the native path; nothing for anything else. A
// link gives its target's size and, of each time, the later of its own and its target's, so that
// a link pointed at another file counts as changed too.
std::optional<FileStamp> StampOf(const std::string& native);

// A file of a folder as one listing finds it.
struct ListedFile {
    std::string native; // its native path
    FileStamp stamp;
};

// The files of the DOS folder by their 8.3 names, read in one pass over the folder, which is
// resolved once (each file's stamp is taken once, by its own status calls): a run over the
// folder finds every file it reads here, and resolves no DOS path of its own, since the folder
// changes with every sample file written into it and would be read anew at each resolution.
std::map<std::string, ListedFile> ListFolderFiles(std::string_view dosFolder);
