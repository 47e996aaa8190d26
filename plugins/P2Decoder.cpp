#include "plugins/P2Decoder.h"

#include "plugins/BitReader.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <functional>

namespace {

constexpr std::size_t kHeaderSize = 124;
constexpr std::size_t kBlockHeaderSize = 26;
// Blocks read at most; a file of more is taken for a broken one.
constexpr int kMostBlocks = 256;
// Room on both sides of a line for the chains that start at its edges.
constexpr int kMargin = 4;

enum class BlockForm { Arithmetic, Fast, RawBigEndian, RawLittleEndian };

struct P2Block {
    BlockForm form = BlockForm::RawBigEndian;
    bool transparent = false;
    std::uint32_t transparentColour = 0;
    int width = 0;
    int height = 0;
    int x = 0;
    int y = 0;
    std::span<const std::uint8_t> data;
};

struct P2File {
    int depth = 0;
    int channelBits = 0;
    int width = 0;
    int height = 0;
    std::vector<P2Block> blocks;
};

// The part of a block that lands on the picture, in the block's own coordinates: the lines
// decoded (those below the picture's last line never are), the first of them on the picture, and
// the columns on it.
struct BlockClip {
    int decodedLines = 0; // lines [0, decodedLines) are decoded
    int firstShown = 0; // lines [firstShown, decodedLines) are painted
    int left = 0; // columns [left, right) are painted
    int right = 0;

    bool Empty() const { return firstShown >= decodedLines || left >= right; }
    bool Shown(int y) const { return y >= firstShown; }
};

BlockClip ClipOf(const P2Block& block, int width, int height)
{
    return { std::min(block.height, height - block.y), std::max(0, -block.y), std::max(0, -block.x),
        std::min(block.width, width - block.x) };
}

// The pixels a decoder walks one at a time, and the stretches it passes over at once: the work of
// a file, which follows the part of its blocks on the picture and the length of their streams.
// Past the budget of a file the decode stops with what it has.
class StepBudget {
public:
    explicit StepBudget(std::int64_t budget)
        : left_(budget)
    {
    }

    void Take(std::int64_t steps = 1)
    {
        taken_ += steps;
        left_ -= steps;
    }
    bool Spent() const { return left_ <= 0; }
    std::int64_t Taken() const { return taken_; }

private:
    std::int64_t left_;
    std::int64_t taken_ = 0;
};

std::optional<BlockForm> FormOf(std::span<const std::uint8_t> id)
{
    static constexpr struct {
        const char* id;
        BlockForm form;
    } kForms[] = { { "P2SS", BlockForm::Arithmetic }, { "P2SF", BlockForm::Fast },
        { "P2BM", BlockForm::RawBigEndian }, { "P2BI", BlockForm::RawLittleEndian } };
    for (const auto& f : kForms) {
        if (std::memcmp(id.data(), f.id, 4) == 0)
            return f.form;
    }
    return std::nullopt;
}

// The header and the blocks of the file; blocks of a form not known are passed over. The
// picture is as large as the header says, or as the blocks reach.
std::optional<P2File> ReadFile(std::span<const std::uint8_t> file)
{
    if (file.size() < kHeaderSize || std::memcmp(file.data(), "P2DT", 4) != 0)
        return std::nullopt;
    P2File p2;
    p2.depth = Big16(file, 110);
    p2.channelBits = p2.depth / 3;
    p2.width = Big16(file, 116);
    p2.height = Big16(file, 118);
    if (p2.depth % 3 != 0 || p2.channelBits < 1 || p2.channelBits > 8)
        return std::nullopt;
    std::size_t at = Big32(file, 106); // the first block, after the colours and the comment
    for (int count = 0; count < kMostBlocks; ++count) {
        if (at + 8 > file.size() || file[at] == 0)
            break;
        const std::uint32_t size = Big32(file, at + 4);
        if (size < kBlockHeaderSize || at + size > file.size())
            return std::nullopt;
        const std::optional<BlockForm> form = FormOf(file.subspan(at, 4));
        if (form) {
            P2Block block;
            block.form = *form;
            block.transparent = Big16(file, at + 8) & 1;
            block.width = Big16(file, at + 10);
            block.height = Big16(file, at + 12);
            block.x = std::int16_t(Big16(file, at + 14));
            block.y = std::int16_t(Big16(file, at + 16));
            block.transparentColour = Big32(file, at + 18);
            block.data = file.subspan(at + kBlockHeaderSize, size - kBlockHeaderSize);
            if (block.width == 0 || block.height == 0)
                return std::nullopt;
            p2.width = std::max(p2.width, block.x + block.width);
            p2.height = std::max(p2.height, block.y + block.height);
            p2.blocks.push_back(block);
        }
        at += size;
    }
    if (p2.blocks.empty())
        return std::nullopt;
    return p2;
}

// A number shifted left by `count` bits, or right for a negative count.
std::uint32_t Shift(std::uint32_t value, int count)
{
    return count >= 0 ? value << count : value >> -count;
}

// A colour with its red and green fields exchanged: the coded forms keep green above red.
std::uint32_t ExchangeRedGreen(std::uint32_t colour, int bits)
{
    const std::uint32_t mask = (1u << bits) - 1;
    return ((colour << bits) & (mask << (bits * 2))) | ((colour >> bits) & (mask << bits))
        | (colour & mask);
}

// The three lines around the one being decoded, with the marks that chains leave on the lines
// below, each with kMargin spare entries on both sides.
class LineBuffers {
public:
    explicit LineBuffers(int width)
        : stride_(std::size_t(width) + 2 * kMargin)
        , pixels_(stride_ * 3)
        , marks_(stride_ * 2)
        , weights_(stride_ * 3)
    {
        for (int i = 0; i < 3; ++i) {
            pixel_[i] = pixels_.data() + stride_ * i + kMargin;
            weight_[i] = weights_.data() + stride_ * i + kMargin;
        }
        mark_[0] = marks_.data() + kMargin;
        mark_[1] = marks_.data() + stride_ + kMargin;
    }

