#include "images/CDib.h"

#include "images/AreaReducer.h"
#include "images/ColourCube.h"
#include "images/CubeDither.h"
#include "images/Os2Bitmap.h"
#include "images/RleDecode.h"
#include "platform/Bitmap.h"
#include "platform/Dc.h"
#include "platform/Dib.h"
#include "platform/DosFs.h"
#include "platform/MessageBox.h"
#include "platform/ReplaceFile.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <optional>
#include <vector>

namespace {

// Offset of the colour table from the information header: the table follows the header, whose
// own size field says how long it is (40 for the plain header; the later, longer headers of other
// programs put the table further on).
std::uint64_t ColourTableOffset(const platform::BitmapInfoHeader* header)
{
    return std::max<std::uint64_t>(header->biSize, platform::kBitmapInfoHeaderSize);
}

bool IsKnownDepth(int bitCount)
{
    return bitCount == 1 || bitCount == 4 || bitCount == 8 || bitCount == 16 || bitCount == 24
        || bitCount == 32;
}

// The compressions a depth may have: none for all, RLE8 for 8 bits, RLE4 for 4 bits, bit
// fields for 16 and 32 bits.
bool IsKnownCompression(std::uint32_t compression, int bitCount)
{
    switch (compression) {
    case platform::kCompressionNone:
        return true;
    case platform::kCompressionRle8:
        return bitCount == 8;
    case platform::kCompressionRle4:
        return bitCount == 4;
    case platform::kCompressionBitFields:
        return bitCount == 16 || bitCount == 32;
    default:
        return false;
    }
}

// The rows of a picture, whichever way they are stored.
std::uint64_t RowCount(const platform::BitmapInfoHeader& info)
{
    const std::int64_t height = info.biHeight;
    return static_cast<std::uint64_t>(height < 0 ? -height : height);
}

// Whether a header states a picture this system can hold: a width above 0, a height other than 0
// (negative for rows stored top row first), a depth and compression that go together, and no
// top-down run-length rows, which the format does not allow.
bool IsReadableShape(const platform::BitmapInfoHeader& info)
{
    if (info.biWidth <= 0 || info.biHeight == 0 || info.biHeight == INT32_MIN)
        return false;
    if (!IsKnownDepth(info.biBitCount) || !IsKnownCompression(info.biCompression, info.biBitCount))
        return false;
    const bool runLength = info.biCompression == platform::kCompressionRle8
        || info.biCompression == platform::kCompressionRle4;
    return !(runLength && info.biHeight < 0);
}

// Turns the rows of a top-down picture at `bits` into the bottom-up order every reader of the
// system takes, and makes the header's height positive.
void FlipToBottomUp(platform::BitmapInfoHeader& info, std::uint8_t* bits)
{
    const std::uint64_t rowSize = platform::DibRowSize(info.biWidth, info.biBitCount);
    const std::uint64_t rows = RowCount(info);
    for (std::uint64_t top = 0, bottom = rows - 1; top < bottom; ++top, --bottom)
        std::swap_ranges(bits + top * rowSize, bits + (top + 1) * rowSize, bits + bottom * rowSize);
    info.biHeight = static_cast<std::int32_t>(rows);
}

} // namespace

CDib::~CDib()
{
    FreeBuffer();
    FreePalette();
}

void CDib::FreeBuffer()
{
    if (bufferHandle_) {
        platform::UnlockBlock(bufferHandle_);
        platform::FreeBlock(bufferHandle_);
    }
    // A plug-in's blocks are the caller's: they are only unlocked here.
    if (pluginPixels_)
        platform::UnlockBlock(pluginPixels_);
    if (pluginHeader_)
        platform::UnlockBlock(pluginHeader_);
    bufferHandle_ = pluginPixels_ = pluginHeader_ = 0;
    buffer_ = bitmapInfo_ = bits_ = nullptr;
    fileHeader_ = nullptr;
    infoHeader_ = nullptr;
    pixelBytes_ = headerBlockBytes_ = 0;
}

void CDib::FreePalette()
{
    if (paletteHandle_) {
        platform::UnlockBlock(paletteHandle_);
        platform::FreeBlock(paletteHandle_);
    }
    paletteHandle_ = 0;
    palette_ = nullptr;
}

