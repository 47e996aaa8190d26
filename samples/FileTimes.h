#pragma once

// Modification times to the nanosecond, which
// the stale marks and the incremental remake compare with the time of the folder's strip. The
// entry lines show minutes only, and a picture saved in the same minute as its strip must still
// count as newer.

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>

using FileTime = std::filesystem::file_time_type;

// The time of the file at the DOS path, or nothing when it does not exist.
std::optional<FileTime> FileModified(std::string_view dosPath);

// The times of the files of the DOS folder by their 8.3 names, read in one pass over the folder.
std::map<std::string, FileTime> FolderFileTimes(std::string_view dosFolder);