    std::uint32_t* Above() { return pixel_[0]; }
    std::uint32_t* Now() { return pixel_[1]; }
    std::uint32_t* Below() { return pixel_[2]; }
    // A chain's mark on a pixel: 0 for none, -1 to -5 for the step that reached it.
    std::int16_t* MarksNow() { return mark_[0]; }
    std::int16_t* MarksBelow() { return mark_[1]; }
    // How many changes are near a pixel, which chooses the odds of a change there.
    std::int16_t* WeightsNow() { return weight_[0]; }
    std::int16_t* WeightsBelow() { return weight_[1]; }
    std::int16_t* WeightsTwoBelow() { return weight_[2]; }

    void NextLine()
    {
        std::rotate(pixel_.begin(), pixel_.begin() + 1, pixel_.end());
        std::swap(mark_[0], mark_[1]);
        std::rotate(weight_.begin(), weight_.begin() + 1, weight_.end());
    }

private:
    std::size_t stride_;
    std::vector<std::uint32_t> pixels_;
    std::vector<std::int16_t> marks_;
    std::vector<std::int16_t> weights_;
    std::array<std::uint32_t*, 3> pixel_ {};
    std::array<std::int16_t*, 2> mark_ {};
    std::array<std::int16_t*, 3> weight_ {};
};

using LineSink = std::function<void(int y, const std::uint32_t* line)>;

// ---- P2SF -------------------------------------------------------------------------------------

// The line being decoded and the one below it, which the chains of this line reach, each with
// the marks of the chained pixels on it and a list of where they are. A line is cleared by its
// list, so that a line without chains costs nothing however wide the block.
class ChainedLines {
public:
    explicit ChainedLines(int width)
        : pixels_(2, std::vector<std::uint32_t>(std::size_t(width) + 2 * kMargin))
        , marks_(2, std::vector<char>(std::size_t(width) + 2 * kMargin))
        , marked_(2)
    {
    }

    std::uint32_t* Now() { return pixels_[now_].data() + kMargin; }
    bool Chained(int x) const { return marks_[now_][std::size_t(x + kMargin)] != 0; }
    // The first chained pixel at or after x on this line, or `end` when none is before it.
    int NextChained(int x, int end)
    {
        const std::vector<int>& marked = marked_[now_];
        while (next_ < marked.size() && marked[next_] < x)
            ++next_;
        return next_ < marked.size() ? std::min(marked[next_], end) : end;
    }
    void ChainBelow(int x, std::uint32_t colour)
    {
        const int below = 1 - now_;
        pixels_[below][std::size_t(x + kMargin)] = colour;
        char& mark = marks_[below][std::size_t(x + kMargin)];
        if (!mark)
            marked_[below].push_back(x);
        mark = 1;
    }

