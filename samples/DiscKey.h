#pragma once

// The key of a disc in the CD sample folder's register: the entry lines of the first five
// folders of the drive's root in search order, sorted by extension and name (SortMode 0) and
// joined without separators. It carries the names, dates and times of those folders, so another
// disc with the same folder names still gets a key of its own. A root without folders gives an
// empty key.

#include <string>
#include <string_view>

inline constexpr std::size_t kDiscKeyFolders = 5;

// `drive` is the letter and colon ("E:").
std::string DiscKey(std::string_view drive);
