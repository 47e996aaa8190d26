#pragma once

// Text: the system keeps every text as cp932 bytes in std::string. This is the one place that
// converts to and from Unicode (for display and for native file names), and the home of the
// double-byte-aware searches that every path and entry rule relies on.

#include <QString>
#include <string>
#include <string_view>

namespace platform {

// True for a cp932 lead byte (0x81-0x9F, 0xE0-0xFC): it and the byte after it are one character.
constexpr bool IsLeadByte(unsigned char byte)
{
    return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
}

// cp932 bytes to Unicode. A byte sequence that is not cp932 becomes U+FFFD.
QString FromCp932(std::string_view text);

// Unicode to cp932. A character that cp932 cannot hold becomes `replacement` (one byte).
// Half-width katakana stay half-width.
std::string ToCp932(const QString& text, char replacement = '_');

// UTF-8 (source literals, native names) to cp932, and back.
std::string Cp932FromUtf8(std::string_view utf8, char replacement = '_');
std::string Utf8FromCp932(std::string_view text);

// The text of a file that is either UTF-8 or cp932: UTF-8 when the bytes are valid UTF-8 (a
// byte-order mark is dropped), cp932 otherwise. Line ends are kept.
QString DecodeText(std::string_view bytes);

// True when every character of the UTF-8 text has a cp932 form.
bool FitsCp932(std::string_view utf8);

// Searches that step over double-byte characters as units, so that the trail byte of a
// double-byte character (which may be 0x5C "\" or 0x7C "|") is never taken for `c`.
// They return the byte offset of the match, or std::string_view::npos.
std::size_t FindChar(std::string_view text, char c, std::size_t from = 0);
std::size_t FindLastChar(std::string_view text, char c);
std::size_t FindText(std::string_view text, std::string_view needle, std::size_t from = 0);

// Number of bytes of the character that starts at `offset` (1 or 2).
std::size_t CharLength(std::string_view text, std::size_t offset);

// Upper-cases ASCII letters only; cp932 double-byte characters are left as they are.
std::string UpperAscii(std::string_view text);

} // namespace platform
