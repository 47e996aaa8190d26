#include "support/RetroEncoders.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <map>
#include <random>
#include <string>

namespace {

// Bits written most significant first, as the decoders read them.
class BitWriter {
public:
    void Put(std::uint32_t value, int count)
    {
        for (int i = count - 1; i >= 0; --i) {
            current_ = std::uint8_t(current_ << 1 | ((value >> i) & 1));
            if (++filled_ == 8) {
                bytes_.push_back(current_);
                current_ = 0;
                filled_ = 0;
            }
        }
    }
    void Ones(int count)
    {
        for (int i = 0; i < count; ++i)
            Put(1, 1);
    }
    // The bytes, the last one filled up with zeros.
    std::vector<std::uint8_t> Finish()
    {
        if (filled_ > 0)
            Put(0, 8 - filled_);
        return std::move(bytes_);
    }

private:
    std::vector<std::uint8_t> bytes_;
    std::uint8_t current_ = 0;
    int filled_ = 0;
};

void Append(std::vector<std::uint8_t>& out, const std::string& text)
{
    out.insert(out.end(), text.begin(), text.end());
}
void Little16(std::vector<std::uint8_t>& out, unsigned value)
{
    out.push_back(std::uint8_t(value));
    out.push_back(std::uint8_t(value >> 8));
}
void Little32(std::vector<std::uint8_t>& out, std::uint32_t value)
{
    Little16(out, value & 0xFFFF);
    Little16(out, value >> 16);
}
void Big16(std::vector<std::uint8_t>& out, unsigned value)
{
    out.push_back(std::uint8_t(value >> 8));
    out.push_back(std::uint8_t(value));
}

// ---- MAG --------------------------------------------------------------------------------------

constexpr int kUnitsLeft[16] = { 0, 1, 2, 4, 0, 1, 0, 1, 2, 0, 1, 2, 0, 1, 2, 0 };
constexpr int kLinesUp[16] = { 0, 0, 0, 0, 1, 1, 2, 2, 2, 4, 4, 4, 8, 8, 8, 16 };

// The flag of the unit at `unit`: the first place whose unit equals it, 0 for none.
int MagFlag(const std::vector<std::uint8_t>& buffer, std::size_t unit, std::size_t lineBytes)
{
    for (int flag = 1; flag < 16; ++flag) {
        const std::size_t back = kLinesUp[flag] * lineBytes + kUnitsLeft[flag] * 2;
        if (back <= unit && buffer[unit - back] == buffer[unit]
            && buffer[unit - back + 1] == buffer[unit + 1])
            return flag;
    }
    return 0;
}

// ---- Pi ---------------------------------------------------------------------------------------

class MoveToFront {
public:
    explicit MoveToFront(int count)
        : count_(count)
        , lists_(std::size_t(count) * count)
    {
        for (int left = 0; left < count; ++left)
            for (int i = 0; i < count; ++i)
                lists_[left * count + i] = std::uint8_t((left - i + count) % count);
    }
    int Place(std::uint8_t left, std::uint8_t colour)
    {
        std::uint8_t* list = &lists_[left * count_];
        int place = 0;
        while (list[place] != colour)
            ++place;
        std::memmove(list + 1, list, place);
        list[0] = colour;
        return place;
    }

private:
    int count_;
    std::vector<std::uint8_t> lists_;
};

// The widest picture that the common saver writes as colour codes alone.
constexpr int kPiNarrowest = 2;

class PiWriter {
public:
    PiWriter(const IndexedPicture& picture)
        : picture_(picture)
        , bitsPerPixel_(picture.colours.size() > 16 ? 8 : 4)
        , lists_(1 << bitsPerPixel_)
        , total_(picture.pixels.size())
    {
    }

    std::vector<std::uint8_t> Write()
    {
        if (picture_.width <= kPiNarrowest) {
            // The common saver's form of a narrow picture: a colour code for every pixel.
            for (std::size_t at = 0; at < total_; ++at)
                Colour(at > 0 ? picture_.pixels[at - 1] : 0, picture_.pixels[at]);
            bits_.Put(0, 32);
            return bits_.Finish();
        }
        Colour(0, First(0));
        Colour(First(0), First(1));
        int previous = -1;
        std::size_t at = 0;
        while (at < total_) {
            std::uint64_t pairs = 0;
            int position = BestMatch(at, previous, pairs);
            if (position < 0) {
                Position(previous);
                position = Literals(at, pairs);
                previous = -1;
                if (position < 0)
                    break;
            }
            Position(position);
            Length(pairs);
            at += pairs * 2;
            previous = position;
        }
        bits_.Put(0, 32);
        return bits_.Finish();
    }

private:
    // The first pair, which stands for the lines above the picture (a picture of one pixel
    // repeats it).
    std::uint8_t First(int i) const { return picture_.pixels[std::size_t(i) < total_ ? i : 0]; }

    std::uint8_t PixelAt(std::int64_t index) const
    {
        return index >= 0 ? picture_.pixels[index] : First(int(index & 1));
    }

