#include "plugins/PiDecoder.h"

#include "plugins/BitReader.h"

#include <algorithm>
#include <array>

namespace {

// The mode bit that says the file carries no colour table and the standard one applies.
constexpr std::uint8_t kModeStandardColours = 0x80;

// The longest run a file may code: its length's unary prefix has at most this many ones.
constexpr int kLongestRunBits = 30;

// The widest picture that the common saver writes as a colour code for every pixel, without the
// first pair and without positions: runs of pairs from one or two columns would repeat little.
constexpr int kNarrowest = 2;

struct PiHeader {
    int bits = 4; // per pixel: 4 or 8
    int width = 0;
    int height = 0;
    std::vector<RetroColour> colours;
    std::size_t data = 0; // where the bit stream starts
};

// The standard colours: at 16 colours the eight digital colours at half and at full strength
// (bit 1 red, bit 2 green, bit 0 blue); at 256 colours three bits of green, three of red and two
// of blue.
std::vector<RetroColour> StandardColours(int count)
{
    std::vector<RetroColour> colours(count);
    for (int i = 0; i < count; ++i) {
        if (count == 16) {
            const std::uint8_t on = i < 8 ? 0x77 : 0xFF;
            colours[i] = { std::uint8_t(i & 2 ? on : 0), std::uint8_t(i & 4 ? on : 0),
                std::uint8_t(i & 1 ? on : 0) };
        } else {
            colours[i] = { std::uint8_t(((i >> 2) & 7) << 5), std::uint8_t((i >> 5) << 5),
                std::uint8_t((i & 3) << 6) };
        }
    }
    return colours;
}

std::optional<PiHeader> ReadHeader(std::span<const std::uint8_t> file)
{
    if (file.size() < 2 || file[0] != 'P' || file[1] != 'i')
        return std::nullopt;
    // A comment ends with 0x1A, and a second text, never shown, with 0x00.
    std::size_t at = FindByte(file, 0x00, FindByte(file, 0x1A, 2)) + 1;
    if (at + 10 > file.size())
        return std::nullopt;
    PiHeader header;
    const std::uint8_t mode = file[at];
    header.bits = file[at + 3];
    if (header.bits != 4 && header.bits != 8)
        return std::nullopt;
    // After the mode, the aspect ratio, the bits and the saving machine's name comes a block of
    // that machine's own data, skipped.
    at += 8;
    at += 2 + Big16(file, at);
    header.width = Big16(file, at);
    header.height = Big16(file, at + 2);
    at += 4;
    const int count = 1 << header.bits;
    if (mode & kModeStandardColours) {
        header.colours = StandardColours(count);
    } else {
        if (at + std::size_t(count) * 3 > file.size())
            return std::nullopt;
        header.colours.resize(count);
        for (int i = 0; i < count; ++i, at += 3)
            header.colours[i] = { file[at], file[at + 1], file[at + 2] };
    }
    header.data = at;
    return header;
}

// The colours last seen after each colour, most recent first: the code of a pixel is its place
// in the list of the pixel to its left, and the colour moves to the front once used.
class ColourLists {
public:
    explicit ColourLists(int count)
        : count_(count)
        , lists_(std::size_t(count) * count)
    {
        for (int left = 0; left < count; ++left)
            for (int i = 0; i < count; ++i)
                lists_[std::size_t(left) * count + i] = std::uint8_t((left - i + count) % count);
    }

    std::uint8_t Take(std::uint8_t left, int place)
    {
        std::uint8_t* list = lists_.data() + std::size_t(left) * count_;
        const std::uint8_t colour = list[place];
        std::copy_backward(list, list + place, list + place + 1);
        list[0] = colour;
        return colour;
    }

private:
    int count_;
    std::vector<std::uint8_t> lists_;
};

// A colour's place: "1x" for 0 and 1, then at 16 colours "00x", "010xx" and "011xxx"; at 256
// colours up to six more ones before the 0 that ends the prefix, each doubling the range.
int ReadPlace(BitReader& bits, int bitsPerPixel)
{
    if (bits.Bit())
        return int(bits.Bits(1));
    const int longest = bitsPerPixel == 4 ? 2 : 6;
    int ones = 0;
    while (ones < longest && bits.Bit())
        ++ones;
    return (2 << ones) + int(bits.Bits(ones + 1));
}

// A run's place: "00" to the left, "01" one line up, "10" two lines up, "110" up and right,
// "111" up and left.
int ReadPosition(BitReader& bits)
{
    const int first = int(bits.Bits(2));
    return first == 3 ? 3 + int(bits.Bits(1)) : first;
}

// A run's length in pixel pairs: n ones, a zero, then n bits added to 2^n. A length beyond any
// picture gives 0.
std::uint64_t ReadLength(BitReader& bits)
{
    int ones = 0;
    while (bits.Bit()) {
        if (++ones > kLongestRunBits)
            return 0;
    }
    return (std::uint64_t { 1 } << ones) + bits.Bits(ones);
}

class PiExpander {
public:
    PiExpander(const PiHeader& header, std::span<const std::uint8_t> file)
        : header_(header)
        , bits_(file, header.data)
        , lists_(1 << header.bits)
        , pixels_(std::size_t(header.width) * std::size_t(header.height))
    {
    }

