#include "support/RetroEncoders.h"

#include <array>
#include <cstring>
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