    std::int64_t Distance(int position, std::size_t at) const
    {
        const std::int64_t width = picture_.width;
        switch (position) {
        case 0:
            return PixelAt(std::int64_t(at) - 2) == PixelAt(std::int64_t(at) - 1) ? 2 : 4;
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

    // The longest run at `at` from a place other than `excluded`: its place, or -1.
    int BestMatch(std::size_t at, int excluded, std::uint64_t& pairs) const
    {
        int best = -1;
        pairs = 0;
        for (int position = 0; position < 5; ++position) {
            if (position == excluded)
                continue;
            const std::int64_t distance = Distance(position, at);
            std::uint64_t length = 0;
            std::size_t i = at;
            while (i < total_) {
                const bool first = PixelAt(std::int64_t(i) - distance) == picture_.pixels[i];
                const bool second = i + 1 >= total_
                    || PixelAt(std::int64_t(i) + 1 - distance) == picture_.pixels[i + 1];
                if (!first || !second)
                    break;
                ++length;
                i += 2;
            }
            if (length > pairs) {
                pairs = length;
                best = position;
            }
        }
        return best;
    }

    // Literal pairs until a run matches again: returns that run's place (and its length in
    // `pairs`), or -1 when the picture ended.
    int Literals(std::size_t& at, std::uint64_t& pairs)
    {
        while (true) {
            for (int i = 0; i < 2 && at < total_; ++i, ++at)
                Colour(at > 0 ? picture_.pixels[at - 1] : First(1), picture_.pixels[at]);
            if (at >= total_)
                return -1;
            const int position = BestMatch(at, -1, pairs);
            bits_.Put(position < 0 ? 1 : 0, 1);
            if (position >= 0)
                return position;
        }
    }

    void Colour(std::uint8_t left, std::uint8_t colour)
    {
        const int place = lists_.Place(left, colour);
        if (place < 2) {
            bits_.Put(2 | place, 2);
            return;
        }
        const int longest = bitsPerPixel_ == 4 ? 2 : 6;
        int ones = 0;
        while ((4 << ones) <= place)
            ++ones;
        bits_.Put(0, 1);
        bits_.Ones(ones);
        if (ones < longest)
            bits_.Put(0, 1);
        bits_.Put(place - (2 << ones), ones + 1);
    }

    void Position(int position)
    {
        static constexpr std::uint32_t kCodes[5][2]
            = { { 0, 2 }, { 1, 2 }, { 2, 2 }, { 6, 3 }, { 7, 3 } };
        bits_.Put(kCodes[position][0], int(kCodes[position][1]));
    }

    void Length(std::uint64_t pairs)
    {
        int ones = 0;
        while ((std::uint64_t { 2 } << ones) <= pairs)
            ++ones;
        bits_.Ones(ones);
        bits_.Put(0, 1);
        bits_.Put(std::uint32_t(pairs - (std::uint64_t { 1 } << ones)), ones);
    }

    const IndexedPicture& picture_;
    int bitsPerPixel_;
    MoveToFront lists_;
    std::size_t total_;
    BitWriter bits_;
};

// ---- PIC --------------------------------------------------------------------------------------

constexpr std::uint32_t kNoChange = 0xFFFFFFFF;

class ColourCache {
public:
    ColourCache()
    {
        for (int i = 0; i < 128; ++i) {
            newer_[i] = (i + 1) % 128;
            older_[i] = (i + 127) % 128;
        }
    }
    int Find(std::uint32_t colour)
    {
        for (int slot = 0; slot < 128; ++slot) {
            if (colours_[slot] == colour) {
                Touch(slot);
                return slot;
            }
        }
        return -1;
    }
    void Add(std::uint32_t colour)
    {
        newest_ = newer_[newest_];
        colours_[newest_] = colour;
    }

private:
    void Touch(int slot)
    {
        if (slot == newest_)
            return;
        newer_[older_[slot]] = newer_[slot];
        older_[newer_[slot]] = older_[slot];
        const int oldest = newer_[newest_];
        older_[oldest] = slot;
        newer_[slot] = oldest;
        newer_[newest_] = slot;
        older_[slot] = newest_;
        newest_ = slot;
    }
    std::array<std::uint32_t, 128> colours_ {};
    std::array<int, 128> newer_ {};
    std::array<int, 128> older_ {};
    int newest_ = 0;
};

// What a PIC writer knows of the colour form.
struct PicForm {
    int machine = 0xF;
    int depth = 0;
    bool indexed = false;
    int channelBits = 8;
};

class PicWriter {
public:
    PicWriter(const PicForm& form, int width, int height, std::vector<std::uint32_t> colours)
        : form_(form)
        , width_(width)
        , height_(height)
        , changes_(std::move(colours))
    {
        // Only the pixels whose colour differs from the one before them are stored.
        std::uint32_t previous = 0;
        for (std::uint32_t& pixel : changes_) {
            const std::uint32_t colour = pixel;
            pixel = colour == previous ? kNoChange : colour;
            previous = colour;
        }
    }

    std::vector<std::uint8_t> Write(const std::vector<RetroColour>& table)
    {
        std::vector<std::uint8_t> out;
        Append(out, "PIC");
        Append(out, "TEST");
        out.push_back(0x1A);
        out.push_back(0x00);
        out.push_back(0x00);
        bits_.Put(0, 4);
        bits_.Put(std::uint32_t(form_.machine), 4);
        bits_.Put(std::uint32_t(form_.depth), 16);
        bits_.Put(std::uint32_t(width_), 16);
        bits_.Put(std::uint32_t(height_), 16);
        if (form_.machine == 0xF) {
            bits_.Put(0xFFFFFFFF, 32);
            bits_.Put(0x0101, 16);
            if (form_.indexed) {
                bits_.Put(8, 8);
                for (const RetroColour& colour : table)
                    Rgb(std::uint32_t(colour.red) << 16 | colour.green << 8 | colour.blue);
            }
        }
        Data();
        bits_.Put(0, 8);
        const std::vector<std::uint8_t> stream = bits_.Finish();
        out.insert(out.end(), stream.begin(), stream.end());
        return out;
    }

private:
    void Rgb(std::uint32_t rgb)
    {
        const int drop = 8 - form_.channelBits;
        bits_.Put((rgb >> 8 & 0xFF) >> drop, form_.channelBits);
        bits_.Put((rgb >> 16 & 0xFF) >> drop, form_.channelBits);
        bits_.Put((rgb & 0xFF) >> drop, form_.channelBits);
    }

    void Data()
    {
        const std::int64_t total = std::int64_t(changes_.size());
        std::int64_t at = -1;
        while (at < total) {
            std::int64_t next = at + 1;
            while (next < total && changes_[next] == kNoChange)
                ++next;
            Gap(std::uint64_t(next - at));
            at = next;
            if (at < total) {
                const std::uint32_t colour = changes_[at];
                Colour(colour);
                Chain(int(at % width_), int(at / width_), colour);
            }
        }
    }

    void Gap(std::uint64_t gap)
    {
        int bits = 1;
        while (gap > (std::uint64_t { 2 } << bits) - 2)
            ++bits;
        bits_.Ones(bits - 1);
        bits_.Put(0, 1);
        bits_.Put(std::uint32_t(gap - ((std::uint64_t { 1 } << bits) - 1)), bits);
    }

    void Colour(std::uint32_t colour)
    {
        if (form_.indexed) {
            bits_.Put(colour, form_.depth);
            return;
        }
        const int slot = cache_.Find(colour);
        if (slot >= 0) {
            bits_.Put(1, 1);
            bits_.Put(std::uint32_t(slot), 7);
            return;
        }
        bits_.Put(0, 1);
        Rgb(colour);
        cache_.Add(colour);
    }

    bool ChangeIs(int x, int y, std::uint32_t colour) const
    {
        return x >= 0 && x < width_ && changes_[std::size_t(y) * width_ + x] == colour;
    }

    void Chain(int x, int y, std::uint32_t colour)
    {
        struct Step {
            int dx;
            std::uint32_t code;
            int bits;
        };
        static constexpr Step kSteps[]
            = { { 0, 2, 2 }, { -1, 1, 2 }, { 1, 3, 2 }, { -2, 2, 4 }, { 2, 3, 4 } };
        bool any = false;
        while (y + 1 < height_) {
            const Step* found = nullptr;
            for (const Step& step : kSteps) {
                if (ChangeIs(x + step.dx, y + 1, colour)) {
                    found = &step;
                    break;
                }
            }
            if (!found)
                break;
            if (!any)
                bits_.Put(1, 1);
            any = true;
            bits_.Put(found->code, found->bits);
            x += found->dx;
            ++y;
            changes_[std::size_t(y) * width_ + x] = kNoChange;
        }
        if (any)
            bits_.Put(0, 3);
        else
            bits_.Put(0, 1);
    }

    PicForm form_;
    int width_;
    int height_;
    std::vector<std::uint32_t> changes_;
    ColourCache cache_;
    BitWriter bits_;
};

std::vector<std::uint32_t> ColoursOf(const RetroPicture& picture)
{
    std::vector<std::uint32_t> colours;
    for (int y = 0; y < picture.height; ++y) {
        for (int x = 0; x < picture.width; ++x) {
            const RetroColour colour = picture.At(x, y);
            colours.push_back(std::uint32_t(colour.red) << 16 | colour.green << 8 | colour.blue);
        }
    }
    return colours;
}

} // namespace

std::vector<std::uint8_t> EncodeMag(const IndexedPicture& picture, MagOptions options)
{
    const bool colours256 = picture.colours.size() > 16;
    const int align = colours256 ? 4 : 8;
    const int right = options.left + picture.width - 1;
    const int alignedLeft = options.left / align * align;
    const int alignedWidth = (right / align + 1) * align - alignedLeft;
    const std::size_t lineBytes = colours256 ? alignedWidth : alignedWidth / 2;
    const int storedHeight = options.lines200 ? picture.height / 2 : picture.height;

    std::vector<std::uint8_t> buffer(lineBytes * storedHeight);
    for (int y = 0; y < storedHeight; ++y) {
        const int sourceY = options.lines200 ? y * 2 : y;
        for (int x = 0; x < picture.width; ++x) {
            const std::uint8_t index = picture.pixels[sourceY * picture.width + x];
            const int column = options.left - alignedLeft + x;
            std::uint8_t& byte = buffer[y * lineBytes + (colours256 ? column : column / 2)];
            byte = colours256 ? index : (column % 2 == 0 ? byte | index << 4 : byte | index);
        }
    }

    BitWriter flagA;
    std::vector<std::uint8_t> flagB;
    std::vector<std::uint8_t> pixels;
    std::vector<std::uint8_t> previousFlags(lineBytes / 4);
    for (int y = 0; y < storedHeight; ++y) {
        for (std::size_t x = 0; x < lineBytes / 4; ++x) {
            int nibbles[2];
            for (int k = 0; k < 2; ++k) {
                const std::size_t unit = y * lineBytes + x * 4 + k * 2;
                nibbles[k] = MagFlag(buffer, unit, lineBytes);
                if (nibbles[k] == 0) {
                    pixels.push_back(buffer[unit]);
                    pixels.push_back(buffer[unit + 1]);
                }
            }
            const std::uint8_t flags = std::uint8_t(nibbles[0] << 4 | nibbles[1]);
            const std::uint8_t change = flags ^ previousFlags[x];
            flagA.Put(change != 0, 1);
            if (change != 0)
                flagB.push_back(change);
            previousFlags[x] = flags;
        }
    }
    const std::vector<std::uint8_t> flagABytes = flagA.Finish();

    std::vector<std::uint8_t> out;
    Append(out, "MAKI02  ");
    Append(out, "TEST");
    Append(out, std::string(18, ' '));
    Append(out, "a comment");
    out.push_back(0x1A);
    const std::uint32_t flagAOffset = 32 + std::uint32_t(picture.colours.size()) * 3;
    const std::uint32_t flagBOffset = flagAOffset + std::uint32_t(flagABytes.size());
    const std::uint32_t pixelOffset = flagBOffset + std::uint32_t(flagB.size());
    out.push_back(0); // the header's first byte
    out.push_back(0); // machine
    out.push_back(0); // machine's flag
    out.push_back(std::uint8_t((colours256 ? 0x80 : 0) | (options.lines200 ? 0x01 : 0)));
    Little16(out, options.left);
    Little16(out, options.top);
    Little16(out, right);
    Little16(out, options.top + storedHeight - 1);
    Little32(out, flagAOffset);
    Little32(out, flagBOffset);
    Little32(out, std::uint32_t(flagB.size()));
    Little32(out, pixelOffset);
    Little32(out, std::uint32_t(pixels.size()));
    for (const RetroColour& colour : picture.colours) {
        out.push_back(colour.green);
        out.push_back(colour.red);
        out.push_back(colour.blue);
    }
    out.insert(out.end(), flagABytes.begin(), flagABytes.end());
    out.insert(out.end(), flagB.begin(), flagB.end());
    out.insert(out.end(), pixels.begin(), pixels.end());
    return out;
}

std::vector<std::uint8_t> EncodePi(const IndexedPicture& picture, bool standardColours)
{
    std::vector<std::uint8_t> out;
    Append(out, "Pi");
    Append(out, "a comment");
    out.push_back(0x1A);
    Append(out, "unseen");
    out.push_back(0x00);
    const bool colours256 = picture.colours.size() > 16;
    out.push_back(standardColours ? 0x80 : 0x00); // mode
    out.push_back(1); // aspect
    out.push_back(1);
    out.push_back(colours256 ? 8 : 4);
    Append(out, "TEST");
    Big16(out, 3); // the machine's own data, three bytes
    Append(out, "xyz");
    Big16(out, picture.width);
    Big16(out, picture.height);
    if (!standardColours) {
        for (const RetroColour& colour : picture.colours) {
            out.push_back(colour.red);
            out.push_back(colour.green);
            out.push_back(colour.blue);
        }
    }
    const std::vector<std::uint8_t> stream = PiWriter(picture).Write();
    out.insert(out.end(), stream.begin(), stream.end());
    return out;
}

std::vector<std::uint8_t> EncodePicIndexed(const IndexedPicture& picture)
{
    const int depth = picture.colours.size() > 16 ? 8 : 4;
    std::vector<std::uint32_t> indexes(picture.pixels.begin(), picture.pixels.end());
    PicWriter writer({ .machine = 0xF, .depth = depth, .indexed = true, .channelBits = 8 },
        picture.width, picture.height, indexes);
    return writer.Write(picture.colours);
}

std::vector<std::uint8_t> EncodePic24(const RetroPicture& picture)
{
    PicWriter writer({ .machine = 0xF, .depth = 24, .channelBits = 8 }, picture.width,
        picture.height, ColoursOf(picture));
    return writer.Write({});
}

std::vector<std::uint8_t> EncodePicX68000(const RetroPicture& picture)
{
    PicWriter writer({ .machine = 0x0, .depth = 15, .channelBits = 5 }, picture.width,
        picture.height, ColoursOf(picture));
    return writer.Write({});
}

std::vector<RetroColour> TestColours(int count)
{
    std::vector<RetroColour> colours(count);
    for (int i = 0; i < count; ++i)
        colours[i] = { std::uint8_t(i * 37 + 11), std::uint8_t(255 - i), std::uint8_t(i * 91) };
    return colours;
}

IndexedPicture SolidPicture(int width, int height, int colourCount, std::uint8_t index)
{
    return { width, height, TestColours(colourCount),
        std::vector<std::uint8_t>(std::size_t(width) * height, index) };
}

IndexedPicture StripesPicture(int width, int height, int colourCount, int stripe)
{
    IndexedPicture picture = SolidPicture(width, height, colourCount, 0);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            picture.pixels[y * width + x] = std::uint8_t((x / stripe) % colourCount);
    return picture;
}

IndexedPicture CheckerPicture(int width, int height, int colourCount, int cell)
{
    IndexedPicture picture = SolidPicture(width, height, colourCount, 0);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            picture.pixels[y * width + x] = ((x / cell + y / cell) % 2) ? 3 : 12;
    return picture;
}

IndexedPicture GradientPicture(int width, int height)
{
    IndexedPicture picture = SolidPicture(width, height, 256, 0);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            picture.pixels[y * width + x] = std::uint8_t((x + y * 7) % 256);
    return picture;
}

// ---- PIC2 -------------------------------------------------------------------------------------

namespace {

std::uint32_t P2Exchange(std::uint32_t colour, int bits)
{
    const std::uint32_t mask = (1u << bits) - 1;
    return ((colour << bits) & (mask << (bits * 2))) | ((colour >> bits) & (mask << bits))
        | (colour & mask);
}

std::uint32_t P2Shift(std::uint32_t value, int count)
{
    return count >= 0 ? value << count : value >> -count;
}

void Big32(std::vector<std::uint8_t>& out, std::uint32_t value)
{
    Big16(out, value >> 16);
    Big16(out, value & 0xFFFF);
}

// What each pixel is to a decoder: repeating the colour before it, a change of colour, or the
// end of a chain from the line above (reached by step `arrivedBy`, 0 to 4); a change or a chain
// end may go on to the line below by `step` (-1 for not).
struct P2Plan {
    enum Kind { Plain, Change, Chained };
    std::vector<Kind> kinds;
    std::vector<int> steps;
    std::vector<int> arrivedBy;
};

constexpr int kP2Steps[5] = { 0, -1, 1, -2, 2 };

P2Plan PlanP2(const std::vector<std::uint32_t>& values, int width, int height)
{
    const std::size_t total = values.size();
    P2Plan plan { std::vector<P2Plan::Kind>(total, P2Plan::Plain), std::vector<int>(total, -1),
        std::vector<int>(total, -1) };
    auto before = [&](std::size_t i) { return i == 0 ? 0u : values[i - 1]; };
    for (std::size_t i = 0; i < total; ++i) {
        if (plan.kinds[i] != P2Plan::Chained && values[i] != before(i))
            plan.kinds[i] = P2Plan::Change;
        const int x = int(i % width);
        const int y = int(i / width);
        if (plan.kinds[i] == P2Plan::Plain || y + 1 >= height)
            continue;
        // Go on to a pixel below of the same colour that would otherwise be a change.
        for (int k = 0; k < 5; ++k) {
            const int tx = x + kP2Steps[k];
            const std::size_t target = std::size_t(y + 1) * width + tx;
            if (tx < 0 || tx >= width || plan.kinds[target] == P2Plan::Chained
                || values[target] != values[i] || values[target] == before(target))
                continue;
            plan.steps[i] = k;
            plan.kinds[target] = P2Plan::Chained;
            plan.arrivedBy[target] = k;
            break;
        }
    }
    return plan;
}

// The fast form: run lengths, chain codes and colours from a cache of 64 per colour before.
std::vector<std::uint8_t> P2FastStream(
    const std::vector<std::uint32_t>& values, int width, int height, int depth)
{
    const P2Plan plan = PlanP2(values, width, height);
    BitWriter bits;
    auto length = [&](std::size_t from) {
        std::uint64_t plain = 0;
        for (std::size_t i = from; i < values.size() && plan.kinds[i] != P2Plan::Change; ++i)
            plain += plan.kinds[i] == P2Plan::Plain;
        if (plain >= 1023)
            ++plain; // 1023 itself would mean chains only
        int ones = 0;
        while ((std::uint64_t { 1 } << (ones + 1)) - 1 <= plain)
            ++ones;
        bits.Ones(ones);
        bits.Put(0, 1);
        bits.Put(std::uint32_t(plain - ((std::uint64_t { 1 } << ones) - 1)), ones);
    };
    auto chain = [&](std::size_t i) {
        static constexpr std::uint32_t kCodes[5][2]
            = { { 3, 2 }, { 11, 4 }, { 9, 4 }, { 10, 4 }, { 8, 4 } };
        if (plan.steps[i] < 0)
            bits.Put(0, 1);
        else
            bits.Put(kCodes[plan.steps[i]][0], int(kCodes[plan.steps[i]][1]));
    };
    std::vector<std::uint32_t> cache(256 * 64);
    std::array<int, 256> newest {};
    const int channel = depth / 3;
    length(0);
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (plan.kinds[i] == P2Plan::Chained) {
            chain(i);
        } else if (plan.kinds[i] == P2Plan::Change) {
            const std::uint32_t before = i == 0 ? 0 : values[i - 1];
            const std::uint32_t key = P2Shift(P2Exchange(before, channel), 8 - depth) & 0xFF;
            std::uint32_t* entries = &cache[key * 64];
            int found = -1;
            for (int j = 0; j < 64 && found < 0; ++j)
                found = entries[(newest[key] + j) & 63] == values[i] ? j : -1;
            if (found >= 0) {
                bits.Put(1, 1);
                bits.Put(std::uint32_t(found), 6);
            } else {
                bits.Put(0, 1);
                bits.Put(P2Exchange(values[i], channel), depth);
                newest[key] = (newest[key] - 1) & 63;
                entries[newest[key]] = values[i];
            }
            chain(i);
            length(i + 1);
        }
    }
    return bits.Finish();
}

// The binary arithmetic coder, the mirror of the decoder's: the odds of context c are
// odds[c] / 65536 for a 0.
class ArithmeticWriter {
public:
    explicit ArithmeticWriter(const std::array<std::uint16_t, 128>& odds)
    {
        for (int i = 0; i < 16384; ++i)
            scaled_[i]
                = std::uint16_t(std::max<std::uint32_t>(1, (i / 128 + 128) * odds[i & 127] / 256));
    }

