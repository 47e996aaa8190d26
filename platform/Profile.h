#pragma once

// Profile: private settings files in the old platform's format. Section headers in square
// brackets, then lines of a key, "=" and a value; sections and keys match without regard to the
// case of ASCII letters (double-byte cp932 characters compare as they are); values run to the end
// of the line. Everything is cp932 bytes.
//
// Reading follows the old platform's profile reader:
//  - blanks and tabs around a key and around a value are not part of them; inner blanks are;
//  - a value enclosed in a matching pair of double or single quotes is read without them;
//  - the first of two equal keys in a section wins, and so does the first of two equal sections;
//  - a line without "=" is no key, and "[Sec" without "]" is no section header; lines before the
//    first header belong to no section; such lines, comments and blank lines are kept as they
//    are when the file is rewritten;
//  - the section with the empty name is the one headed "[]".
// Files are read with CR LF or LF line ends and written with CR LF; a UTF-8 byte-order mark at the
// start is no part of the first line and is kept. A rewrite goes to a temporary file in the same
// folder that is flushed to disk and renamed over the old file, so the file on disk is always
// either the old or the new one (ReplaceFile: links followed, permission bits and user extended
// attributes kept, a read-only file never written). Each read-modify-rename holds the rewrite lock
// of the file, so that processes writing one file at the same time lose none of each other's keys.
// A parsed copy of each file is kept and used again while the file's inode, size and modification
// time stay the same.
//
// Paths are native paths (the bytes Linux uses). The functions report no errors beyond the
// result of a write: a missing or unreadable file reads as an empty one.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The value of `key` in `section` as a 16-bit signed number: an optional sign and the leading
// decimal digits, wrapping as 16-bit arithmetic does; a value without digits (also an empty one)
// gives 0. A missing key gives `defaultValue`.
std::int16_t ReadProfileNumber(
    const std::string& file, std::string_view section, std::string_view key, int defaultValue);

// The value text of `key` in `section`, or `defaultValue` when the key is missing.
std::string ReadProfileString(const std::string& file, std::string_view section,
    std::string_view key, std::string_view defaultValue);

// True when the key is present in the section (whatever its value).
bool ProfileHasKey(const std::string& file, std::string_view section, std::string_view key);

// Writes `value` as "%d". Returns false when the file cannot be written.
bool WriteProfileNumber(
    const std::string& file, std::string_view section, std::string_view key, int value);

// Writes the text unchanged: an existing key gets the new value on its own line, a new key goes
// to the end of its section, a new section to the end of the file. Returns true when the file
// holds the value afterwards; false when the file cannot be written, or when the section, key or
// value would break the file's structure (a line end in any of them, an empty key or one with
// "=", or one that would read as a header or comment); the file is then left as it was.
bool WriteProfileString(const std::string& file, std::string_view section, std::string_view key,
    std::string_view value);

// Several writes in order, as that many WriteProfileString calls would make them, in one rewrite
// of the file. Nothing is written when any entry is refused.
struct ProfileEntry {
    std::string_view section;
    std::string_view key;
    std::string_view value;
};
bool WriteProfileStrings(const std::string& file, const std::vector<ProfileEntry>& entries);

// Deletes the key's line (writing no value). Returns true when the key is gone afterwards (also
// when it was never there); false when the file cannot be written.
bool DeleteProfileKey(const std::string& file, std::string_view section, std::string_view key);

// Deletes the section's header and all its lines up to the next header.
bool DeleteProfileSection(const std::string& file, std::string_view section);

// Whether the settings file is present.
bool ProfileExists(const std::string& file);

// Forgets the parsed copies (tests use it; nothing else needs to).
void ForgetProfileCache();

// The leading-digits integer reading used for numbers above, without the 16-bit wrap: optional
// blanks, an optional sign, decimal digits; no digits gives 0. Wraps as 32-bit arithmetic.
std::int32_t LeadingNumber(std::string_view text);

} // namespace platform