    // The line below becomes the one decoded, its chained pixels in order; the new line below
    // starts without any.
    void NextLine()
    {
        now_ = 1 - now_;
        std::sort(marked_[now_].begin(), marked_[now_].end());
        next_ = 0;
        const int below = 1 - now_;
        for (const int x : marked_[below])
            marks_[below][std::size_t(x + kMargin)] = 0;
        marked_[below].clear();
    }

private:
    std::vector<std::vector<std::uint32_t>> pixels_;
    std::vector<std::vector<char>> marks_;
    std::vector<std::vector<int>> marked_;
    int now_ = 0;
    std::size_t next_ = 0;
};

class FastLines {
public:
    FastLines(const P2Block& block, int depth, const BlockClip& clip, StepBudget& budget)
        : block_(block)
        , depth_(depth)
        , clip_(clip)
        , budget_(budget)
        , bits_(block.data)
        , lines_(block.width)
        , cache_(256 * kCacheSize)
    {
    }

    void Decode(const LineSink& sink)
    {
        std::uint32_t colour = 0;
        NextRun();
        for (int y = 0; y < clip_.decodedLines && !bits_.Exhausted() && !budget_.Spent(); ++y) {
            const bool shown = clip_.Shown(y);
            for (int x = 0; x < block_.width; budget_.Take())
                x = Pixels(x, colour, shown);
            if (shown)
                sink(y, lines_.Now());
            lines_.NextLine();
        }
    }

private:
    static constexpr int kCacheSize = 64;
    // A run of 1023 changes means that only chains follow, for the next 1023 chained pixels.
    static constexpr std::int64_t kChainsOnly = 1023;

    // The pixels from x on: one chained pixel or change, or the stretch of the colour before them
    // up to the next one, painted only where the line is shown. Returns the pixel after them.
    int Pixels(int x, std::uint32_t& colour, bool shown)
    {
        std::uint32_t* now = lines_.Now();
        if (lines_.Chained(x)) {
            colour = now[x];
            Chain(x, colour);
            if (chainsLeft_ > 0 && --chainsLeft_ == 0)
                NextRun();
            return x + 1;
        }
        if (chainsLeft_ == 0 && untilChange_ == 0) {
            colour = now[x] = ReadColour(colour);
            Chain(x, colour);
            NextRun();
            return x + 1;
        }
        int end = lines_.NextChained(x, block_.width);
        if (chainsLeft_ == 0) {
            end = int(std::min<std::int64_t>(end, x + untilChange_));
            untilChange_ -= end - x;
        }
        if (shown && std::max(x, clip_.left) < std::min(end, clip_.right))
            std::fill(now + std::max(x, clip_.left), now + std::min(end, clip_.right), colour);
        return end;
    }

    // The pixels before the next change: n ones and n bits, 2^n - 1 plus those bits. More than 30
    // ones: no change follows in the block.
    void NextRun()
    {
        int ones = 0;
        while (bits_.Bit()) {
            if (++ones > 30) {
                untilChange_ = std::int64_t(block_.width) * block_.height;
                return;
            }
        }
        untilChange_ = ones == 0 ? 0 : std::int64_t(bits_.Bits(ones)) + (1 << ones) - 1;
        if (untilChange_ == kChainsOnly)
            chainsLeft_ = kChainsOnly;
        else if (untilChange_ > kChainsOnly)
            --untilChange_;
    }

    // A chain from pixel x down to the line below: "0" none, "11" straight down, "1011" one
    // left, "1010" two left, "1001" one right, "1000" two right.
    void Chain(int x, std::uint32_t colour)
    {
        if (!bits_.Bit())
            return;
        int step = 0;
        if (!bits_.Bit())
            step = bits_.Bit() ? (bits_.Bit() ? -1 : -2) : (bits_.Bit() ? 1 : 2);
        lines_.ChainBelow(x + step, colour);
    }

