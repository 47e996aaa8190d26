#include "model/EntryOrder.h"

#include "model/FileEntry.h"
#include "platform/Text.h"

#include <algorithm>

namespace {

constexpr std::size_t kExtensionLetters = kEntryExtensionColumn + 1; // after the dot
constexpr std::size_t kExtensionLetterWidth = 3;
constexpr std::size_t kNameAndExtensionWidth = kEntryNameWidth + kEntryExtensionWidth;
constexpr std::size_t kDateWidth = 8;

unsigned char ByteAt(std::string_view line, std::size_t column)
{
    return column < line.size() ? static_cast<unsigned char>(line[column]) : 0;
}

// The bytes of a line as the orders compare them, column by column from `from` on: ASCII A-Z as
// a-z, every other byte as it is. Whether a byte is the second byte of a double-byte character
// (which may lie in 0x41-0x5A and is never folded) depends on everything before it, so the walk
// starts at the beginning of the line.
class ComparedBytes {
public:
    ComparedBytes(std::string_view line, std::size_t from)
        : line_(line)
    {
        while (column_ < from)
            Next();
    }

    unsigned char Next()
    {
        unsigned char byte = ByteAt(line_, column_++);
        bool trail = trail_;
        trail_ = !trail && platform::IsLeadByte(byte);
        return !trail && byte >= 'A' && byte <= 'Z' ? byte + ('a' - 'A') : byte;
    }

private:
    std::string_view line_;
    std::size_t column_ = 0;
    bool trail_ = false; // the next byte is the second one of a double-byte character
};

// The column ranges an order compares, in turn.
struct Range {
    std::size_t from;
    std::size_t width;
};

struct Ranges {
    Range first;
    Range second; // width 0 when there is none
    bool dated = false; // the first range is a date whose two-digit year needs its century
};

// The century a line's two-digit year stands for, as a byte that orders them: years 70-99 are
// 1970-1999, 00-69 2000-2069, so that the date order does not put 2027 before 1996.
unsigned char CenturyOf(std::string_view line)
{
    return ByteAt(line, kEntryDateColumn) >= '7' ? 19 : 20;
}

// The text ranges of an order; the size order of files has none (it compares values).
Ranges RangesOf(int sortMode, EntryPass pass)
{
    const Ranges byExtension
        = { { kExtensionLetters, kExtensionLetterWidth }, { kEntryNameColumn, kEntryNameWidth } };
    switch (sortMode) {
    case 1:
        return { { kEntryNameColumn, kNameAndExtensionWidth }, { 0, 0 } };
    case 2:
        return pass == EntryPass::Folders ? byExtension : Ranges { { 0, 0 }, { 0, 0 } };
    case 3:
        return { { kEntryDateColumn, kDateWidth }, { 0, 0 }, true };
    default:
        return byExtension;
    }
}

bool BySize(int sortMode, EntryPass pass)
{
    return sortMode == 2 && pass == EntryPass::Files;
}

// The compared bytes of a line packed into a 128-bit key, most significant first, so that two
// keys order as their byte ranges do. After a zero byte the rest of its range reads as zeros,
// which makes a comparison stop there just as the byte-wise one does. Every order's ranges
// together (with the date order's century) are at most 13 bytes.
struct Key {
    std::uint64_t high = 0;
    std::uint64_t low = 0;
    std::uint32_t index = 0;
};

void Push(Key& key, unsigned char byte, int& count)
{
    if (count < 8)
        key.high |= std::uint64_t(byte) << (8 * (7 - count));
    else
        key.low |= std::uint64_t(byte) << (8 * (15 - count));
    ++count;
}

Key MakeKey(std::string_view line, const Ranges& ranges)
{
    Key key;
    int count = 0;
    if (ranges.dated)
        Push(key, CenturyOf(line), count);
    for (const Range& range : { ranges.first, ranges.second }) {
        bool ended = false;
        ComparedBytes bytes(line, range.from);
        for (std::size_t i = 0; i < range.width; ++i) {
            unsigned char byte = ended ? 0 : bytes.Next();
            ended = ended || byte == 0;
            Push(key, byte, count);
        }
    }
    return key;
}

} // namespace

int CompareColumns(std::string_view a, std::string_view b, std::size_t from, std::size_t width)
{
    ComparedBytes left(a, from);
    ComparedBytes right(b, from);
    for (std::size_t i = 0; i < width; ++i) {
        unsigned char x = left.Next();
        unsigned char y = right.Next();
        if (x != y)
            return x < y ? -1 : 1;
        if (x == 0)
            return 0;
    }
    return 0;
}

int CompareEntries(std::string_view a, std::string_view b, int sortMode, EntryPass pass)
{
    if (BySize(sortMode, pass)) {
        std::uint64_t x = EntrySize(a);
        std::uint64_t y = EntrySize(b);
        return x < y ? -1 : x > y ? 1 : 0;
    }
    Ranges ranges = RangesOf(sortMode, pass);
    if (ranges.dated && CenturyOf(a) != CenturyOf(b))
        return CenturyOf(a) < CenturyOf(b) ? -1 : 1;
    int result = CompareColumns(a, b, ranges.first.from, ranges.first.width);
    if (result == 0 && ranges.second.width > 0)
        result = CompareColumns(a, b, ranges.second.from, ranges.second.width);
    return result;
}

std::vector<std::uint32_t> SortedOrder(const std::vector<std::string>& lines, int sortMode,
    EntryPass pass, const std::vector<std::uint64_t>* sizes)
{
    std::vector<Key> keys(lines.size());
    const bool bySize = BySize(sortMode, pass);
    const Ranges ranges = RangesOf(sortMode, pass);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (bySize) {
            keys[i].high = sizes && i < sizes->size() ? (*sizes)[i] : EntrySize(lines[i]);
        } else {
            keys[i] = MakeKey(lines[i], ranges);
        }
        keys[i].index = static_cast<std::uint32_t>(i);
    }
    std::sort(keys.begin(), keys.end(), [](const Key& x, const Key& y) {
        return x.high != y.high ? x.high < y.high : x.low < y.low;
    });
    std::vector<std::uint32_t> order(keys.size());
    for (std::size_t i = 0; i < keys.size(); ++i)
        order[i] = keys[i].index;
    return order;
}
