#pragma once

// The orders of a file list (its SortMode), as comparisons of fixed column ranges of two entry
// lines:
//
//   SortMode   folders                      files
//   0          extension, then name         extension, then name
//   1          name and extension           name and extension
//   2          extension, then name         size (by value)
//   3          date (YY-MM-DD)              date (YY-MM-DD)
//
// Columns compare byte by byte, unsigned, with ASCII A-Z taken as a-z and every other byte (both
// bytes of a double-byte character too) by value, stopping at a zero byte. The date order uses
// the two-digit year of the line, so 2003 ("03") comes before 1996 ("96"); the stored lines rely
// on that form. Sizes compare as numbers, also when the line shows them with a unit.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Which pass of a folder read a line belongs to; folders and files order differently under
// SortMode 2.
enum class EntryPass { Folders, Files };

// Compares columns [from, from + width) of two lines: <0, 0 or >0. Columns past the end of a line
// read as zero bytes. Which bytes are the second bytes of double-byte characters is read from the
// start of each line, so a range may begin anywhere.
int CompareColumns(std::string_view a, std::string_view b, std::size_t from, std::size_t width);

// Compares two lines in `sortMode` (values outside 0-3 order as 0): <0, 0 or >0.
int CompareEntries(std::string_view a, std::string_view b, int sortMode, EntryPass pass);

// The display order of `lines` in `sortMode`: a permutation of their indexes. `sizes`, when
// given, holds the exact size of each line's entry for the size order; otherwise the size
// columns are read. Lines that compare equal come in no defined order.
std::vector<std::uint32_t> SortedOrder(const std::vector<std::string>& lines, int sortMode,
    EntryPass pass, const std::vector<std::uint64_t>* sizes = nullptr);