    // A new colour, or one of the last 64 seen after the colour before it.
    std::uint32_t ReadColour(std::uint32_t before)
    {
        const int bits = depth_ / 3;
        const std::uint32_t key = Shift(ExchangeRedGreen(before, bits), 8 - depth_) & 0xFF;
        std::uint32_t* cache = &cache_[key * kCacheSize];
        std::uint16_t& newest = newest_[key];
        if (!bits_.Bit()) {
            newest = (newest - 1) & (kCacheSize - 1);
            cache[newest] = ExchangeRedGreen(bits_.Bits(depth_), bits);
            return cache[newest];
        }
        return cache[(newest + bits_.Bits(6)) & (kCacheSize - 1)];
    }

    const P2Block& block_;
    int depth_;
    const BlockClip& clip_;
    StepBudget& budget_;
    BitReader bits_;
    ChainedLines lines_;
    std::vector<std::uint32_t> cache_;
    std::array<std::uint16_t, 256> newest_ {};
    std::int64_t untilChange_ = 0;
    std::int64_t chainsLeft_ = 0;
};

// ---- P2SS -------------------------------------------------------------------------------------

// The binary arithmetic decoder: 128 contexts, whose odds come from the table at the start of
// the block and are scaled by the width of the interval.
class ArithmeticBits {
public:
    explicit ArithmeticBits(std::span<const std::uint8_t> data)
        : bits_(data, 256)
    {
        for (int i = 0; i < 16384; ++i) {
            const std::uint32_t odds = Big16(data, std::size_t(i & 127) * 2);
            scaled_[i] = std::uint16_t(std::max<std::uint32_t>(1, (i / 128 + 128) * odds / 256));
        }
        value_ = bits_.Bits(16);
        broken_ = value_ >= range_;
    }

    bool Broken() const { return broken_ || bits_.Exhausted(); }

    bool Bit(int context)
    {
        if (broken_)
            return false;
        const std::uint32_t split = scaled_[((range_ & 0x7F00) >> 1) + (context & 127)];
        const bool one = value_ >= split;
        if (one) {
            value_ -= split;
            range_ -= split;
        } else {
            range_ = split;
        }
        while (!(range_ & 0x8000)) {
            value_ = value_ * 2 + bits_.Bits(1);
            range_ *= 2;
        }
        broken_ = value_ >= range_;
        return one;
    }

    // A number of 0 to 255: which of contexts c to c + 7 first says 1 gives its range (0, 1-2,
    // 3-6, ...), contexts c + 8 upwards the bits within it, lowest first; none says 255.
    int Number(int context)
    {
        for (int k = 0; k < 8; ++k) {
            if (!Bit(context + k))
                continue;
            int n = (1 << k) - 1;
            for (int i = 0; i < k; ++i)
                n += Bit(context + 8 + i) << i;
            return n;
        }
        return 255;
    }

private:
    BitReader bits_;
    std::array<std::uint16_t, 16384> scaled_ {};
    std::uint32_t range_ = 0xFFFF;
    std::uint32_t value_ = 0;
    bool broken_ = false;
};

class ArithmeticLines {
public:
    ArithmeticLines(const P2Block& block, int depth, const BlockClip& clip, StepBudget& budget)
        : block_(block)
        , clip_(clip)
        , budget_(budget)
        , bits_(depth / 3)
        , maximum_((1u << bits_) - 1)
        , coder_(block.data)
        , lines_(block.width)
        , cache_(512 * kCacheSize)
    {
    }

    void Decode(const LineSink& sink)
    {
        // The block's own last line codes no chains, whether or not it is decoded.
        const int last = block_.height - 1;
        for (int y = 0; y < clip_.decodedLines && !coder_.Broken() && !budget_.Spent(); ++y) {
            budget_.Take(block_.width);
            std::uint32_t colour = y == 0 ? 0 : lines_.Above()[block_.width - 1];
            std::uint32_t* now = lines_.Now();
            now[-1] = colour;
            std::fill_n(lines_.MarksBelow(), block_.width, 0);
            std::fill_n(lines_.WeightsTwoBelow(), block_.width, 0);
            for (int x = 0; x < block_.width; ++x) {
                if (lines_.MarksNow()[x] < 0) {
                    colour = now[x];
                } else if (coder_.Bit(lines_.WeightsNow()[x])) {
                    Weigh(x);
                    colour = now[x] = ReadColour(x);
                } else {
                    now[x] = colour;
                    continue;
                }
                if (y < last)
                    Chain(x, colour);
            }
            if (clip_.Shown(y))
                sink(y, now);
            lines_.NextLine();
        }
    }

private:
    static constexpr int kCacheSize = 32;