bool CDib::AllocBuffer(Alloc mode)
{
    bool ok = false;
    if (length_ != 0) {
        if (mode == Alloc::Resize && bufferHandle_) {
            ok = platform::ResizeBlock(bufferHandle_, length_);
        } else {
            FreeBuffer();
            bufferHandle_ = platform::AllocateBlock(length_);
            ok = bufferHandle_ != 0;
        }
    }
    if (!ok) {
        platform::MessageBox(kAllocMessage);
        length_ = 0;
        bitCount_ = 0;
        return false;
    }
    // Resizing may move the block; every pointer into it is taken afresh.
    platform::UnlockBlock(bufferHandle_);
    buffer_ = platform::LockBlock(bufferHandle_);
    fileHeader_ = reinterpret_cast<platform::BitmapFileHeader*>(buffer_);
    bitmapInfo_ = buffer_ + platform::kBitmapFileHeaderSize;
    infoHeader_ = reinterpret_cast<platform::BitmapInfoHeader*>(bitmapInfo_);
    headerBlockBytes_
        = length_ > platform::kBitmapFileHeaderSize ? length_ - platform::kBitmapFileHeaderSize : 0;
    bits_ = nullptr;
    pixelBytes_ = 0;
    return true;
}

// The checks a file image passes before any reader trusts its fields: the headers, the colour
// entries it states and the pixel rows it claims all lie inside the block.
bool CDib::ValidateLoadedImage() const
{
    if (length_ < platform::kBitmapFileHeaderSize + platform::kBitmapInfoHeaderSize)
        return false;
    const platform::BitmapInfoHeader& info = *infoHeader_;
    const std::uint64_t offBits = fileHeader_->bfOffBits;
    if (info.biSize < platform::kBitmapInfoHeaderSize
        || offBits < platform::kBitmapFileHeaderSize + std::uint64_t(info.biSize)
        || offBits > length_)
        return false;
    if (!IsReadableShape(info))
        return false;
    const std::uint32_t colours = platform::DibColorCount(info.biBitCount);
    if (colours != 0 && info.biClrUsed > colours)
        return false;
    if (platform::kBitmapFileHeaderSize + std::uint64_t(info.biSize)
            + 4 * std::uint64_t(info.biClrUsed)
        > offBits)
        return false;
    const std::uint64_t available = length_ - offBits;
    if (info.biSizeImage > available)
        return false;
    if (info.biCompression == platform::kCompressionNone
        || info.biCompression == platform::kCompressionBitFields)
        return platform::DibRowsFit(
            platform::DibRowSize(info.biWidth, info.biBitCount), RowCount(info), available);
    return true; // RLE data is decoded within the bytes the file holds
}

bool CDib::LoadFromFile(std::FILE* file)
{
    FreeBuffer();
    FreePalette();
    bitCount_ = 0;
    if (!file || std::fseek(file, 0, SEEK_END) != 0) {
        platform::MessageBox(kReadErrorMessage);
        return false;
    }
    const long size = std::ftell(file);
    if (size < 0 || std::fseek(file, 0, SEEK_SET) != 0) {
        platform::MessageBox(kReadErrorMessage);
        return false;
    }
    // A file that a 32-bit length cannot describe cannot be held.
    length_ = static_cast<std::uint64_t>(size) > kMaxLength ? 0 : static_cast<std::uint32_t>(size);
    if (!AllocBuffer(Alloc::New))
        return false;

    auto fail = [this](const char* message) {
        platform::MessageBox(message);
        FreeBuffer();
        length_ = 0;
        bitCount_ = 0;
        return false;
    };
    if (std::fread(buffer_, 1, length_, file) != length_)
        return fail(kReadErrorMessage);
    std::uint16_t signature = 0;
    if (length_ >= 2)
        std::memcpy(&signature, buffer_, 2);
    if (signature != platform::kBitmapSignature)
        return fail(kInvalidFileMessage);
    // A file cut short of the length its own header states is a failed read, not a bad file.
    if (length_ >= 6 && fileHeader_->bfSize > length_)
        return fail(kReadErrorMessage);
    // The OS/2 forms are held in the 40-byte form, like every other file.
    std::vector<std::uint8_t> windowsForm;
    switch (ConvertOs2Bitmap(buffer_, length_, windowsForm)) {
    case Os2Form::Unreadable:
        return fail(kInvalidFileMessage);
    case Os2Form::Converted:
        length_ = static_cast<std::uint32_t>(windowsForm.size());
        if (!AllocBuffer(Alloc::New))
            return false;
        std::memcpy(buffer_, windowsForm.data(), length_);
        break;
    case Os2Form::None:
        break;
    }
    if (!ValidateLoadedImage())
        return fail(kInvalidFileMessage);

    bits_ = buffer_ + fileHeader_->bfOffBits;
    pixelBytes_ = length_ - fileHeader_->bfOffBits;
    bitCount_ = infoHeader_->biBitCount;
    if (infoHeader_->biHeight < 0)
        FlipToBottomUp(*infoHeader_, bits_);
    return BuildPalette();
}

