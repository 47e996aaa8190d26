#pragma once

// FileEntry: one listed folder entry as a text line of exactly 43 single-byte columns, the form
// in which every file list holds its entries and every reader (painting, samples, file
// operations, launcher) takes them apart:
//
//   0-5   attribute letters "D", "S", "H", "R", "A" (or "_" each) and ":"
//   6-14  base name, blank-filled to 9 columns
//   15-18 dot and extension, blank-filled to 4 columns (four blanks without extension)
//   19    blank
//   20-27 file size, right-aligned in 8 columns; blanks for a folder
//   28    blank
//   29-36 last-write date "YY-MM-DD"
//   37    blank
//   38-42 last-write time "HH:MM"
//
// Sizes of 100,000,000 bytes or more do not fit eight digits; they are shown as seven digits and
// a unit (100,000,000 bytes read "  97657K"), so that the line keeps its 43 columns and the date
// stays where every reader looks for it. Texts are cp932 bytes.

#include <cstdint>
#include <string>
#include <string_view>

inline constexpr std::size_t kEntryLength = 43;
inline constexpr std::size_t kEntryNameColumn = 6;
inline constexpr std::size_t kEntryNameWidth = 9;
inline constexpr std::size_t kEntryExtensionColumn = 15;
inline constexpr std::size_t kEntryExtensionWidth = 4;
inline constexpr std::size_t kEntrySizeColumn = 20;
inline constexpr std::size_t kEntrySizeWidth = 8;
inline constexpr std::size_t kEntryDateColumn = 29;
inline constexpr std::size_t kEntryTimeColumn = 38;

// What an entry line names.
enum class EntryKind { File, Folder, Parent };

// The parts of a directory-search record that an entry line shows.
struct EntrySource {
    std::uint8_t attributes = 0; // the attribute byte: 0x01 read-only, 0x02 hidden, 0x04 system,
                                 // 0x10 folder, 0x20 archive
    int year = 1980; // full year; the line keeps year modulo 100
    int month = 1;
    int day = 1;
    int hour = 0;
    int minute = 0;
    std::uint64_t size = 0;
    std::string name; // the 8.3 name as the file system reports it, ".." for the parent entry
};

// An entry line taken apart.
struct ParsedEntry {
    EntryKind kind = EntryKind::File;
    std::string attributes; // columns 0-4
    std::string name; // columns 6-14 up to the first blank
    std::string extension; // columns 15-18 up to the first blank, with its dot; "" for none
    std::string display; // everything from column 6 on

    // The entry's 8.3 name: name followed by extension ("KORVA.BMP", "..").
    std::string FileName() const { return name + extension; }
};

// The entry line of a search record. A name longer than 8.3 is cut to fit its columns (the file
// system service gives 8.3 names, so this only guards the layout).
std::string MakeEntry(const EntrySource& source);

// The eight size columns: "%8llu" below 100,000,000 bytes, else the size in the smallest binary
// unit that fits, rounded up, as seven digits and "K", "M", "G", "T" or "P".
std::string EntrySizeText(std::uint64_t size);

// The size the size columns of a line show, in bytes (a unit size counts as its value times the
// unit, at most 2^64 - 1); 0 for a folder or a line too short to hold the columns. It orders as
// the real sizes do, with ties only inside one unit step.
std::uint64_t EntrySize(std::string_view line);

// Takes a line apart. Short or damaged lines are read as if blank-filled to 43 columns.
ParsedEntry ParseEntry(std::string_view line);

// The kind of a line alone: parent entry (name ".."), folder (column 0 "D") or file.
EntryKind EntryKindOf(std::string_view line);
