#pragma once

// Directory listings of the tree walks: the names a search finds, and whether a folder has a
// subfolder. Patterns are DOS patterns such as "C:\WORK\*.*".

#include "platform/DosFs.h"

#include <string>
#include <string_view>
#include <vector>

// Appends to `names` the name of every entry the pattern finds whose attribute byte shares a bit
// with `mask`, "." and ".." excepted, in the order of the search. Returns 0.
int ListNames(unsigned mask, std::string_view pattern, std::vector<std::string>& names);

// The entries that ListNames takes, whole: the copy engine needs their native names and whether
// they are links.
std::vector<platform::DosDirEntry> ListEntries(unsigned mask, std::string_view pattern);

// 0 when the pattern finds at least one folder other than "." and "..", -1 otherwise.
int HasSubfolder(std::string_view pattern);