bool CDib::SaveToFile(std::FILE* file)
{
    if (!file || !buffer_)
        return false;
    if (std::fwrite(buffer_, 1, length_, file) != length_ || std::fflush(file) != 0) {
        platform::MessageBox(kWriteErrorMessage);
        return false;
    }
    return true;
}

bool CDib::OpenAndLoad(const std::string& path)
{
    const std::optional<std::string> native = platform::NativeFromDos(path);
    return native && LoadFromNativePath(*native);
}

bool CDib::LoadFromNativePath(const std::string& nativePath)
{
    std::error_code error;
    if (!std::filesystem::is_regular_file(nativePath, error))
        return false;
    std::FILE* file = std::fopen(nativePath.c_str(), "rb");
    if (!file)
        return false;
    bool ok = LoadFromFile(file);
    std::fclose(file);
    return ok;
}

bool CDib::CreateAndSave(const std::string& path)
{
    const std::optional<std::string> native = platform::NativeFromDos(path);
    return native && SaveToNativePath(*native) == SaveResult::Saved;
}

CDib::SaveResult CDib::SaveToNativePath(const std::string& nativePath)
{
    if (!buffer_)
        return SaveResult::CannotCreate;
    switch (platform::ReplaceFile(
        nativePath, std::string_view(reinterpret_cast<const char*>(buffer_), length_))) {
    case platform::ReplaceResult::Replaced:
        return SaveResult::Saved;
    case platform::ReplaceResult::CannotCreate:
        return SaveResult::CannotCreate;
    case platform::ReplaceResult::WriteFailed:
        break;
    }
    platform::MessageBox(kWriteErrorMessage);
    return SaveResult::WriteFailed;
}

platform::RgbQuad* CDib::ColourTable() const
{
    if (!infoHeader_ || ColourTableOffset(infoHeader_) >= headerBlockBytes_)
        return nullptr;
    return reinterpret_cast<platform::RgbQuad*>(bitmapInfo_ + ColourTableOffset(infoHeader_));
}

std::uint32_t CDib::ColourTableRoom() const
{
    platform::RgbQuad* table = ColourTable();
    if (!table)
        return 0;
    const auto* start = reinterpret_cast<const std::uint8_t*>(table);
    const std::uint8_t* end = bitmapInfo_ + headerBlockBytes_;
    // In a file image the pixel rows may begin inside a shortened table; nothing is written there.
    if (bits_ && bits_ >= start && bits_ < end)
        end = bits_;
    return static_cast<std::uint32_t>(std::min<std::uint64_t>((end - start) / 4, 256));
}

bool CDib::BuildPalette()
{
    if (bitCount_ == 0)
        return true;
    const std::uint32_t count = platform::DibColorCount(bitCount_);
    FreePalette();
    paletteHandle_ = platform::AllocateBlock(8 + 4 * count);
    if (!paletteHandle_) {
        platform::MessageBox(kPaletteAllocMessage);
        length_ = 0;
        bitCount_ = 0;
        return false;
    }
    palette_ = reinterpret_cast<platform::LogPalette*>(platform::LockBlock(paletteHandle_));
    palette_->palVersion = platform::kPaletteVersion;
    palette_->palNumEntries = static_cast<std::uint16_t>(count);
    // The full table is copied whatever biClrUsed says; in a file whose pixel rows begin inside a
    // shortened table those entries come from the rows, and entries past the end of the block
    // stay black.
    const platform::RgbQuad* table = ColourTable();
    std::uint64_t readable = 0;
    if (table)
        readable
            = (bitmapInfo_ + headerBlockBytes_ - reinterpret_cast<const std::uint8_t*>(table)) / 4;
    for (std::uint32_t i = 0; i < count && i < readable; ++i) {
        platform::PaletteEntry& entry = palette_->palPalEntry[i];
        entry.red = table[i].rgbRed;
        entry.green = table[i].rgbGreen;
        entry.blue = table[i].rgbBlue;
        entry.flags = 0;
    }
    return true;
}

std::int32_t CDib::Width() const
{
    return infoHeader_ ? infoHeader_->biWidth : 0;
}

std::int32_t CDib::Height() const
{
    return infoHeader_ ? infoHeader_->biHeight : 0;
}

bool CDib::SetMonoPair(std::uint32_t colour0, std::uint32_t colour1)
{
    if (bitCount_ != 1 || ColourTableRoom() < 2)
        return false;
    platform::RgbQuad* table = ColourTable();
    const std::uint32_t colours[2] = { colour0, colour1 };
    for (int i = 0; i < 2; ++i) {
        table[i].rgbRed = colours[i] & 0xFF;
        table[i].rgbGreen = (colours[i] >> 8) & 0xFF;
        table[i].rgbBlue = (colours[i] >> 16) & 0xFF;
        table[i].rgbReserved = 0;
    }
    return true;
}

