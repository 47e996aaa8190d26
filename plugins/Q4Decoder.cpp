#include "plugins/Q4Decoder.h"

#include "plugins/BitReader.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr std::size_t kHeaderSize = 16;
constexpr std::size_t kBlockHeadSize = 6;
constexpr std::size_t kPixels = std::size_t(kQ4Width) * kQ4Height;

// Header flags that each add one block after the colour table; what those blocks hold is not
// needed for the picture, and they are skipped.
constexpr std::uint8_t kExtraBlockFlags[] = { 0x02, 0x08 };

// Stage 1: the LZW codes. Values 0 and 1 of the code stream end the block and widen the codes;
// any other value v is code v - 2. Codes up to kRunEscape are symbols, the dictionary follows.
constexpr int kFirstWidth = 3;
constexpr int kWidestWidth = 16;
constexpr std::uint32_t kEndValue = 0;
constexpr std::uint32_t kWidenValue = 1;
constexpr std::uint8_t kRunEscape = 16;
constexpr std::uint32_t kFirstEntry = 17;

// Stage 2: a run is kRunEscape, r (0 first for a new colour, then the colour and r), and a last
// symbol n: r * kRunUnit + n pixels.
constexpr std::uint32_t kRunUnit = 17;

// The colour table: 16 entries of 6 symbols, red, green and blue the symbols 1, 3 and 5 of an
// entry; a pixel value names the entry with its bits 0-1 moved up by one and its bit 2 down to
// bit 0.
constexpr int kColours = 16;
constexpr std::size_t kEntrySymbols = 6;
constexpr std::size_t kTableSymbols = kColours * kEntrySymbols;
constexpr std::uint8_t kFileEntry[kColours]
    = { 0, 2, 4, 6, 1, 3, 5, 7, 8, 10, 12, 14, 9, 11, 13, 15 };

// A sound stream never codes more than 5 symbols a pixel (a run with a new colour), and the last
// code of a block may add one dictionary string beyond its pixels: a block is given up to twice
// that, so that a broken stream of strings that paint nothing cannot take time without end.
constexpr std::size_t kSymbolsPerPixel = 10;
constexpr std::size_t kSymbolSlack = 64;

bool IsQ4Header(std::span<const std::uint8_t> file)
{
    if (file.size() < kHeaderSize || file[0] != 0x1A
        || std::memcmp(file.data() + 11, "MAJYO", 5) != 0)
        return false;
    const bool bytesOneAndThreeAreBits = file[1] <= 1 && file[3] <= 1;
    return file[2] == 2 || bytesOneAndThreeAreBits;
}

// One block of the file: its code limit, its pixel count (stored halved) and its data, cut to the
// file's end.
struct Q4Block {
    std::uint16_t codeLimit = 0;
    std::size_t pixels = 0;
    std::span<const std::uint8_t> data;
};

// The block at `at`, and `at` moved past it; none when the file ends before the block's head.
std::optional<Q4Block> NextBlock(std::span<const std::uint8_t> file, std::size_t& at)
{
    if (at + kBlockHeadSize > file.size())
        return std::nullopt;
    const std::size_t length = Little16(file, at);
    Q4Block block;
    block.codeLimit = Little16(file, at + 2);
    block.pixels = std::size_t(Little16(file, at + 4)) * 2;
    const std::size_t start = at + kBlockHeadSize;
    block.data = file.subspan(start, std::min(length, file.size() - start));
    at = start + length;
    return block;
}

// A dictionary string: the string of `prefix` followed by `symbol`.
struct Entry {
    std::uint32_t prefix = 0;
    std::uint8_t symbol = 0;
    std::uint8_t first = 0;
    std::uint32_t length = 1;
};

