#include "model/FileEntry.h"

#include "platform/Text.h"

#include <cstdio>

namespace {

constexpr std::uint8_t kReadOnly = 0x01;
constexpr std::uint8_t kHidden = 0x02;
constexpr std::uint8_t kSystem = 0x04;
constexpr std::uint8_t kFolder = 0x10;
constexpr std::uint8_t kArchive = 0x20;

// The longest prefix of `text` of at most `limit` bytes that does not split a double-byte
// character.
std::string_view Prefix(std::string_view text, std::size_t limit)
{
    std::size_t end = 0;
    while (end < text.size()) {
        std::size_t next = end + platform::CharLength(text, end);
        if (next > limit)
            break;
        end = next;
    }
    return text.substr(0, end);
}

void AppendPadded(std::string& line, std::string_view text, std::size_t width)
{
    line.append(text);
    line.append(width - text.size(), ' ');
}

// A date or time part in two digits; parts outside 0-99 cannot come from a real time stamp, and
// are folded so that the columns never shift.
int TwoDigits(int value)
{
    return ((value % 100) + 100) % 100;
}

// Column `column` of a line read as blank-filled.
char At(std::string_view line, std::size_t column)
{
    return column < line.size() ? line[column] : ' ';
}

// Columns [from, from + width) up to the first blank.
std::string Field(std::string_view line, std::size_t from, std::size_t width)
{
    std::string field;
    for (std::size_t column = from; column < from + width; ++column) {
        char c = At(line, column);
        if (c == ' ')
            break;
        field.push_back(c);
    }
    return field;
}

} // namespace

std::string EntrySizeText(std::uint64_t size)
{
    char text[32];
    if (size < 100000000u) {
        std::snprintf(text, sizeof text, "%8llu", static_cast<unsigned long long>(size));
        return text;
    }
    // Rounded up, as "ls -lh" does: then a shown size is never below the real one and never
    // below a smaller size shown in a smaller unit, so the size columns keep their order.
    // 2^64 - 1 bytes is 16384 "P", so some unit always fits seven digits.
    static constexpr char kUnits[] = "KMGTPE";
    for (std::size_t step = 0; kUnits[step] != 0; ++step) {
        const int shift = 10 * static_cast<int>(step + 1);
        const std::uint64_t unit = 1ull << shift;
        const std::uint64_t value = (size >> shift) + ((size & (unit - 1)) != 0 ? 1 : 0);
        const char unitLetter = kUnits[step];
        if (value < 10000000u) {
            std::snprintf(
                text, sizeof text, "%7llu%c", static_cast<unsigned long long>(value), unitLetter);
            return text;
        }
    }
    return "       E"; // not reached
}

std::uint64_t EntrySize(std::string_view line)
{
    if (line.size() < kEntrySizeColumn + kEntrySizeWidth)
        return 0;
    std::uint64_t value = 0;
    std::string_view column = line.substr(kEntrySizeColumn, kEntrySizeWidth);
    for (char c : column) {
        if (c >= '0' && c <= '9')
            value = value * 10 + static_cast<std::uint64_t>(c - '0');
    }
    static constexpr std::string_view kUnits = "KMGTPE";
    std::size_t unit = kUnits.find(column.back());
    if (unit != std::string_view::npos) {
        const int shift = 10 * static_cast<int>(unit + 1);
        if (value > (~std::uint64_t(0) >> shift))
            return ~std::uint64_t(0); // 16384P is 2^64: the largest size there is
        value <<= shift;
    }
    return value;
}

std::string MakeEntry(const EntrySource& source)
{
    std::string line;
    line.reserve(kEntryLength);
    const std::uint8_t a = source.attributes;
    line.push_back(a & kFolder ? 'D' : '_');
    line.push_back(a & kSystem ? 'S' : '_');
    line.push_back(a & kHidden ? 'H' : '_');
    line.push_back(a & kReadOnly ? 'R' : '_');
    line.push_back(a & kArchive ? 'A' : '_');
    line.push_back(':');

    std::string_view name = source.name;
    std::string_view base = name;
    std::string_view extension;
    if (name != "..") {
        std::size_t dot = platform::FindChar(name, '.');
        if (dot != std::string_view::npos) {
            base = name.substr(0, dot);
            extension = name.substr(dot);
        }
    }
    AppendPadded(line, Prefix(base, kEntryNameWidth - 1), kEntryNameWidth);
    AppendPadded(line, Prefix(extension, kEntryExtensionWidth), kEntryExtensionWidth);
    line.push_back(' ');
    if (a & kFolder)
        line.append(kEntrySizeWidth, ' ');
    else
        line.append(EntrySizeText(source.size));

    char stamp[32];
    std::snprintf(stamp, sizeof stamp, " %02d-%02d-%02d %02d:%02d", TwoDigits(source.year),
        TwoDigits(source.month), TwoDigits(source.day), TwoDigits(source.hour),
        TwoDigits(source.minute));
    line.append(stamp);
    return line;
}

EntryKind EntryKindOf(std::string_view line)
{
    if (At(line, kEntryNameColumn) == '.' && At(line, kEntryNameColumn + 1) == '.'
        && At(line, kEntryNameColumn + 2) == ' ')
        return EntryKind::Parent;
    return At(line, 0) == 'D' ? EntryKind::Folder : EntryKind::File;
}

ParsedEntry ParseEntry(std::string_view line)
{
    ParsedEntry entry;
    entry.kind = EntryKindOf(line);
    for (std::size_t column = 0; column < 5; ++column)
        entry.attributes.push_back(At(line, column));
    entry.name = Field(line, kEntryNameColumn, kEntryNameWidth);
    entry.extension = Field(line, kEntryExtensionColumn, kEntryExtensionWidth);
    if (line.size() > kEntryNameColumn)
        entry.display = std::string(line.substr(kEntryNameColumn));
    return entry;
}