bool CDib::GetMonoPair(std::uint32_t& colour0, std::uint32_t& colour1) const
{
    if (bitCount_ != 1 || ColourTableRoom() < 2)
        return false;
    const platform::RgbQuad* table = ColourTable();
    auto colour = [](const platform::RgbQuad& entry) {
        return std::uint32_t(entry.rgbRed) | std::uint32_t(entry.rgbGreen) << 8
            | std::uint32_t(entry.rgbBlue) << 16;
    };
    colour0 = colour(table[0]);
    colour1 = colour(table[1]);
    return true;
}

bool CDib::FromHandles(platform::MemoryHandle pixels, platform::MemoryHandle header)
{
    FreeBuffer();
    FreePalette();
    length_ = 0;
    bitCount_ = 0;

    // A plug-in is code we load: its header and block sizes are checked before anything trusts
    // them. The pixel block must really hold the rows the header claims.
    const std::size_t headerBytes = platform::BlockSize(header);
    const std::size_t pixelBytes = platform::BlockSize(pixels);
    if (headerBytes < platform::kBitmapInfoHeaderSize || pixelBytes == 0)
        return false;
    std::uint8_t* headerBlock = platform::LockBlock(header);
    std::uint8_t* pixelBlock = platform::LockBlock(pixels);
    pluginHeader_ = header;
    pluginPixels_ = pixels;
    auto* info = reinterpret_cast<platform::BitmapInfoHeader*>(headerBlock);
    bool ok = info->biSize >= platform::kBitmapInfoHeaderSize && info->biSize <= headerBytes
        && IsReadableShape(*info);
    if (ok
        && (info->biCompression == platform::kCompressionNone
            || info->biCompression == platform::kCompressionBitFields))
        ok = platform::DibRowsFit(
            platform::DibRowSize(info->biWidth, info->biBitCount), RowCount(*info), pixelBytes);
    if (ok && info->biSizeImage > pixelBytes)
        ok = false;
    if (!ok) {
        FreeBuffer();
        return false;
    }

    if (info->biHeight < 0)
        FlipToBottomUp(*info, pixelBlock);
    bitmapInfo_ = headerBlock;
    infoHeader_ = info;
    headerBlockBytes_ = headerBytes;
    bits_ = pixelBlock;
    pixelBytes_ = pixelBytes;
    bitCount_ = info->biBitCount;
    const std::uint64_t length = platform::kBitmapFileHeaderSize + platform::kBitmapInfoHeaderSize
        + 4 * std::uint64_t(platform::DibColorCount(bitCount_)) + info->biSizeImage;
    length_ = static_cast<std::uint32_t>(std::min(length, kMaxLength));
    if (bitCount_ != 24 && !BuildPalette()) {
        FreeBuffer();
        return false;
    }
    return true;
}

// The operations that meet the drawing layer: capturing a memory context's bitmap, making a
// device bitmap, and drawing.