    // A change makes changes near it likelier: on its right on this line, and around it on the
    // next two.
    void Weigh(int x)
    {
        std::int16_t* now = lines_.WeightsNow();
        std::int16_t* below = lines_.WeightsBelow();
        std::int16_t* twoBelow = lines_.WeightsTwoBelow();
        ++now[x + 1];
        ++now[x + 2];
        for (int dx = -1; dx <= 1; ++dx) {
            ++below[x + dx];
            ++twoBelow[x + dx];
        }
    }

    // A chain from pixel x to the line below: none, down, one left, one right, two left or two
    // right, in contexts chosen by the step that brought the chain here.
    void Chain(int x, std::uint32_t colour)
    {
        static constexpr int kSteps[5] = { 0, -1, 1, -2, 2 };
        int context = 80 + 6 * -lines_.MarksNow()[x];
        if (coder_.Bit(context++))
            return;
        int k = 0;
        while (k < 4 && !coder_.Bit(context++))
            ++k;
        lines_.Below()[x + kSteps[k]] = colour;
        lines_.MarksBelow()[x + kSteps[k]] = std::int16_t(-(k + 1));
    }

    // One channel of a new colour, coded around the value `expected`: 0 is the expected value,
    // odd numbers above it and even ones below, alternating while both sides have room.
    std::uint32_t Channel(int context, int expected)
    {
        const int n = coder_.Number(context);
        const int room = int(maximum_);
        int value;
        if (expected > room / 2)
            value = n > (room - expected) * 2 ? room - n
                                              : (n & 1 ? n / 2 + expected + 1 : expected - n / 2);
        else
            value = n > expected * 2 ? n : (n & 1 ? n / 2 + expected + 1 : expected - n / 2);
        return std::uint32_t(std::clamp(value, 0, room));
    }

    std::uint32_t Field(std::uint32_t colour, int field) const
    {
        return (colour >> (bits_ * field)) & maximum_;
    }

    // The colour of a change at x: from the cache of the colour above it, or new, coded against
    // the average of the pixels above and to the left.
    std::uint32_t ReadColour(int x)
    {
        const std::uint32_t above = lines_.Above()[x];
        std::uint32_t key = (Shift(above, -(bits_ - 3) * 3) & 0x1C0)
            | (Shift(above, -(bits_ - 3) * 2) & 0x038) | (Shift(above, -(bits_ - 3)) & 0x007);
        if (bits_ == 5)
            key = ExchangeRedGreen(key, 3);
        std::uint32_t* cache = &cache_[key * kCacheSize];
        std::uint16_t& newest = newest_[key];
        if (coder_.Bit(hitContext_)) {
            hitContext_ = 16;
            const std::uint32_t left = lines_.Now()[x - 1];
            const int red = int(Field(above, 2) + Field(left, 2)) / 2;
            const int green = int(Field(above, 1) + Field(left, 1)) / 2;
            const int blue = int(Field(above, 0) + Field(left, 0)) / 2;
            const int green0 = int(Channel(32, green));
            const int room = int(maximum_);
            const int red0 = int(Channel(48, std::clamp(red + green0 - green, 0, room)));
            const int blue0 = int(Channel(64, std::clamp(blue + green0 - green, 0, room)));
            newest = (newest - 1) & (kCacheSize - 1);
            cache[newest] = std::uint32_t(red0) << (bits_ * 2) | std::uint32_t(green0) << bits_
                | std::uint32_t(blue0);
            return cache[newest];
        }
        hitContext_ = 15;
        const int n = coder_.Number(17);
        const int half = (newest + n / 2) & (kCacheSize - 1);
        const int found = (newest + n) & (kCacheSize - 1);
        const std::uint32_t colour = cache[found];
        cache[found] = cache[half];
        cache[half] = cache[newest];
        cache[newest] = colour;
        return colour;
    }