    // Decodes until the picture is full or the stream ends; false when not even the first
    // pair could be read.
    bool Expand()
    {
        if (header_.width <= kNarrowest)
            return ExpandNarrow();
        // The first pair stands for the two lines above the picture, repeated.
        first_[0] = Colour(0);
        first_[1] = Colour(first_[0]);
        if (bits_.Exhausted())
            return false;
        int previous = -1;
        while (at_ < pixels_.size() && !bits_.Exhausted()) {
            const int position = ReadPosition(bits_);
            if (position == previous) {
                Literals();
                previous = -1;
            } else {
                Copy(position, ReadLength(bits_));
                previous = position;
            }
        }
        return true;
    }

    std::vector<std::uint8_t> TakePixels() { return std::move(pixels_); }

private:
    // A colour code for every pixel, each after the pixel before it (the first after colour 0).
    bool ExpandNarrow()
    {
        for (; at_ < pixels_.size(); ++at_) {
            pixels_[at_] = Colour(Left());
            if (bits_.Exhausted())
                return at_ > 0;
        }
        return true;
    }

    std::uint8_t Colour(std::uint8_t left)
    {
        return lists_.Take(left, ReadPlace(bits_, header_.bits));
    }

    std::uint8_t Left() const { return at_ > 0 ? pixels_[at_ - 1] : first_[1]; }

    // Pairs of literal colours, as long as a 1 follows each pair.
    void Literals()
    {
        do {
            for (int i = 0; i < 2 && at_ < pixels_.size(); ++i)
                pixels_[at_++] = Colour(Left());
        } while (at_ < pixels_.size() && bits_.Bit() && !bits_.Exhausted());
    }

    // The pixel at signed index `index`: inside the picture or in the repeated first pair
    // above it.
    std::uint8_t PixelAt(std::int64_t index) const
    {
        return index >= 0 ? pixels_[std::size_t(index)] : first_[index & 1];
    }

    // The distance back to a run's source: to the left two pixels when the pair there is of one
    // colour, else four (which keeps a pattern of 4-pixel tiles); then one line, two lines, one
    // line less one pixel and one line and one pixel.
    std::int64_t Distance(int position) const
    {
        const std::int64_t width = header_.width;
        switch (position) {
        case 0:
            return PixelAt(std::int64_t(at_) - 2) == PixelAt(std::int64_t(at_) - 1) ? 2 : 4;
        case 1:
            return width;
        case 2:
            return width * 2;
        case 3:
            return width - 1;
        default:
            return width + 1;
        }
    }

    void Copy(int position, std::uint64_t pairs)
    {
        const std::int64_t distance = Distance(position);
        const std::uint64_t count = std::min<std::uint64_t>(pairs * 2, pixels_.size() - at_);
        for (std::uint64_t i = 0; i < count; ++i, ++at_)
            pixels_[at_] = PixelAt(std::int64_t(at_) - distance);
    }

    const PiHeader& header_;
    BitReader bits_;
    ColourLists lists_;
    std::vector<std::uint8_t> pixels_;
    std::size_t at_ = 0;
    std::array<std::uint8_t, 2> first_ {};
};

} // namespace

RetroDecoded DecodePi(std::span<const std::uint8_t> file)
{
    const std::optional<PiHeader> header = ReadHeader(file);
    if (!header)
        return std::nullopt;
    if (!RetroSizeAllowed(header->width, header->height))
        return RetroRefusedSize(header->width, header->height);
    PiExpander expander(*header, file);
    if (!expander.Expand())
        return std::nullopt;
    RetroPicture picture;
    picture.width = header->width;
    picture.height = header->height;
    picture.colours = header->colours;
    picture.pixels = expander.TakePixels();
    return picture;
}
