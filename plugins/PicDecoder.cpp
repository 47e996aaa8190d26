#include "plugins/PicDecoder.h"

#include "plugins/BitReader.h"

#include <array>
#include <cstring>

namespace {

// The machines a header names.
enum class Machine { X68000 = 0x0, Pc88Va = 0x1, FmTowns = 0x2, Macintosh = 0x3, Other = 0xF };

// How the colours of one file are stored.
struct ColourForm {
    int codeBits = 0; // of a colour code in the stream
    bool indexed = false; // a code is an index into the colour table
    bool cached = false; // colours come through the cache of recent colours
    int greenBits = 0;
    int redBits = 0;
    int blueBits = 0;
    int intensityBits = 0; // a low bit shared by the three channels (X68000)
    bool redFirst = false; // red before green (Macintosh)
};

// A change not yet known: the pixel repeats the colour before it.
constexpr std::uint32_t kNoChange = 0xFFFFFFFF;

constexpr int kCacheSize = 128;

// The colour form of a machine and depth, or none for a combination no writer made. Files of
// the "other" kind carry their channel width for tables in the stream; `tableBits` reads it.
std::optional<ColourForm> FormOf(Machine machine, int mode, int depth)
{
    ColourForm form;
    form.codeBits = depth;
    auto channels = [&form](int green, int red, int blue, int intensity = 0) {
        form.greenBits = green;
        form.redBits = red;
        form.blueBits = blue;
        form.intensityBits = intensity;
    };
    switch (machine) {
    case Machine::X68000:
        if (mode != 0)
            return std::nullopt;
        if (depth == 4 || depth == 8)
            form.indexed = true;
        else if (depth == 15 || depth == 16)
            form.cached = true;
        else
            return std::nullopt;
        channels(5, 5, 5, depth == 15 ? 0 : 1);
        return form;
    case Machine::Pc88Va:
        if (mode & 0x2)
            return std::nullopt; // the tiled 256-colour mode
        if (depth == 8)
            channels(3, 3, 2);
        else if (depth == 12)
            channels(4, 4, 4);
        else if (depth == 16)
            channels(6, 5, 5);
        else
            return std::nullopt;
        form.cached = depth != 8;
        return form;
    case Machine::FmTowns:
        if (depth != 15 || (mode != 0x5 && mode != 0xC))
            return std::nullopt;
        form.cached = true;
        channels(5, 5, 5);
        return form;
    case Machine::Macintosh:
        if (depth != 15)
            return std::nullopt;
        form.redFirst = true;
        channels(5, 5, 5);
        return form;
    case Machine::Other:
        if (mode != 0x0 && mode != 0x1 && mode != 0xF)
            return std::nullopt;
        if (depth == 4 || depth == 8)
            form.indexed = true;
        else if (depth == 12)
            channels(4, 4, 4);
        else if (depth == 15 || depth == 16)
            channels(5, 5, 5, depth == 16 ? 1 : 0);
        else if (depth == 24)
            channels(8, 8, 8);
        else
            return std::nullopt;
        form.cached = !form.indexed;
        return form;
    }
    return std::nullopt;
}

// One stored colour as 0x00RRGGBB.
std::uint32_t ReadRgb(BitReader& bits, const ColourForm& form)
{
    std::uint32_t red = 0;
    std::uint32_t green = 0;
    if (form.redFirst) {
        red = bits.Bits(form.redBits);
        green = bits.Bits(form.greenBits);
    } else {
        green = bits.Bits(form.greenBits);
        red = bits.Bits(form.redBits);
    }
    std::uint32_t blue = bits.Bits(form.blueBits);
    const int extra = form.intensityBits;
    if (extra > 0) {
        const std::uint32_t intensity = bits.Bits(extra);
        red = red << extra | intensity;
        green = green << extra | intensity;
        blue = blue << extra | intensity;
    }
    return std::uint32_t(WidenChannel(red, form.redBits + extra)) << 16
        | std::uint32_t(WidenChannel(green, form.greenBits + extra)) << 8
        | WidenChannel(blue, form.blueBits + extra);
}

// The recent colours: 128 slots named by their number in the stream, reused oldest first. A
// colour taken from a slot becomes the newest.
class ColourCache {
public:
    ColourCache()
    {
        for (int i = 0; i < kCacheSize; ++i) {
            newer_[i] = (i + 1) % kCacheSize;
            older_[i] = (i + kCacheSize - 1) % kCacheSize;
        }
    }

    std::uint32_t Take(int slot)
    {
        if (slot != newest_) {
            newer_[older_[slot]] = newer_[slot];
            older_[newer_[slot]] = older_[slot];
            const int oldest = newer_[newest_];
            older_[oldest] = slot;
            newer_[slot] = oldest;
            newer_[newest_] = slot;
            older_[slot] = newest_;
            newest_ = slot;
        }
        return colours_[slot];
    }

    void Add(std::uint32_t colour)
    {
        newest_ = newer_[newest_];
        colours_[newest_] = colour;
    }

private:
    std::array<std::uint32_t, kCacheSize> colours_ {};
    std::array<int, kCacheSize> newer_ {};
    std::array<int, kCacheSize> older_ {};
    int newest_ = 0;
};

class PicExpander {
public:
    PicExpander(BitReader& bits, const ColourForm& form, int width, int height)
        : bits_(bits)
        , form_(form)
        , width_(width)
        , height_(height)
        , changes_(std::size_t(width) * std::size_t(height), kNoChange)
    {
    }