    void Bit(bool one, int context)
    {
        const std::uint32_t split = scaled_[((range_ & 0x7F00) >> 1) + context];
        if (one) {
            low_ += split;
            if (low_ > 0xFFFF) {
                Carry();
                low_ &= 0xFFFF;
            }
            range_ -= split;
        } else {
            range_ = split;
        }
        while (range_ < 0x8000) {
            Emit(low_ & 0x8000);
            low_ = (low_ * 2) & 0xFFFF;
            range_ *= 2;
        }
    }

    void Number(int n, int context)
    {
        int k = 0;
        while (k < 8 && n >= (2 << k) - 1)
            ++k;
        for (int i = 0; i < k; ++i)
            Bit(false, context + i);
        if (k == 8)
            return;
        Bit(true, context + k);
        const int rest = n - ((1 << k) - 1);
        for (int i = 0; i < k; ++i)
            Bit((rest >> i) & 1, context + 8 + i);
    }

    std::vector<std::uint8_t> Finish()
    {
        for (int i = 0; i < 16; ++i) {
            Emit(low_ & 0x8000);
            low_ = (low_ * 2) & 0xFFFF;
        }
        Emit(false);
        return out_.Finish();
    }

private:
    // Ones are held back until a zero follows, so that a carry can still turn "0111" into
    // "1000".
    void Emit(bool one)
    {
        if (one) {
            ++pendingOnes_;
            return;
        }
        if (pendingZero_)
            out_.Put(0, 1);
        out_.Ones(pendingOnes_);
        pendingOnes_ = 0;
        pendingZero_ = true;
    }

