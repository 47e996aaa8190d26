#include "plugins/MagDecoder.h"

#include "plugins/BitReader.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr char kSignature[] = "MAKI02";
constexpr std::size_t kHeaderSize = 32;

// Screen-mode bits of the header.
constexpr std::uint8_t kMode200Lines = 0x01;
constexpr std::uint8_t kMode256Colours = 0x80;

// The MSX's machine code, and the range of its machine flags that mark the MAX variant's data
// (YJK colours, or pixels of double width), which is not read: decoded as plain indexes it shows
// wrong colours.
constexpr std::uint8_t kMachineMsx = 0x03;
constexpr std::uint8_t kFirstMaxFlag = 0x20;
constexpr std::uint8_t kLastMaxFlag = 0x64;

// Where a flag's unit comes from: units to the left and lines up. Flag 0 takes a new unit from
// the pixel stream.
constexpr int kUnitsLeft[16] = { 0, 1, 2, 4, 0, 1, 0, 1, 2, 0, 1, 2, 0, 1, 2, 0 };
constexpr int kLinesUp[16] = { 0, 0, 0, 0, 1, 1, 2, 2, 2, 4, 4, 4, 8, 8, 8, 16 };

struct MagHeader {
    std::size_t start = 0; // of the header; the stream offsets count from here
    bool colours256 = false;
    bool lines200 = false;
    int left = 0; // the picture's first column within its aligned lines
    int width = 0;
    int height = 0;
    int lineBytes = 0; // of an aligned line of the pixel buffer
    std::size_t flagA = 0;
    std::size_t flagB = 0;
    std::size_t flagBEnd = 0;
    std::size_t pixels = 0;
    std::size_t pixelsEnd = 0;
};

// The stream offset `offset` of the header, kept within the file.
std::size_t StreamAt(std::span<const std::uint8_t> file, std::size_t start, std::uint32_t offset)
{
    return std::min(file.size(), start + offset);
}

std::optional<MagHeader> ReadHeader(std::span<const std::uint8_t> file)
{
    if (file.size() < 8 || std::memcmp(file.data(), kSignature, 6) != 0)
        return std::nullopt;
    // The machine code, the user's name and a comment end with 0x1A; the header begins at the
    // 0x00 that follows.
    const std::size_t commentEnd = FindByte(file, 0x1A, 8);
    MagHeader header;
    header.start = FindByte(file, 0x00, commentEnd);
    const std::size_t at = header.start;
    if (at + kHeaderSize > file.size())
        return std::nullopt;
    const std::uint8_t machine = file[at + 1];
    const std::uint8_t machineFlag = file[at + 2];
    if (machine == kMachineMsx && machineFlag >= kFirstMaxFlag && machineFlag <= kLastMaxFlag)
        return std::nullopt;
    const std::uint8_t mode = file[at + 3];
    header.colours256 = (mode & kMode256Colours) != 0;
    header.lines200 = (mode & kMode200Lines) != 0;
    const int left = Little16(file, at + 4);
    const int top = Little16(file, at + 6);
    const int right = Little16(file, at + 8);
    const int bottom = Little16(file, at + 10);
    if (right < left || bottom < top)
        return std::nullopt;
    // Lines are stored whole from an aligned first column to an aligned last one: 8 pixels for
    // 16 colours (4 bytes), 4 pixels for 256 colours (4 bytes).
    const int align = header.colours256 ? 4 : 8;
    const int alignedLeft = left / align * align;
    const int alignedWidth = (right / align + 1) * align - alignedLeft;
    header.left = left - alignedLeft;
    header.width = right - left + 1;
    header.height = bottom - top + 1;
    header.lineBytes = header.colours256 ? alignedWidth : alignedWidth / 2;
    header.flagA = StreamAt(file, at, Little32(file, at + 12));
    header.flagB = StreamAt(file, at, Little32(file, at + 16));
    header.flagBEnd = std::min(file.size(), header.flagB + std::size_t(Little32(file, at + 20)));
    header.pixels = StreamAt(file, at, Little32(file, at + 24));
    header.pixelsEnd = std::min(file.size(), header.pixels + std::size_t(Little32(file, at + 28)));
    return header;
}