    // Reads changes until the picture is passed or the stream ends.
    void Expand()
    {
        const std::int64_t total = std::int64_t(changes_.size());
        changes_[0] = 0;
        std::int64_t at = -1;
        while (!bits_.Exhausted()) {
            at += ReadGap();
            if (at >= total || bits_.Exhausted())
                return;
            const std::uint32_t colour = ReadColour();
            Chain(int(at % width_), int(at / width_), colour);
        }
    }

    // Every pixel's colour: a change, or the colour of the pixel before it.
    std::vector<std::uint32_t> TakeFilled()
    {
        std::uint32_t colour = 0;
        for (std::uint32_t& pixel : changes_) {
            if (pixel == kNoChange)
                pixel = colour;
            colour = pixel;
        }
        return std::move(changes_);
    }

private:
    // The distance to the next change: n ones, a zero, then n + 1 bits added to 2^(n+1) - 1.
    std::int64_t ReadGap()
    {
        int bits = 1;
        while (bits_.Bit()) {
            if (++bits > 31)
                return std::int64_t(changes_.size()) + 1;
        }
        return (std::int64_t { 1 } << bits) - 1 + bits_.Bits(bits);
    }

    std::uint32_t ReadCode()
    {
        return form_.indexed ? bits_.Bits(form_.codeBits) : ReadRgb(bits_, form_);
    }

    std::uint32_t ReadColour()
    {
        if (!form_.cached)
            return ReadCode();
        if (bits_.Bit())
            return cache_.Take(int(bits_.Bits(7)));
        const std::uint32_t colour = ReadCode();
        cache_.Add(colour);
        return colour;
    }

    // Marks the change at (x, y) and, while the chain goes on, on each line below at a step of
    // -1, 0 or +1 pixels ("01", "10", "11") or -2 or +2 ("0010", "0011"); "000" ends it. A step
    // out of the picture ends the marking, not the reading.
    void Chain(int x, int y, std::uint32_t colour)
    {
        Mark(x, y, colour);
        if (!bits_.Bit())
            return;
        while (!bits_.Exhausted()) {
            int step = 0;
            switch (bits_.Bits(2)) {
            case 1:
                step = -1;
                break;
            case 2:
                step = 0;
                break;
            case 3:
                step = 1;
                break;
            default:
                if (!bits_.Bit())
                    return;
                step = bits_.Bit() ? 2 : -2;
            }
            x += step;
            ++y;
            Mark(x, y, colour);
        }
    }

    void Mark(int x, int y, std::uint32_t colour)
    {
        if (x >= 0 && x < width_ && y >= 0 && y < height_)
            changes_[std::size_t(y) * width_ + x] = colour;
    }

    BitReader& bits_;
    const ColourForm& form_;
    int width_;
    int height_;
    std::vector<std::uint32_t> changes_;
    ColourCache cache_;
};

} // namespace

RetroDecoded DecodePic(std::span<const std::uint8_t> file)
{
    if (file.size() < 3 || std::memcmp(file.data(), "PIC", 3) != 0)
        return std::nullopt;
    // A comment ends with 0x1A, a second text with 0x00, and a reserved 0x00 follows.
    const std::size_t start = FindByte(file, 0x00, FindByte(file, 0x1A, 3)) + 1;
    if (ByteAt(file, start) != 0 || start >= file.size())
        return std::nullopt;
    BitReader bits(file, start + 1);
    const int mode = int(bits.Bits(4));
    const auto machine = static_cast<Machine>(bits.Bits(4));
    const int depth = int(bits.Bits(16));
    const int width = int(bits.Bits(16));
    const int height = int(bits.Bits(16));
    std::optional<ColourForm> form = FormOf(machine, mode, depth);
    if (!form || bits.Exhausted())
        return std::nullopt;
    if (!RetroSizeAllowed(width, height))
        return RetroRefusedSize(width, height);
    if (machine == Machine::Other) {
        bits.Bits(32); // the picture's place on its screen
        const int aspectHigh = int(bits.Bits(8));
        const int aspectLow = int(bits.Bits(8));
        if (mode == 0xF && (aspectHigh == 0 || aspectLow == 0))
            return std::nullopt;
        if (form->indexed) {
            const int channel = int(bits.Bits(8));
            if (channel < 1 || channel > 8)
                return std::nullopt;
            form->greenBits = form->redBits = form->blueBits = channel;
        }
    }

    RetroPicture picture;
    picture.width = width;
    picture.height = height;
    if (form->indexed) {
        picture.colours.resize(std::size_t(1) << depth);
        for (RetroColour& colour : picture.colours) {
            const std::uint32_t rgb = ReadRgb(bits, *form);
            colour = { std::uint8_t(rgb >> 16), std::uint8_t(rgb >> 8), std::uint8_t(rgb) };
        }
    }
    if (bits.Exhausted())
        return std::nullopt;

    PicExpander expander(bits, *form, width, height);
    expander.Expand();
    const std::vector<std::uint32_t> colours = expander.TakeFilled();
    if (form->indexed) {
        picture.pixels.resize(colours.size());
        for (std::size_t i = 0; i < colours.size(); ++i)
            picture.pixels[i] = std::uint8_t(colours[i] & ((1u << depth) - 1));
    } else {
        picture.pixels.resize(colours.size() * 3);
        for (std::size_t i = 0; i < colours.size(); ++i) {
            picture.pixels[i * 3] = std::uint8_t(colours[i] >> 16);
            picture.pixels[i * 3 + 1] = std::uint8_t(colours[i] >> 8);
            picture.pixels[i * 3 + 2] = std::uint8_t(colours[i]);
        }
    }
    return picture;
}
