#include "platform/Dib.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <unordered_map>
#include <vector>

#include <QImage>
#include <QRect>

#include "platform/Bitmap.h"

namespace platform {

namespace {

std::uint16_t Get16(const std::uint8_t* p)
{
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}
void Put16(std::uint8_t* p, std::uint16_t v)
{
    p[0] = v & 0xFF;
    p[1] = (v >> 8) & 0xFF;
}

} // namespace

BitmapInfoHeader ReadInfoHeader(const void* info)
{
    BitmapInfoHeader header;
    std::memcpy(&header, info, sizeof header);
    return header;
}

void WriteInfoHeader(void* info, const BitmapInfoHeader& header)
{
    std::memcpy(info, &header, sizeof header);
}

namespace {

constexpr int kMaxSide = 32767;
constexpr QRgb kOpaqueBlack = 0xFF000000;

// The 16 colours of the old display's 4-bit device-independent bitmaps.
constexpr QRgb kVga[16] = {
    0xFF000000,
    0xFF800000,
    0xFF008000,
    0xFF808000,
    0xFF000080,
    0xFF800080,
    0xFF008080,
    0xFFC0C0C0,
    0xFF808080,
    0xFFFF0000,
    0xFF00FF00,
    0xFFFFFF00,
    0xFF0000FF,
    0xFFFF00FF,
    0xFF00FFFF,
    0xFFFFFFFF,
};

const std::vector<PaletteEntry>& PaletteOf(const Dc* dc)
{
    return dc != nullptr ? dc->PaletteEntries() : Palette::Default().Entries();
}

// A DIB's header and colours, checked: what drawing and reading need to find every pixel.
struct DibView {
    BitmapInfoHeader header;
    int width = 0;
    int height = 0; // always positive
    bool topDown = false;
    int bitCount = 0;
    std::size_t rowSize = 0;
    QRgb table[256];
};

bool CheckHeader(const BitmapInfoHeader& h)
{
    if (h.biSize < 40 || h.biSize > 1024)
        return false;
    if (h.biWidth <= 0 || h.biWidth > kMaxSide || h.biHeight == 0 || h.biHeight < -kMaxSide
        || h.biHeight > kMaxSide)
        return false;
    switch (h.biBitCount) {
    case 1:
    case 4:
    case 8:
    case 16:
    case 24:
    case 32:
        return true;
    default:
        return false;
    }
}

// Reads and checks the header and colour table at `info`, a block of `infoSize` bytes; entries
// of the table that lie outside the block read as black. Compressed DIBs are refused.
bool ParseDib(const void* info, std::size_t infoSize, DibColors usage, const Dc* dc, DibView& view)
{
    if (info == nullptr || infoSize < kBitmapInfoHeaderSize)
        return false;
    view.header = ReadInfoHeader(info);
    const BitmapInfoHeader& h = view.header;
    if (!CheckHeader(h) || h.biCompression != kCompressionNone)
        return false;
    view.width = h.biWidth;
    view.height = h.biHeight < 0 ? -h.biHeight : h.biHeight;
    view.topDown = h.biHeight < 0;
    view.bitCount = h.biBitCount;
    view.rowSize = DibRowSize(view.width, view.bitCount);
    std::fill(std::begin(view.table), std::end(view.table), kOpaqueBlack);
    int count = DibColorCount(view.bitCount);
    if (h.biClrUsed > 0 && h.biClrUsed < static_cast<std::uint32_t>(count))
        count = static_cast<int>(h.biClrUsed);
    const std::size_t entrySize = usage == DibColors::Pal ? 2 : 4;
    const std::size_t tableBytes = infoSize > h.biSize ? infoSize - h.biSize : 0;
    count = static_cast<int>(std::min<std::size_t>(count, tableBytes / entrySize));
    const auto* table = static_cast<const std::uint8_t*>(info) + h.biSize;
    if (usage == DibColors::Pal) {
        const auto& entries = PaletteOf(dc);
        for (int i = 0; i < count; ++i) {
            const std::size_t index = Get16(table + 2 * i);
            if (index < entries.size())
                view.table[i] = qRgb(entries[index].red, entries[index].green, entries[index].blue);
        }
    } else {
        for (int i = 0; i < count; ++i) {
            const std::uint8_t* q = table + 4 * i;
            view.table[i] = qRgb(q[2], q[1], q[0]);
        }
    }
    return true;
}

// Decodes `width` pixels from column `x` of one stored row into `out`.
void DecodeRow(const DibView& view, const std::uint8_t* row, int x, int width, QRgb* out)
{
    switch (view.bitCount) {
    case 1:
        for (int i = 0; i < width; ++i) {
            const int c = x + i;
            out[i] = view.table[(row[c >> 3] >> (7 - (c & 7))) & 1];
        }
        break;
    case 4:
        for (int i = 0; i < width; ++i) {
            const int c = x + i;
            const std::uint8_t byte = row[c >> 1];
            out[i] = view.table[(c & 1) ? (byte & 0x0F) : (byte >> 4)];
        }
        break;
    case 8:
        for (int i = 0; i < width; ++i)
            out[i] = view.table[row[x + i]];
        break;
    case 16:
        for (int i = 0; i < width; ++i) {
            const std::uint16_t v = Get16(row + 2 * (x + i));
            const int r = (v >> 10) & 31, g = (v >> 5) & 31, b = v & 31;
            out[i] = qRgb((r << 3) | (r >> 2), (g << 3) | (g >> 2), (b << 3) | (b >> 2));
        }
        break;
    case 24:
        for (int i = 0; i < width; ++i) {
            const std::uint8_t* p = row + 3 * (x + i);
            out[i] = qRgb(p[2], p[1], p[0]);
        }
        break;
    case 32:
        for (int i = 0; i < width; ++i) {
            const std::uint8_t* p = row + 4 * (x + i);
            out[i] = qRgb(p[2], p[1], p[0]);
        }
        break;
    }
}

// The stored row (0 = the first row in the buffer) of top-down image row t.
int StoredRow(const DibView& view, int t)
{
    return view.topDown ? t : view.height - 1 - t;
}

// Decodes the part `area` (top-down image coordinates, inside the image) of a DIB whose buffer
// holds the stored rows first .. first + count - 1; rows outside the buffer stay black.
QImage DecodeArea(
    const DibView& view, const std::uint8_t* bits, int first, int count, const QRect& area)
{
    QImage image(area.size(), QImage::Format_RGB32);
    if (image.isNull())
        return image;
    image.fill(kOpaqueBlack);
    for (int y = 0; y < area.height(); ++y) {
        const int stored = StoredRow(view, area.top() + y);
        if (stored < first || stored >= first + count)
            continue;
        const std::uint8_t* row = bits + static_cast<std::size_t>(stored - first) * view.rowSize;
        DecodeRow(view, row, area.left(), area.width(), reinterpret_cast<QRgb*>(image.scanLine(y)));
    }
    return image;
}

bool BufferHolds(std::size_t bitsSize, std::size_t rows, std::size_t rowSize)
{
    return bitsSize == kUnknownSize || rows * rowSize <= bitsSize;
}

// Nearest-entry lookups for reading true colour back into indexes; a picture has few distinct
// colours, so each is searched once.
class NearestMapper {
public:
    explicit NearestMapper(std::vector<PaletteEntry> entries)
        : palette_(entries)
    {
    }
    std::uint8_t Index(QRgb rgb)
    {
        const std::uint32_t key = rgb & 0xFFFFFF;
        if (key == lastKey_)
            return lastIndex_;
        auto found = cache_.find(key);
        std::uint8_t index;
        if (found != cache_.end()) {
            index = found->second;
        } else {
            const std::uint32_t color = Rgb(qRed(rgb), qGreen(rgb), qBlue(rgb));
            index = static_cast<std::uint8_t>(
                std::min<std::size_t>(palette_.NearestIndex(color), 255));
            cache_.emplace(key, index);
        }
        lastKey_ = key;
        lastIndex_ = index;
        return index;
    }

private:
    Palette palette_;
    std::unordered_map<std::uint32_t, std::uint8_t> cache_;
    std::uint32_t lastKey_ = 0xFFFFFFFF;
    std::uint8_t lastIndex_ = 0;
};

std::vector<PaletteEntry> EntriesOf(const QRgb* table, int count)
{
    std::vector<PaletteEntry> entries(count);
    for (int i = 0; i < count; ++i)
        entries[i] = { static_cast<std::uint8_t>(qRed(table[i])),
            static_cast<std::uint8_t>(qGreen(table[i])), static_cast<std::uint8_t>(qBlue(table[i])),
            0 };
    return entries;
}

} // namespace

int GetDIBits(const Dc& dc, const Bitmap& bitmap, unsigned start, unsigned lines, void* bits,
    void* info, DibColors usage, std::size_t bitsSize)
{
    if (info == nullptr)
        return 0;
    BitmapInfoHeader h = ReadInfoHeader(info);
    if (h.biSize < 40 || h.biSize > 1024)
        return 0;
    const int width = bitmap.Width();
    const int height = bitmap.Height();
    if (width <= 0 || height <= 0)
        return 0;
    if (h.biBitCount == 0) {
        // Only the header is asked for: the bitmap's own format.
        h.biWidth = width;
        h.biHeight = height;
        h.biPlanes = 1;
        h.biBitCount = static_cast<std::uint16_t>(bitmap.IsMonochrome() ? 1 : 24);
        h.biCompression = kCompressionNone;
        h.biSizeImage = static_cast<std::uint32_t>(DibRowSize(width, h.biBitCount) * height);
        WriteInfoHeader(info, h);
        return height;
    }
    if (h.biWidth != width || (h.biHeight != height && h.biHeight != -height))
        return 0;
    if (!CheckHeader(h))
        return 0;
    const bool topDown = h.biHeight < 0;

    // The colour table: 1 bit black and white, 4 bits the 16 display colours, 8 bits the
    // palette of the context (each pixel then becomes its nearest entry).
    const int count = DibColorCount(h.biBitCount);
    QRgb table[256];
    std::fill(std::begin(table), std::end(table), kOpaqueBlack);
    int used = count;
    if (h.biBitCount == 1) {
        table[1] = 0xFFFFFFFF;
    } else if (h.biBitCount == 4) {
        std::copy(std::begin(kVga), std::end(kVga), table);
    } else if (h.biBitCount == 8) {
        const auto& entries = PaletteOf(&dc);
        used = static_cast<int>(std::min<std::size_t>(entries.size(), 256));
        for (int i = 0; i < used; ++i)
            table[i] = qRgb(entries[i].red, entries[i].green, entries[i].blue);
    }
    auto* tableBytes = static_cast<std::uint8_t*>(info) + h.biSize;
    for (int i = 0; i < count; ++i) {
        if (usage == DibColors::Pal) {
            Put16(tableBytes + 2 * i, static_cast<std::uint16_t>(i));
        } else {
            std::uint8_t* q = tableBytes + 4 * i;
            q[0] = static_cast<std::uint8_t>(qBlue(table[i]));
            q[1] = static_cast<std::uint8_t>(qGreen(table[i]));
            q[2] = static_cast<std::uint8_t>(qRed(table[i]));
            q[3] = 0;
        }
    }

    const std::size_t rowSize = DibRowSize(width, h.biBitCount);
    if (h.biCompression != kCompressionNone) {
        // Compressed output is not produced. Asked for the size, the call says 0, which tells
        // the caller to take rows of the uncompressed size instead; asked for bits, it fails.
        if (bits != nullptr)
            return 0;
        h.biSizeImage = 0;
        WriteInfoHeader(info, h);
        return height;
    }
    h.biSizeImage = static_cast<std::uint32_t>(rowSize * height);
    WriteInfoHeader(info, h);
    if (bits == nullptr)
        return height;

    if (start >= static_cast<unsigned>(height) || lines == 0)
        return 0;
    const int first = static_cast<int>(start);
    const int copied = static_cast<int>(std::min<unsigned>(lines, height - start));
    if (!BufferHolds(bitsSize, copied, rowSize))
        return 0;

    std::unique_ptr<NearestMapper> mapper;
    if (count > 0 && !(h.biBitCount == 1 && bitmap.IsMonochrome()))
        mapper = std::make_unique<NearestMapper>(EntriesOf(table, used));
    const QImage& image = bitmap.ConstImage();
    auto* out = static_cast<std::uint8_t*>(bits);
    for (int i = 0; i < copied; ++i) {
        const int stored = first + i;
        const int t = topDown ? stored : height - 1 - stored;
        const auto* pixels = reinterpret_cast<const QRgb*>(image.constScanLine(t));
        std::uint8_t* row = out + static_cast<std::size_t>(i) * rowSize;
        std::memset(row, 0, rowSize);
        switch (h.biBitCount) {
        case 1:
            for (int x = 0; x < width; ++x) {
                const int bit = mapper ? mapper->Index(pixels[x]) : ((pixels[x] & 0xFFFFFF) != 0);
                if (bit)
                    row[x >> 3] |= static_cast<std::uint8_t>(0x80 >> (x & 7));
            }
            break;
        case 4:
            for (int x = 0; x < width; ++x) {
                const int index = mapper->Index(pixels[x]) & 0x0F;
                row[x >> 1] |= static_cast<std::uint8_t>((x & 1) ? index : index << 4);
            }
            break;
        case 8:
            for (int x = 0; x < width; ++x)
                row[x] = mapper->Index(pixels[x]);
            break;
        case 16:
            for (int x = 0; x < width; ++x) {
                const QRgb p = pixels[x];
                Put16(row + 2 * x,
                    static_cast<std::uint16_t>(
                        ((qRed(p) >> 3) << 10) | ((qGreen(p) >> 3) << 5) | (qBlue(p) >> 3)));
            }
            break;
        case 24:
        case 32: {
            const int step = h.biBitCount / 8;
            for (int x = 0; x < width; ++x) {
                std::uint8_t* p = row + step * x;
                p[0] = static_cast<std::uint8_t>(qBlue(pixels[x]));
                p[1] = static_cast<std::uint8_t>(qGreen(pixels[x]));
                p[2] = static_cast<std::uint8_t>(qRed(pixels[x]));
            }
            break;
        }
        }
    }
    return copied;
}

int SetDIBitsToDevice(Dc& dc, int x, int y, int width, int height, int xSrc, int ySrc,
    unsigned start, unsigned lines, const void* bits, const void* info, DibColors usage,
    std::size_t bitsSize, std::size_t infoSize)
{
    DibView view;
    if (bits == nullptr || !ParseDib(info, infoSize, usage, &dc, view) || width <= 0 || height <= 0)
        return 0;
    if (start >= static_cast<unsigned>(view.height) || lines == 0)
        return 0;
    const int first = static_cast<int>(start);
    const int count = static_cast<int>(std::min<unsigned>(lines, view.height - start));
    if (!BufferHolds(bitsSize, count, view.rowSize))
        return 0;

    // The source rectangle in the DIB's own rows (counted from the bottom for a bottom-up DIB,
    // from the top for a top-down one), cut to the image and to the rows the buffer holds.
    const int columnFrom = std::max(0, xSrc);
    const int columnTo = std::min(view.width, xSrc + width);
    const int rowFrom = std::max({ 0, ySrc, first });
    const int rowTo = std::min({ view.height, ySrc + height, first + count });
    if (columnFrom >= columnTo || rowFrom >= rowTo)
        return count;
    // Top-down image rows of that band, and where they land.
    const int topRow = view.topDown ? rowFrom : view.height - rowTo;
    const QRect area(columnFrom, topRow, columnTo - columnFrom, rowTo - rowFrom);
    const QImage part
        = DecodeArea(view, static_cast<const std::uint8_t*>(bits), first, count, area);
    if (part.isNull())
        return 0;
    const int destX = x + (columnFrom - xSrc);
    const int destY = view.topDown ? y + (rowFrom - ySrc) : y + (ySrc + height - rowTo);
    if (!dc.DrawImage(part, destX, destY, part.width(), part.height(), 0, 0, part.width(),
            part.height(), Rop::SrcCopy))
        return 0;
    return count;
}

int StretchDIBits(Dc& dc, int x, int y, int width, int height, int xSrc, int ySrc, int widthSrc,
    int heightSrc, const void* bits, const void* info, DibColors usage, Rop rop,
    std::size_t bitsSize, std::size_t infoSize)
{
    DibView view;
    if (bits == nullptr || !ParseDib(info, infoSize, usage, &dc, view))
        return 0;
    if (!BufferHolds(bitsSize, view.height, view.rowSize))
        return 0;
    if (width == 0 || height == 0 || widthSrc == 0 || heightSrc == 0)
        return 0;
    // The source rectangle in top-down image coordinates; a bottom-up DIB counts ySrc from its
    // bottom row.
    const int left = std::min(xSrc, xSrc + widthSrc);
    const int bottomUpLow = std::min(ySrc, ySrc + heightSrc);
    const int rows = std::abs(heightSrc);
    const int top = view.topDown ? bottomUpLow : view.height - bottomUpLow - rows;
    const QRect source(left, top, std::abs(widthSrc), rows);
    const QRect area = source & QRect(0, 0, view.width, view.height);
    if (area.isEmpty())
        return rows;
    const QImage part
        = DecodeArea(view, static_cast<const std::uint8_t*>(bits), 0, view.height, area);
    if (part.isNull())
        return 0;
    // Hand the whole source rectangle, in the part's coordinates, to the context, which cuts
    // the target in proportion where the source leaves the image and mirrors negative sizes.
    const int partX = (widthSrc < 0 ? source.right() + 1 : source.left()) - area.left();
    const int partY = (heightSrc < 0 ? source.bottom() + 1 : source.top()) - area.top();
    if (!dc.DrawImage(part, x, y, width, height, partX, partY, widthSrc, heightSrc, rop))
        return 0;
    return rows;
}

std::unique_ptr<Bitmap> CreateDIBitmap(const Dc& dc, const void* header, bool initialise,
    const void* bits, const void* info, DibColors usage, std::size_t bitsSize, std::size_t infoSize)
{
    if (header == nullptr)
        return nullptr;
    const BitmapInfoHeader h = ReadInfoHeader(header);
    const int width = h.biWidth;
    const int height = h.biHeight < 0 ? -h.biHeight : h.biHeight;
    if (h.biSize < 40 || width <= 0 || width > kMaxSide || height <= 0 || height > kMaxSide)
        return nullptr;
    std::unique_ptr<Bitmap> bitmap = Bitmap::CreateCompatible(dc, width, height);
    if (!bitmap || !initialise)
        return bitmap;
    const QImage image = DibToImage(bits, info, usage, &dc, bitsSize, infoSize);
    if (image.isNull())
        return nullptr;
    Dc draw;
    draw.SelectBitmap(bitmap.get());
    draw.DrawImage(image, 0, 0, image.width(), image.height(), 0, 0, image.width(), image.height(),
        Rop::SrcCopy);
    draw.SelectBitmap(nullptr);
    return bitmap;
}

QImage DibToImage(const void* bits, const void* info, DibColors usage, const Dc* dc,
    std::size_t bitsSize, std::size_t infoSize)
{
    DibView view;
    if (bits == nullptr || !ParseDib(info, infoSize, usage, dc, view))
        return {};
    if (!BufferHolds(bitsSize, view.height, view.rowSize))
        return {};
    return DecodeArea(view, static_cast<const std::uint8_t*>(bits), 0, view.height,
        QRect(0, 0, view.width, view.height));
}

} // namespace platform