    void Carry()
    {
        out_.Put(1, 1);
        if (pendingOnes_ == 0) {
            pendingZero_ = false;
            return;
        }
        for (int i = 1; i < pendingOnes_; ++i)
            out_.Put(0, 1);
        pendingOnes_ = 0;
        pendingZero_ = true;
    }

    BitWriter out_;
    std::array<std::uint16_t, 16384> scaled_ {};
    std::uint32_t low_ = 0;
    std::uint32_t range_ = 0xFFFF;
    int pendingOnes_ = 0;
    bool pendingZero_ = false;
};

// The decoder's mapping of a coded number to a channel around `expected`.
int P2ChannelOf(int n, int expected, int room)
{
    if (expected > room / 2)
        return n > (room - expected) * 2 ? room - n
                                         : (n & 1 ? n / 2 + expected + 1 : expected - n / 2);
    return n > expected * 2 ? n : (n & 1 ? n / 2 + expected + 1 : expected - n / 2);
}

int P2NumberFor(int value, int expected, int room)
{
    for (int n = 0; n < 256; ++n) {
        if (P2ChannelOf(n, expected, room) == value)
            return n;
    }
    return 255;
}

std::vector<std::uint8_t> P2ArithmeticStream(
    const std::vector<std::uint32_t>& values, int width, int height, int depth)
{
    std::array<std::uint16_t, 128> odds {};
    for (int c = 0; c < 128; ++c)
        odds[c] = std::uint16_t(0x2000 + c * 0x100);
    std::vector<std::uint8_t> out;
    for (const std::uint16_t o : odds)
        Big16(out, o);
    ArithmeticWriter coder(odds);
    const P2Plan plan = PlanP2(values, width, height);
    const int bits = depth / 3;
    const int room = (1 << bits) - 1;
    const std::size_t stride = std::size_t(width) + 8;
    std::vector<std::int16_t> weights(stride * 3);
    std::array<std::int16_t*, 3> weight
        = { &weights[4], &weights[stride + 4], &weights[2 * stride + 4] };
    std::vector<std::uint32_t> cache(512 * 32);
    std::array<int, 512> newest {};
    int hitContext = 16;
    auto field = [&](std::uint32_t colour, int f) { return int((colour >> (bits * f)) & room); };
    auto chain = [&](std::size_t i, int y) {
        if (y + 1 >= height)
            return;
        int context = 80 + 6 * (plan.kinds[i] == P2Plan::Chained ? plan.arrivedBy[i] + 1 : 0);
        coder.Bit(plan.steps[i] < 0, context++);
        if (plan.steps[i] < 0)
            return;
        for (int k = 0; k < plan.steps[i]; ++k)
            coder.Bit(false, context++);
        if (plan.steps[i] < 4)
            coder.Bit(true, context);
    };
    for (int y = 0; y < height; ++y) {
        std::fill_n(weight[2], width, 0);
        for (int x = 0; x < width; ++x) {
            const std::size_t i = std::size_t(y) * width + x;
            if (plan.kinds[i] == P2Plan::Chained) {
                chain(i, y);
                continue;
            }
            const bool change = plan.kinds[i] == P2Plan::Change;
            coder.Bit(change, weight[0][x]);
            if (!change)
                continue;
            ++weight[0][x + 1];
            ++weight[0][x + 2];
            for (int dx = -1; dx <= 1; ++dx) {
                ++weight[1][x + dx];
                ++weight[2][x + dx];
            }
            const std::uint32_t above = y == 0 ? 0 : values[i - width];
            const std::uint32_t left = i == 0 ? 0 : values[i - 1];
            std::uint32_t key = (P2Shift(above, -(bits - 3) * 3) & 0x1C0)
                | (P2Shift(above, -(bits - 3) * 2) & 0x038) | (P2Shift(above, -(bits - 3)) & 0x007);
            if (bits == 5)
                key = P2Exchange(key, 3);
            std::uint32_t* entries = &cache[key * 32];
            int found = -1;
            for (int j = 0; j < 32 && found < 0; ++j)
                found = entries[(newest[key] + j) & 31] == values[i] ? j : -1;
            coder.Bit(found < 0, hitContext);
            if (found >= 0) {
                hitContext = 15;
                coder.Number(found, 17);
                const int m = newest[key];
                const int half = (m + found / 2) & 31;
                const int at = (m + found) & 31;
                const std::uint32_t colour = entries[at];
                entries[at] = entries[half];
                entries[half] = entries[m];
                entries[m] = colour;
            } else {
                hitContext = 16;
                const int red = (field(above, 2) + field(left, 2)) / 2;
                const int green = (field(above, 1) + field(left, 1)) / 2;
                const int blue = (field(above, 0) + field(left, 0)) / 2;
                const int green0 = field(values[i], 1);
                coder.Number(P2NumberFor(green0, green, room), 32);
                const int red0 = field(values[i], 2);
                const int blue0 = field(values[i], 0);
                coder.Number(
                    P2NumberFor(red0, std::clamp(red + green0 - green, 0, room), room), 48);
                coder.Number(
                    P2NumberFor(blue0, std::clamp(blue + green0 - green, 0, room), room), 64);
                newest[key] = (newest[key] - 1) & 31;
                entries[newest[key]] = values[i];
            }
            chain(i, y);
        }
        std::rotate(weight.begin(), weight.begin() + 1, weight.end());
    }
    const std::vector<std::uint8_t> stream = coder.Finish();
    out.insert(out.end(), stream.begin(), stream.end());
    return out;
}

std::vector<std::uint8_t> P2RawStream(
    const std::vector<std::uint32_t>& values, int depth, bool bigEndian)
{
    std::vector<std::uint8_t> out;
    const int bytes = (depth + 7) / 8;
    for (std::uint32_t value : values) {
        if (bytes == 2 && depth == 15)
            value = P2Exchange(value, 5) << 1 | 1; // X68000 words: green above red, intensity bit
        if (bytes == 3) {
            out.push_back(std::uint8_t(value >> 16));
            Big16(out, value & 0xFFFF);
        } else if (bytes == 2) {
            if (bigEndian)
                Big16(out, value);
            else
                Little16(out, value);
        } else {
            out.push_back(std::uint8_t(value));
        }
    }
    return out;
}

std::vector<std::uint32_t> P2Values(const RetroPicture& picture, int depth)
{
    const int bits = depth / 3;
    std::vector<std::uint32_t> values;
    for (int y = 0; y < picture.height; ++y) {
        for (int x = 0; x < picture.width; ++x) {
            const RetroColour c = picture.At(x, y);
            values.push_back(std::uint32_t(c.red >> (8 - bits)) << (bits * 2)
                | std::uint32_t(c.green >> (8 - bits)) << bits
                | std::uint32_t(c.blue >> (8 - bits)));
        }
    }
    return values;
}

} // namespace

P2BlockBytes EncodeP2Block(const RetroPicture& picture, int depth, const char* form, int x, int y,
    std::int64_t transparent)
{
    const std::vector<std::uint32_t> values = P2Values(picture, depth);
    std::vector<std::uint8_t> data;
    const std::string id = form;
    if (id == "P2SS")
        data = P2ArithmeticStream(values, picture.width, picture.height, depth);
    else if (id == "P2SF")
        data = P2FastStream(values, picture.width, picture.height, depth);
    else
        data = P2RawStream(values, depth, id == "P2BM");
    return P2BlockOf(form, picture.width, picture.height, x, y, data, transparent);
}

P2BlockBytes P2BlockOf(const char* form, int width, int height, int x, int y,
    const std::vector<std::uint8_t>& data, std::int64_t transparent)
{
    P2BlockBytes block;
    Append(block.bytes, std::string(form));
    Big32(block.bytes, std::uint32_t(26 + data.size()));
    Big16(block.bytes, transparent >= 0 ? 1 : 0);
    Big16(block.bytes, std::uint16_t(width));
    Big16(block.bytes, std::uint16_t(height));
    Big16(block.bytes, std::uint16_t(x));
    Big16(block.bytes, std::uint16_t(y));
    Big32(block.bytes, transparent >= 0 ? std::uint32_t(transparent) : 0);
    Big32(block.bytes, 0);
    block.bytes.insert(block.bytes.end(), data.begin(), data.end());
    return block;
}

std::vector<std::uint8_t> P2FileOf(
    int width, int height, int depth, const std::vector<P2BlockBytes>& blocks)
{
    std::vector<std::uint8_t> out;
    Append(out, "P2DT");
    auto field = [&out](const std::string& text, std::size_t size) {
        std::string padded = text;
        padded.resize(size, ' ');
        Append(out, padded);
    };
    field("TEST", 18); // the author
    field("SAMPLE", 8); // the file's name
    Append(out, "\r\n");
    field("a title", 30);
    Append(out, "\r\n");
    field("KORVA tests", 30); // the saver
    Append(out, "\r\n");
    out.push_back(0x1A);
    out.push_back(0x00);
    Big16(out, 0); // no colour table
    Big16(out, 0); // picture number
    Big32(out, 0); // time
    const std::string comment = "a comment";
    Big32(out, std::uint32_t(124 + comment.size() + 1)); // where the blocks start
    Big16(out, depth);
    Big16(out, 1); // aspect
    Big16(out, 1);
    Big16(out, width);
    Big16(out, height);
    Big32(out, 0);
    Append(out, comment);
    out.push_back(0);
    for (const P2BlockBytes& block : blocks)
        out.insert(out.end(), block.bytes.begin(), block.bytes.end());
    Big32(out, 0); // the end block
    Big32(out, 0);
    return out;
}

std::vector<std::uint8_t> EncodeP2(const RetroPicture& picture, int depth, const char* form)
{
    return P2FileOf(picture.width, picture.height, depth, { EncodeP2Block(picture, depth, form) });
}

// ---- Q4 ---------------------------------------------------------------------------------------

namespace {

constexpr int kQ4Pixels = 640 * 400;
constexpr int kQ4FirstEntry = 17;
constexpr int kQ4LargestCode = 65535 - 2;
constexpr std::uint8_t kQ4RunEscape = 16;
constexpr int kQ4LongestRun = 16 * 17 + 16;
constexpr int kQ4ShortestColourRun = 6;
// The table entry of each pixel value.
constexpr std::uint8_t kQ4FileEntry[16] = { 0, 2, 4, 6, 1, 3, 5, 7, 8, 10, 12, 14, 9, 11, 13, 15 };

// The LZW stream of `symbols`, ended by value 0, and the number of its codes.
std::vector<std::uint8_t> Q4Stream(
    const std::vector<std::uint8_t>& symbols, bool trailingCode, Q4Coding& coding, int& codes)
{
    BitWriter bits;
    int width = 3;
    codes = 0;
    auto emit = [&](int code) {
        const std::uint32_t value = std::uint32_t(code) + 2;
        for (; value >= (1u << width); ++width, ++coding.widenings)
            bits.Put(1, width);
        bits.Put(value, width);
        if (code < kQ4FirstEntry)
            ++coding.literalCodes;
        else
            ++coding.dictionaryCodes;
        // The entry the code before made still waits for this code's first symbol.
        if (code >= kQ4FirstEntry && code == kQ4FirstEntry + codes - 1)
            ++coding.codesOfTheEntryInTheMaking;
        ++codes;
    };
    std::map<std::pair<int, int>, int> dictionary; // (string, symbol) to the longer string
    int string = -1;
    for (const std::uint8_t symbol : symbols) {
        if (string < 0) {
            string = symbol;
            continue;
        }
        const auto longer = dictionary.find({ string, symbol });
        if (longer != dictionary.end()) {
            string = longer->second;
            continue;
        }
        emit(string);
        if (kQ4FirstEntry + codes - 1 <= kQ4LargestCode)
            dictionary[{ string, symbol }] = kQ4FirstEntry + codes - 1;
        string = symbol;
    }
    if (string >= 0)
        emit(string);
    if (trailingCode)
        emit(5);
    bits.Put(0, width);
    return bits.Finish();
}

// The symbols of `count` pixels: runs of at least kQ4ShortestColourRun pixels with a new repeat
// colour, runs of 17 or more of the repeat colour without one, single pixels otherwise.
std::vector<std::uint8_t> Q4Symbols(const std::uint8_t* pixels, int count, Q4Coding& coding)
{
    std::vector<std::uint8_t> symbols;
    std::uint8_t repeat = 0;
    for (int i = 0; i < count;) {
        const std::uint8_t colour = pixels[i];
        int length = 1;
        while (i + length < count && length < kQ4LongestRun && pixels[i + length] == colour)
            ++length;
        const auto r = std::uint8_t(length / 17);
        const auto n = std::uint8_t(length % 17);
        if (colour == repeat && length >= 17) {
            symbols.insert(symbols.end(), { kQ4RunEscape, r, n });
            ++coding.repeatRuns;
        } else if (length >= kQ4ShortestColourRun) {
            symbols.insert(symbols.end(), { kQ4RunEscape, 0, colour, r, n });
            repeat = colour;
            ++coding.colourRuns;
        } else {
            symbols.push_back(colour);
            length = 1;
        }
        i += length;
    }
    return symbols;
}

// A block: its data's length, its codes, half its pixels, its data.
bool AppendQ4Block(std::vector<std::uint8_t>& out, const std::vector<std::uint8_t>& symbols,
    int pixels, bool trailingCode, Q4Coding& coding)
{
    int codes = 0;
    const std::vector<std::uint8_t> data = Q4Stream(symbols, trailingCode, coding, codes);
    if (data.size() > 0xFFFF || codes > 0xFFFF || pixels / 2 > 0xFFFF)
        return false;
    Little16(out, unsigned(data.size()));
    Little16(out, unsigned(codes));
    Little16(out, unsigned(pixels / 2));
    out.insert(out.end(), data.begin(), data.end());
    return true;
}

} // namespace

std::vector<std::uint8_t> EncodeQ4(
    const IndexedPicture& picture, Q4Options options, Q4Coding* coding)
{
    Q4Coding counted;
    std::vector<std::uint8_t> out = { 0x1A, options.version[0], options.version[1],
        options.version[2], options.flags, 0x30, 0x12, 0x05, 0, 0, 0 };
    Append(out, "MAJYO");
    // Each table entry: red, green and blue as its symbols 1, 3 and 5, among others.
    std::vector<std::uint8_t> table(96);
    for (int v = 0; v < 16; ++v) {
        const RetroColour& colour = picture.colours[std::size_t(v)];
        const int entry = kQ4FileEntry[v];
        const std::uint8_t symbols[6] = { std::uint8_t(entry), std::uint8_t(colour.red / 17),
            std::uint8_t(15 - entry), std::uint8_t(colour.green / 17), std::uint8_t(entry ^ 9),
            std::uint8_t(colour.blue / 17) };
        std::copy_n(symbols, 6, &table[std::size_t(entry) * 6]);
    }
    bool ok = AppendQ4Block(out, table, 0, options.trailingCode, counted);
    // The extra blocks look like image blocks of 40 pixels, so that a decoder that took one for
    // the picture would paint them.
    for (const std::uint8_t flag : { 0x02, 0x08 }) {
        if (options.flags & flag) {
            ok = ok && AppendQ4Block(out, std::vector<std::uint8_t>(40, 9), 40, false, counted);
            ++counted.extraBlocks;
        }
    }
    for (int start = 0, block = 0; ok && start < kQ4Pixels; start += options.blockPixels, ++block) {
        const int pixels = std::min(options.blockPixels, kQ4Pixels - start);
        const int coded = block == options.shortBlock ? pixels / 2 : pixels;
        ok = AppendQ4Block(out, Q4Symbols(&picture.pixels[std::size_t(start)], coded, counted),
            pixels, options.trailingCode, counted);
        ++counted.imageBlocks;
    }
    if (!ok)
        return {};
    for (int i = 0; i < 3; ++i)
        out[8 + i] = std::uint8_t(out.size() >> (8 * i));
    if (coding)
        *coding = counted;
    return out;
}

IndexedPicture Q4TestPicture()
{
    IndexedPicture picture { 640, 400, {}, std::vector<std::uint8_t>(kQ4Pixels) };
    for (int i = 0; i < 16; ++i)
        picture.colours.push_back({ std::uint8_t(17 * i), std::uint8_t(17 * ((i * 7) % 16)),
            std::uint8_t(17 * (15 - i)) });
    std::mt19937 random(640400);
    for (int y = 0; y < 400; ++y) {
        for (int x = 0; x < 640; ++x) {
            std::uint8_t& pixel = picture.pixels[std::size_t(y) * 640 + x];
            if (y < 100)
                pixel = std::uint8_t(y / 10 % 16); // bands
            else if (y < 200)
                pixel = std::uint8_t(x % 2 ? 4 : 11); // stripes
            else if (y < 300)
                pixel = std::uint8_t((x / 3 + y / 3) % 3 + 1); // checks
            else
                pixel = x < 160 ? std::uint8_t(random() % 16) : std::uint8_t(x / 40 % 16);
        }
    }
    return picture;
}