bool CDib::FromDeviceBitmap(platform::Dc& dc, int bitCount, Compress compress)
{
    FreeBuffer();
    FreePalette();
    length_ = 0;
    bitCount_ = 0;

    // The bitmap a context holds is found by selecting another in its place; it must not stay
    // selected while its bits are read.
    std::unique_ptr<platform::Bitmap> stand = platform::Bitmap::CreateCompatible(dc, 0, 0);
    if (!stand)
        return false;
    platform::Bitmap* captured = dc.SelectBitmap(stand.get());
    if (!captured)
        return false;
    struct Reselect {
        platform::Dc& dc;
        platform::Bitmap* bitmap;
        ~Reselect() { dc.SelectBitmap(bitmap); }
    } reselect { dc, captured };

    const platform::BitmapInfo object = captured->Info();
    const int depth = (bitCount == 1 || bitCount == 4 || bitCount == 8 || bitCount == 24)
        ? bitCount
        : object.planes * object.bitsPixel;
    const std::uint32_t colours = platform::DibColorCount(depth);
    length_ = platform::kBitmapFileHeaderSize + platform::kBitmapInfoHeaderSize + 4 * colours;
    if (!AllocBuffer(Alloc::New))
        return false;
    bitCount_ = static_cast<std::uint16_t>(depth);
    infoHeader_->biSize = platform::kBitmapInfoHeaderSize;
    infoHeader_->biWidth = object.width;
    infoHeader_->biHeight = object.height;
    infoHeader_->biPlanes = 1;
    infoHeader_->biBitCount = static_cast<std::uint16_t>(depth);
    infoHeader_->biCompression = compress == Compress::Yes && depth == 4
        ? platform::kCompressionRle4
        : compress == Compress::Yes && depth == 8 ? platform::kCompressionRle8
                                                  : platform::kCompressionNone;
    const unsigned lines = static_cast<unsigned>(std::max(object.height, 0));

    // Asked without a destination, the platform fills the colour table and the image size.
    platform::GetDIBits(dc, *captured, 0, lines, nullptr, bitmapInfo_, platform::DibColors::Rgb);
    std::uint64_t length = length_;
    if (infoHeader_->biSizeImage != 0) {
        length += infoHeader_->biSizeImage;
    } else {
        length += platform::DibRowSize(object.width, depth) * lines;
        infoHeader_->biCompression = platform::kCompressionNone;
    }
    if (length > kMaxLength) {
        platform::MessageBox(kAllocMessage);
        FreeBuffer();
        length_ = 0;
        bitCount_ = 0;
        return false;
    }
    length_ = static_cast<std::uint32_t>(length);
    if (!AllocBuffer(Alloc::Resize)) {
        FreeBuffer();
        return false;
    }
    const std::uint32_t offBits
        = platform::kBitmapFileHeaderSize + platform::kBitmapInfoHeaderSize + 4 * colours;
    bits_ = buffer_ + offBits;
    pixelBytes_ = length_ - offBits;
    fileHeader_->bfType = platform::kBitmapSignature;
    fileHeader_->bfSize = length_;
    fileHeader_->bfReserved1 = fileHeader_->bfReserved2 = 0;
    fileHeader_->bfOffBits = offBits;
    if (platform::GetDIBits(dc, *captured, 0, lines, bits_, bitmapInfo_, platform::DibColors::Rgb,
            static_cast<std::size_t>(pixelBytes_))
        == 0) {
        length_ = 0;
        pixelBytes_ = 0;
    }
    return BuildPalette();
}

std::unique_ptr<platform::Bitmap> CDib::ToDeviceBitmap(
    platform::Dc& dc, platform::Size* size, int* planes, int* bitsPixel)
{
    if (size)
        *size = platform::Size { 0, 0 };
    if (length_ == 0 || !buffer_ || !bits_)
        return nullptr;

    // The new bitmap takes the format of the one selected: monochrome for a 1-bit image, the
    // device's otherwise.
    std::unique_ptr<platform::Bitmap> format = bitCount_ == 1
        ? platform::Bitmap::Create(1, 1, 1, 1)
        : platform::Bitmap::Create(1, 1, dc.GetDeviceCaps(platform::DeviceCap::Planes),
            dc.GetDeviceCaps(platform::DeviceCap::BitsPixel));
    platform::Bitmap* previous = format ? dc.SelectBitmap(format.get()) : nullptr;
    if (bitCount_ == 1)
        SetMonoPair(0x000000, 0xFFFFFF);
    std::unique_ptr<platform::Bitmap> bitmap = platform::CreateDIBitmap(dc, infoHeader_, true,
        bits_, bitmapInfo_, platform::DibColors::Rgb, static_cast<std::size_t>(pixelBytes_),
        static_cast<std::size_t>(headerBlockBytes_));
    if (previous)
        dc.SelectBitmap(previous);
    if (!bitmap)
        return nullptr;
    const platform::BitmapInfo object = bitmap->Info();
    if (size)
        *size = platform::Size { object.width, object.height };
    if (planes)
        *planes = object.planes;
    if (bitsPixel)
        *bitsPixel = object.bitsPixel;
    return bitmap;
}

bool CDib::DrawAt(platform::Dc& dc, const platform::Point& point) const
{
    if (!buffer_ || !bits_ || length_ == 0)
        return false;
    const int width = infoHeader_->biWidth;
    const int height = infoHeader_->biHeight;
    return platform::SetDIBitsToDevice(dc, point.x, point.y, width, height, 0, 0, 0,
               static_cast<unsigned>(height), bits_, bitmapInfo_, platform::DibColors::Rgb,
               static_cast<std::size_t>(pixelBytes_), static_cast<std::size_t>(headerBlockBytes_))
        != 0;
}

bool CDib::DrawStretched(
    platform::Dc& dc, const platform::Point& point, const platform::Size& size) const
{
    if (!buffer_ || !bits_ || length_ == 0)
        return false;
    return platform::StretchDIBits(dc, point.x, point.y, size.cx, size.cy, 0, 0,
               infoHeader_->biWidth, infoHeader_->biHeight, bits_, bitmapInfo_,
               platform::DibColors::Rgb, platform::Rop::SrcCopy,
               static_cast<std::size_t>(pixelBytes_), static_cast<std::size_t>(headerBlockBytes_))
        != 0;
}