// Stage 1: the symbols of a block's LZW stream, at most `most` of them. The stream ends at value
// 0, at the end of the data, after the block's code limit (taken as a count of the codes that
// stand for strings, the larger reading, since the pixel count ends a sound block first), and at
// a code that names no entry yet.
std::vector<std::uint8_t> ReadSymbols(const Q4Block& block, std::size_t most)
{
    std::vector<Entry> entries(kFirstEntry);
    for (std::uint32_t i = 0; i < kFirstEntry; ++i)
        entries[i] = { 0, std::uint8_t(i), std::uint8_t(i), 1 };
    std::vector<std::uint8_t> symbols;
    BitReader bits(block.data);
    int width = kFirstWidth;
    std::uint32_t previous = 0;
    for (std::uint32_t codes = 0; codes < block.codeLimit && symbols.size() < most;) {
        const std::uint32_t value = bits.Bits(width);
        if (bits.Exhausted() || value == kEndValue)
            break;
        if (value == kWidenValue) {
            width = std::min(width + 1, kWidestWidth);
            continue;
        }
        const std::uint32_t code = value - 2;
        // Every code makes an entry, completed by the first symbol of the code after it; a code
        // may name the entry still waiting for that symbol, whose first symbol is its prefix's.
        if (code >= kFirstEntry + codes)
            break;
        if (codes > 0) {
            const Entry before = entries[previous];
            const std::uint8_t first = code < entries.size() ? entries[code].first : before.first;
            entries.push_back({ previous, first, before.first, before.length + 1 });
        }
        const Entry& entry = entries[code];
        const std::size_t end = symbols.size() + entry.length;
        symbols.resize(end);
        for (std::uint32_t at = code, i = 0; i < entry.length; ++i, at = entries[at].prefix)
            symbols[end - 1 - i] = entries[at].symbol;
        previous = code;
        ++codes;
    }
    symbols.resize(std::min(symbols.size(), most));
    return symbols;
}

// Stage 2: the pixels of an image block's symbols into `out`, at most out.size() of them; the
// pixels its symbols do not reach keep index 0.
void PaintRuns(const std::vector<std::uint8_t>& symbols, std::span<std::uint8_t> out)
{
    std::size_t at = 0;
    std::size_t next = 0;
    std::uint8_t repeat = 0;
    auto take = [&](std::uint8_t& symbol) {
        if (next == symbols.size())
            return false;
        symbol = symbols[next++];
        return true;
    };
    std::uint8_t symbol = 0;
    while (at < out.size() && take(symbol)) {
        if (symbol != kRunEscape) {
            out[at++] = symbol;
            continue;
        }
        std::uint8_t r = 0;
        std::uint8_t n = 0;
        if (!take(r))
            return;
        if (r == 0) {
            // A repeat colour must be a pixel value; anything else is a broken stream.
            if (!take(repeat) || repeat == kRunEscape || !take(r))
                return;
        }
        if (!take(n))
            return;
        const std::size_t count = std::min<std::size_t>(r * kRunUnit + n, out.size() - at);
        std::fill_n(out.begin() + std::ptrdiff_t(at), count, repeat);
        at += count;
    }
}

// The colours of the table's symbols, 4-bit channels widened.
std::vector<RetroColour> ColoursOf(const std::vector<std::uint8_t>& table)
{
    auto channel = [&](std::size_t entry, std::size_t symbol) {
        const std::uint8_t value = table[entry * kEntrySymbols + symbol];
        return WidenChannel(std::min<std::uint8_t>(value, 15), 4);
    };
    std::vector<RetroColour> colours(kColours);
    for (int v = 0; v < kColours; ++v)
        colours[v]
            = { channel(kFileEntry[v], 1), channel(kFileEntry[v], 3), channel(kFileEntry[v], 5) };
    return colours;
}

} // namespace

RetroDecoded DecodeQ4(std::span<const std::uint8_t> file)
{
    if (!IsQ4Header(file))
        return std::nullopt;
    std::size_t at = kHeaderSize;
    const std::optional<Q4Block> table = NextBlock(file, at);
    if (!table)
        return std::nullopt;
    const std::vector<std::uint8_t> tableSymbols = ReadSymbols(*table, kTableSymbols);
    if (tableSymbols.size() < kTableSymbols)
        return std::nullopt;
    for (const std::uint8_t flag : kExtraBlockFlags) {
        if ((file[4] & flag) && !NextBlock(file, at))
            return std::nullopt;
    }

    RetroPicture picture;
    picture.width = kQ4Width;
    picture.height = kQ4Height;
    picture.colours = ColoursOf(tableSymbols);
    picture.pixels.assign(kPixels, 0);
    const std::span<std::uint8_t> pixels(picture.pixels);
    std::size_t painted = 0;
    bool anyBlock = false;
    while (painted < kPixels) {
        const std::optional<Q4Block> block = NextBlock(file, at);
        if (!block)
            break;
        anyBlock = true;
        const std::span<std::uint8_t> out
            = pixels.subspan(painted, std::min(block->pixels, kPixels - painted));
        if (!out.empty())
            PaintRuns(ReadSymbols(*block, out.size() * kSymbolsPerPixel + kSymbolSlack), out);
        painted += out.size();
    }
    if (!anyBlock)
        return std::nullopt;
    return picture;
}