    const P2Block& block_;
    const BlockClip& clip_;
    StepBudget& budget_;
    int bits_;
    std::uint32_t maximum_;
    ArithmeticBits coder_;
    LineBuffers lines_;
    std::vector<std::uint32_t> cache_;
    std::array<std::uint16_t, 512> newest_ {};
    int hitContext_ = 16;
};

// ---- P2BM, P2BI -------------------------------------------------------------------------------

// Raw lines of 1, 2 or 3 bytes a pixel; 15-bit pixels are stored as X68000 words, green above
// red and a low intensity bit that is dropped.
void RawLines(const P2Block& block, int depth, const BlockClip& clip, StepBudget& budget,
    const LineSink& sink)
{
    const int bytes = (depth + 7) / 8;
    const std::size_t lineBytes = std::size_t(block.width) * bytes;
    std::vector<std::uint32_t> line(block.width);
    for (int y = clip.firstShown; y < clip.decodedLines && !budget.Spent(); ++y) {
        const std::size_t start = std::size_t(y) * lineBytes;
        if (start + lineBytes > block.data.size())
            return;
        budget.Take(clip.right - clip.left);
        for (int x = clip.left; x < clip.right; ++x) {
            const std::size_t at = start + std::size_t(x) * bytes;
            std::uint32_t pixel = 0;
            if (bytes == 3)
                pixel = std::uint32_t(block.data[at]) << 16 | Big16(block.data, at + 1);
            else if (bytes == 2)
                pixel = block.form == BlockForm::RawBigEndian ? Big16(block.data, at)
                                                              : Little16(block.data, at);
            else
                pixel = block.data[at];
            if (bytes == 2 && depth == 15)
                pixel = ExchangeRedGreen(pixel >> 1, 5);
            line[x] = pixel;
        }
        sink(y, line.data());
    }
}

void DecodeBlock(const P2Block& block, int depth, const BlockClip& clip, StepBudget& budget,
    const LineSink& sink)
{
    switch (block.form) {
    case BlockForm::Arithmetic:
        ArithmeticLines(block, depth, clip, budget).Decode(sink);
        return;
    case BlockForm::Fast:
        FastLines(block, depth, clip, budget).Decode(sink);
        return;
    default:
        RawLines(block, depth, clip, budget, sink);
    }
}

// The work a file may take: every pixel of the picture walked many times over (blocks lie on it
// whole unless they start above or left of it), which no file of sound blocks reaches.
constexpr std::int64_t kStepsPerPixel = 16;
constexpr std::int64_t kLeastSteps = std::int64_t { 1 } << 22;

} // namespace

RetroDecoded DecodeP2Counted(std::span<const std::uint8_t> file, std::int64_t& steps)
{
    const std::optional<P2File> p2 = ReadFile(file);
    if (!p2)
        return std::nullopt;
    if (!RetroSizeAllowed(p2->width, p2->height))
        return RetroRefusedSize(p2->width, p2->height);
    RetroPicture picture;
    picture.width = p2->width;
    picture.height = p2->height;
    // What no block covers, and a block's transparent pixels with none below, show white.
    picture.pixels.assign(std::size_t(p2->width) * p2->height * 3, 255);
    const int bits = p2->channelBits;
    const std::uint32_t mask = (1u << bits) - 1;
    StepBudget budget(
        std::max(kLeastSteps, kStepsPerPixel * std::int64_t(picture.width) * picture.height));
    for (const P2Block& block : p2->blocks) {
        const BlockClip clip = ClipOf(block, picture.width, picture.height);
        if (clip.Empty())
            continue;
        DecodeBlock(block, p2->depth, clip, budget, [&](int y, const std::uint32_t* line) {
            const std::size_t row = std::size_t(block.y + y) * picture.width;
            for (int x = clip.left; x < clip.right; ++x) {
                if (block.transparent && line[x] == block.transparentColour)
                    continue;
                std::uint8_t* out = &picture.pixels[(row + std::size_t(block.x + x)) * 3];
                out[0] = WidenChannel((line[x] >> (bits * 2)) & mask, bits);
                out[1] = WidenChannel((line[x] >> bits) & mask, bits);
                out[2] = WidenChannel(line[x] & mask, bits);
            }
        });
    }
    steps = budget.Taken();
    return picture;
}

RetroDecoded DecodeP2(std::span<const std::uint8_t> file)
{
    std::int64_t steps = 0;
    return DecodeP2Counted(file, steps);
}