// The colour table follows the header: green, red, blue for each colour.
std::vector<RetroColour> ReadColours(std::span<const std::uint8_t> file, const MagHeader& header)
{
    std::vector<RetroColour> colours(header.colours256 ? 256 : 16);
    const std::size_t at = header.start + kHeaderSize;
    for (std::size_t i = 0; i < colours.size(); ++i)
        colours[i] = { ByteAt(file, at + i * 3 + 1), ByteAt(file, at + i * 3),
            ByteAt(file, at + i * 3 + 2) };
    return colours;
}

// Decodes the streams into `buffer` (aligned lines of packed pixels, zero-filled). Returns how
// many lines were decoded whole before a stream ran out.
int DecodeLines(
    std::span<const std::uint8_t> file, const MagHeader& header, std::vector<std::uint8_t>& buffer)
{
    const std::size_t lineBytes = std::size_t(header.lineBytes);
    std::vector<std::uint8_t> flags(lineBytes / 4);
    BitReader flagA(file, header.flagA);
    std::size_t flagB = header.flagB;
    std::size_t pixels = header.pixels;
    for (int y = 0; y < header.height; ++y) {
        const std::size_t lineStart = std::size_t(y) * lineBytes;
        for (std::size_t x = 0; x < flags.size(); ++x) {
            if (flagA.Bit()) {
                if (flagB >= header.flagBEnd)
                    return y;
                flags[x] ^= file[flagB++];
            }
            const int nibbles[2] = { flags[x] >> 4, flags[x] & 0x0F };
            for (int k = 0; k < 2; ++k) {
                const std::size_t unit = lineStart + x * 4 + std::size_t(k) * 2;
                const int flag = nibbles[k];
                if (flag == 0) {
                    if (pixels + 2 > header.pixelsEnd)
                        return y;
                    buffer[unit] = file[pixels];
                    buffer[unit + 1] = file[pixels + 1];
                    pixels += 2;
                    continue;
                }
                // A unit above the first line or left of the first column repeats nothing: a
                // sound file never names one, and a broken file leaves the unit blank.
                const std::size_t back
                    = std::size_t(kLinesUp[flag]) * lineBytes + std::size_t(kUnitsLeft[flag]) * 2;
                if (back <= unit) {
                    buffer[unit] = buffer[unit - back];
                    buffer[unit + 1] = buffer[unit - back + 1];
                }
            }
        }
        if (flagA.Exhausted())
            return y;
    }
    return header.height;
}

// The index of pixel x of a packed line: two pixels a byte at 16 colours, the left one in the
// high half.
std::uint8_t PixelOf(const std::uint8_t* line, int x, bool colours256)
{
    if (colours256)
        return line[x];
    const std::uint8_t pair = line[x / 2];
    return x % 2 == 0 ? pair >> 4 : pair & 0x0F;
}

} // namespace

RetroDecoded DecodeMag(std::span<const std::uint8_t> file)
{
    const std::optional<MagHeader> header = ReadHeader(file);
    if (!header)
        return std::nullopt;
    // The buffer holds whole aligned lines; the 200-line modes show every line twice.
    const int alignedWidth = header->colours256 ? header->lineBytes : header->lineBytes * 2;
    const int shownHeight = header->lines200 ? header->height * 2 : header->height;
    if (!RetroSizeAllowed(alignedWidth, shownHeight))
        return RetroRefusedSize(alignedWidth, shownHeight);
    std::vector<std::uint8_t> buffer(std::size_t(header->lineBytes) * std::size_t(header->height));
    const int decoded = DecodeLines(file, *header, buffer);
    if (decoded == 0)
        return std::nullopt;

    RetroPicture picture;
    picture.colours = ReadColours(file, *header);
    picture.width = header->width;
    const int repeat = header->lines200 ? 2 : 1;
    picture.height = header->height * repeat;
    picture.pixels.resize(std::size_t(picture.width) * std::size_t(picture.height));
    for (int y = 0; y < picture.height; ++y) {
        const std::uint8_t* line = buffer.data() + std::size_t(y / repeat) * header->lineBytes;
        std::uint8_t* out = picture.pixels.data() + std::size_t(y) * picture.width;
        for (int x = 0; x < picture.width; ++x)
            out[x] = PixelOf(line, header->left + x, header->colours256);
    }
    return picture;
}