std::unique_ptr<platform::Palette> CDib::CreateDevicePalette() const
{
    if (!palette_)
        return nullptr;
    return platform::Palette::FromLogPalette(palette_, platform::BlockSize(paletteHandle_));
}

// The colour cube: the cube palette, the nearest-colour snap and the 2 x 2 ordered dither.

std::uint8_t CDib::CubeIndex(int red, int green, int blue)
{
    return colour_cube::Index(colour_cube::NearestLevel(red), colour_cube::NearestLevel(green),
        colour_cube::NearestLevel(blue));
}

bool CDib::BuildCubePalette()
{
    FreePalette();
    paletteHandle_ = platform::AllocateBlock(8 + 4 * 256);
    if (!paletteHandle_) {
        platform::MessageBox(kPaletteAllocMessage);
        return false;
    }
    palette_ = reinterpret_cast<platform::LogPalette*>(platform::LockBlock(paletteHandle_));
    palette_->palVersion = platform::kPaletteVersion;
    palette_->palNumEntries = 256;
    // Entries 216..255 are referred to by no pixel and stay black.
    for (int i = 0; i < colour_cube::kColours; ++i) {
        platform::PaletteEntry& entry = palette_->palPalEntry[i];
        entry.red = static_cast<std::uint8_t>(colour_cube::Red(i));
        entry.green = static_cast<std::uint8_t>(colour_cube::Green(i));
        entry.blue = static_cast<std::uint8_t>(colour_cube::Blue(i));
        entry.flags = 0;
    }
    return true;
}

void CDib::SyncColorTable()
{
    platform::RgbQuad* table = ColourTable();
    if (!palette_ || !table)
        return;
    const std::uint32_t count = std::min<std::uint32_t>(palette_->palNumEntries, ColourTableRoom());
    for (std::uint32_t i = 0; i < count && i < 256; ++i) {
        const platform::PaletteEntry& entry = palette_->palPalEntry[i];
        table[i].rgbBlue = entry.blue;
        table[i].rgbGreen = entry.green;
        table[i].rgbRed = entry.red;
        table[i].rgbReserved = 0;
    }
}

bool CDib::BitFieldMasks(ChannelMasks& masks) const
{
    // The three masks follow the 40-byte header, where the colour table would begin; the longer
    // headers hold them in the same place, as their own fields.
    constexpr std::uint64_t kMasksEnd = platform::kBitmapInfoHeaderSize + 12;
    if (!infoHeader_ || headerBlockBytes_ < kMasksEnd)
        return false;
    const std::uint8_t* at = bitmapInfo_ + platform::kBitmapInfoHeaderSize;
    // In a file image the masks must also lie before the pixel rows.
    if (bits_ && bits_ >= bitmapInfo_ && bits_ < bitmapInfo_ + kMasksEnd)
        return false;
    std::memcpy(&masks.red, at, 4);
    std::memcpy(&masks.green, at + 4, 4);
    std::memcpy(&masks.blue, at + 8, 4);
    return true;
}

bool CDib::PaletteColours(std::uint8_t (&rgb)[256][3]) const
{
    std::memset(rgb, 0, sizeof rgb);
    if (!palette_)
        return false;
    for (int i = 0; i < palette_->palNumEntries && i < 256; ++i) {
        rgb[i][0] = palette_->palPalEntry[i].red;
        rgb[i][1] = palette_->palPalEntry[i].green;
        rgb[i][2] = palette_->palPalEntry[i].blue;
    }
    return true;
}

bool CDib::SnapToCube()
{
    if (bitCount_ != 8)
        return true;
    if (!bits_ || !infoHeader_ || infoHeader_->biCompression != platform::kCompressionNone
        || infoHeader_->biWidth <= 0 || infoHeader_->biHeight <= 0)
        return false;
    const std::uint64_t bytes
        = platform::DibRowSize(infoHeader_->biWidth, 8) * std::uint64_t(infoHeader_->biHeight);
    std::uint8_t rgb[256][3];
    if (bytes > pixelBytes_ || !PaletteColours(rgb))
        return false;
    std::uint8_t nearest[256];
    for (int v = 0; v < 256; ++v)
        nearest[v] = CubeIndex(rgb[v][0], rgb[v][1], rgb[v][2]);
    for (std::uint64_t i = 0; i < bytes; ++i)
        bits_[i] = nearest[bits_[i]];
    if (!BuildCubePalette())
        return false;
    SyncColorTable();
    return true;
}

bool CDib::InitCubePicture(std::int64_t width, std::int64_t height)
{
    if (width <= 0 || height <= 0)
        return false;
    // The block needs 1078 + height x row bytes; a picture too large for a 32-bit length, or with
    // a side that a header cannot state, cannot be held.
    const std::uint64_t stride = platform::DibRowSize(width, 8);
    const std::uint64_t room = kMaxLength - colour_cube::kPixelOffset;
    const bool fits = width <= INT32_MAX && height <= INT32_MAX
        && platform::DibRowsFit(stride, std::uint64_t(height), room);
    length_ = fits ? static_cast<std::uint32_t>(colour_cube::kPixelOffset + stride * height) : 0;
    if (!AllocBuffer(Alloc::New))
        return false;
    bitCount_ = 8;
    *infoHeader_ = platform::BitmapInfoHeader {};
    infoHeader_->biWidth = static_cast<std::int32_t>(width);
    infoHeader_->biHeight = static_cast<std::int32_t>(height);
    infoHeader_->biBitCount = 8;
    bits_ = buffer_ + colour_cube::kPixelOffset;
    pixelBytes_ = length_ - colour_cube::kPixelOffset;
    *fileHeader_ = platform::BitmapFileHeader {};
    fileHeader_->bfType = platform::kBitmapSignature;
    fileHeader_->bfSize = length_;
    fileHeader_->bfOffBits = colour_cube::kPixelOffset;
    if (!BuildCubePalette())
        return false;
    SyncColorTable();
    return true;
}

// What DitherTo8Bit and ReduceToCube read of a source: its rows as they are stored, or for a
// run-length source the rows DecodeRows gives (one index a byte), and how a pixel's colour is
// found.
struct CDib::ReducibleRows {
    int depth = 0;
    std::uint64_t width = 0;
    std::uint64_t height = 0;
    std::uint64_t stride = 0;
    const std::uint8_t* bits = nullptr;
    std::uint64_t rleBytes = 0; // the run-length data, when the source has it; 0 otherwise
    ChannelMasks masks;
    PaletteChannels colours;

    // Decodes the run-length data into rows of one byte a pixel, `rowStride` bytes apart.
    void DecodeRows(std::uint8_t* rows, std::size_t rowStride) const
    {
        DecodeRle(
            bits, rleBytes, depth, rows, rowStride, std::int64_t(width), std::int64_t(height));
    }
};

bool CDib::ReadReducible(ReducibleRows& rows) const
{
    const int depth = bitCount_;
    if (depth != 1 && depth != 4 && depth != 8 && depth != 16 && depth != 24 && depth != 32)
        return false;
    const platform::BitmapInfoHeader* info = infoHeader_;
    if (!info || !bits_ || info->biWidth <= 0 || info->biHeight <= 0)
        return false;
    rows.depth = depth;
    rows.width = std::uint64_t(info->biWidth);
    rows.height = std::uint64_t(info->biHeight);
    rows.bits = bits_;
    const std::uint32_t compression = info->biCompression;
    const bool rle = (compression == platform::kCompressionRle8 && depth == 8)
        || (compression == platform::kCompressionRle4 && depth == 4);
    const bool masked = depth == 16 || depth == 32;
    const bool plain = compression == platform::kCompressionNone
        || (masked && compression == platform::kCompressionBitFields);
    rows.stride = platform::DibRowSize(info->biWidth, depth);
    if (!rle && (!plain || !platform::DibRowsFit(rows.stride, rows.height, pixelBytes_)))
        return false;
    rows.masks = DefaultChannelMasks(depth);
    if (masked && compression == platform::kCompressionBitFields && !BitFieldMasks(rows.masks))
        return false;
    // Run-length data spells out at most 255 pixels in two bytes. A header that claims far more
    // pixels than its data could describe (a few bytes standing for gigabytes of picture) is
    // refused rather than given a destination of that size.
    if (rle) {
        rows.rleBytes = info->biSizeImage ? std::min<std::uint64_t>(info->biSizeImage, pixelBytes_)
                                          : pixelBytes_;
        if (!platform::DibRowsFit(rows.width, rows.height, kRlePixelsPerByte * rows.rleBytes))
            return false;
    }
    if (rows.width * rows.height > kMaxDitherPixels) {
        platform::MessageBox(kAllocMessage);
        return false;
    }
    if (depth <= 8) {
        std::uint8_t rgb[256][3];
        if (!PaletteColours(rgb))
            return false;
        for (int i = 0; i < 256; ++i) {
            rows.colours.red[i] = rgb[i][0];
            rows.colours.green[i] = rgb[i][1];
            rows.colours.blue[i] = rgb[i][2];
        }
    }
    return true;
}

bool CDib::DitherTo8Bit(const CDib& source, CDib& destination)
{
    // The destination's new block would replace the very pixels being read.
    ReducibleRows rows;
    if (&source == &destination || !source.ReadReducible(rows)
        || !destination.InitCubePicture(std::int64_t(rows.width), std::int64_t(rows.height)))
        return false;
    const std::uint64_t width = rows.width;
    const std::uint64_t height = rows.height;
    std::uint8_t* out = destination.bits_;
    const std::size_t stride = platform::DibRowSize(std::int64_t(width), 8);
    DitherBlocks blocks { rows.stride, stride, width / 2, height / 2 };
    if (rows.rleBytes) {
        // The compressed rows are decoded into the destination as one source index a byte, then
        // reduced there in place; the odd last column and row are set back to black afterwards.
        rows.DecodeRows(out, stride);
        blocks.sourceStride = stride;
        DitherIndexRows(8, out, out, blocks, rows.colours);
        if (width % 2)
            for (std::uint64_t y = 0; y < height; ++y)
                out[y * stride + width - 1] = 0;
        if (height % 2)
            std::memset(out + (height - 1) * stride, 0, stride);
    } else if (rows.depth == 24) {
        DitherRgbRows(rows.bits, out, blocks);
    } else if (rows.depth == 16 || rows.depth == 32) {
        DitherMaskedRows(rows.depth, rows.bits, out, blocks, rows.masks);
    } else {
        DitherIndexRows(rows.depth, rows.bits, out, blocks, rows.colours);
    }
    return true;
}

bool CDib::ReduceToCube(const CDib& source, const platform::Size& size, CDib& destination)
{
    ReducibleRows rows;
    if (&source == &destination || size.cx <= 0 || size.cy <= 0 || !source.ReadReducible(rows))
        return false;
    // A run-length source is decoded whole first, one index a byte.
    std::vector<std::uint8_t> decoded;
    if (rows.rleBytes) {
        rows.stride = platform::DibRowSize(std::int64_t(rows.width), 8);
        decoded.resize(rows.stride * rows.height);
        rows.DecodeRows(decoded.data(), rows.stride);
        rows.bits = decoded.data();
        rows.depth = 8;
    }
    AreaReducer reducer(static_cast<std::int32_t>(rows.width),
        static_cast<std::int32_t>(rows.height), size.cx, size.cy);
    std::vector<std::uint8_t> widened(rows.width * 3);
    for (std::uint64_t y = 0; y < rows.height; ++y) {
        const std::uint8_t* row = rows.bits + y * rows.stride;
        if (rows.depth == 24)
            reducer.AddRow(row);
        else if (rows.depth == 16 || rows.depth == 32)
            ExpandMaskedRow(rows.depth, row, rows.width, rows.masks, widened.data());
        else
            ExpandIndexRow(rows.depth, row, rows.width, rows.colours, widened.data());
        if (rows.depth != 24)
            reducer.AddRow(widened.data());
    }

    // The dither takes 2 x 2 blocks: an odd last column or row is dithered as a block with a copy
    // of itself, in a picture one larger, of which the destination keeps its own size.
    const std::size_t evenWidth = std::size_t(size.cx + size.cx % 2);
    const std::size_t evenHeight = std::size_t(size.cy + size.cy % 2);
    std::vector<std::uint8_t> even(evenWidth * 3 * evenHeight);
    for (std::size_t y = 0; y < evenHeight; ++y) {
        std::uint8_t* to = &even[y * evenWidth * 3];
        const std::uint8_t* from
            = reducer.Row(std::min<std::int32_t>(std::int32_t(y), size.cy - 1));
        std::memcpy(to, from, std::size_t(size.cx) * 3);
        if (evenWidth > std::size_t(size.cx))
            std::memcpy(to + std::size_t(size.cx) * 3, to + std::size_t(size.cx - 1) * 3, 3);
    }
    const std::size_t evenStride = platform::DibRowSize(std::int64_t(evenWidth), 8);
    std::vector<std::uint8_t> dithered(evenStride * evenHeight);
    DitherRgbRows(
        even.data(), dithered.data(), { evenWidth * 3, evenStride, evenWidth / 2, evenHeight / 2 });
    if (!destination.InitCubePicture(size.cx, size.cy))
        return false;
    const std::size_t stride = platform::DibRowSize(size.cx, 8);
    for (std::size_t y = 0; y < std::size_t(size.cy); ++y)
        std::memcpy(
            destination.bits_ + y * stride, &dithered[y * evenStride], std::size_t(size.cx));
    return true;
}
