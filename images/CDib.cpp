#include "images/CDib.h"

#include "platform/DosFs.h"
#include "platform/MessageBox.h"
#include "platform/ReplaceFile.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <optional>

namespace {

// Offset of the colour table from the information header: the table follows the header, whose
// own size field says how long it is (40 for the plain header; the later, longer headers of other
// programs put the table further on).
std::uint64_t ColourTableOffset(const BitmapInfoHeader* header)
{
    return std::max<std::uint64_t>(header->biSize, kBitmapInfoHeaderSize);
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
    case BI_RGB:
        return true;
    case BI_RLE8:
        return bitCount == 8;
    case BI_RLE4:
        return bitCount == 4;
    case BI_BITFIELDS:
        return bitCount == 16 || bitCount == 32;
    default:
        return false;
    }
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
    fileHeader_ = reinterpret_cast<BitmapFileHeader*>(buffer_);
    bitmapInfo_ = buffer_ + kBitmapFileHeaderSize;
    infoHeader_ = reinterpret_cast<BitmapInfoHeader*>(bitmapInfo_);
    headerBlockBytes_ = length_ > kBitmapFileHeaderSize ? length_ - kBitmapFileHeaderSize : 0;
    bits_ = nullptr;
    pixelBytes_ = 0;
    return true;
}

// The checks a file image passes before any reader trusts its fields: the headers, the colour
// entries it states and the pixel rows it claims all lie inside the block.
bool CDib::ValidateLoadedImage() const
{
    if (length_ < kBitmapFileHeaderSize + kBitmapInfoHeaderSize)
        return false;
    const BitmapInfoHeader& info = *infoHeader_;
    const std::uint64_t offBits = fileHeader_->bfOffBits;
    if (info.biSize < kBitmapInfoHeaderSize
        || offBits < kBitmapFileHeaderSize + std::uint64_t(info.biSize) || offBits > length_)
        return false;
    // Top-down pictures (negative height) are refused: every reader of the system takes rows
    // bottom-up, and a sample from such a file would be upside down.
    if (info.biWidth <= 0 || info.biHeight <= 0)
        return false;
    if (!IsKnownDepth(info.biBitCount) || !IsKnownCompression(info.biCompression, info.biBitCount))
        return false;
    const std::uint32_t colours = platform::DibColorCount(info.biBitCount);
    if (colours != 0 && info.biClrUsed > colours)
        return false;
    if (kBitmapFileHeaderSize + std::uint64_t(info.biSize) + 4 * std::uint64_t(info.biClrUsed)
        > offBits)
        return false;
    const std::uint64_t available = length_ - offBits;
    if (info.biSizeImage > available)
        return false;
    if (info.biCompression == BI_RGB || info.biCompression == BI_BITFIELDS)
        return DibRowsFit(platform::DibRowSize(info.biWidth, info.biBitCount),
            std::uint64_t(info.biHeight), available);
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
    if (signature != kBitmapSignature)
        return fail(kInvalidFileMessage);
    // A file cut short of the length its own header states is a failed read, not a bad file.
    if (length_ >= 6 && fileHeader_->bfSize > length_)
        return fail(kReadErrorMessage);
    if (!ValidateLoadedImage())
        return fail(kInvalidFileMessage);

    bits_ = buffer_ + fileHeader_->bfOffBits;
    pixelBytes_ = length_ - fileHeader_->bfOffBits;
    bitCount_ = infoHeader_->biBitCount;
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
    std::error_code error;
    if (!native || !std::filesystem::is_regular_file(*native, error))
        return false;
    std::FILE* file = std::fopen(native->c_str(), "rb");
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

RgbQuad* CDib::ColourTable() const
{
    if (!infoHeader_ || ColourTableOffset(infoHeader_) >= headerBlockBytes_)
        return nullptr;
    return reinterpret_cast<RgbQuad*>(bitmapInfo_ + ColourTableOffset(infoHeader_));
}

std::uint32_t CDib::ColourTableRoom() const
{
    RgbQuad* table = ColourTable();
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
    palette_ = reinterpret_cast<LogPalette*>(platform::LockBlock(paletteHandle_));
    palette_->palVersion = kPaletteVersion;
    palette_->palNumEntries = static_cast<std::uint16_t>(count);
    // The full table is copied whatever biClrUsed says; in a file whose pixel rows begin inside a
    // shortened table those entries come from the rows, and entries past the end of the block
    // stay black.
    const RgbQuad* table = ColourTable();
    std::uint64_t readable = 0;
    if (table)
        readable
            = (bitmapInfo_ + headerBlockBytes_ - reinterpret_cast<const std::uint8_t*>(table)) / 4;
    for (std::uint32_t i = 0; i < count && i < readable; ++i) {
        PaletteEntry& entry = palette_->palPalEntry[i];
        entry.peRed = table[i].rgbRed;
        entry.peGreen = table[i].rgbGreen;
        entry.peBlue = table[i].rgbBlue;
        entry.peFlags = 0;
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
    RgbQuad* table = ColourTable();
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
    const RgbQuad* table = ColourTable();
    auto colour = [](const RgbQuad& entry) {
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
    if (headerBytes < kBitmapInfoHeaderSize || pixelBytes == 0)
        return false;
    std::uint8_t* headerBlock = platform::LockBlock(header);
    std::uint8_t* pixelBlock = platform::LockBlock(pixels);
    pluginHeader_ = header;
    pluginPixels_ = pixels;
    const auto* info = reinterpret_cast<const BitmapInfoHeader*>(headerBlock);
    bool ok = info->biSize >= kBitmapInfoHeaderSize && info->biSize <= headerBytes
        && info->biWidth > 0 && info->biHeight > 0 && IsKnownDepth(info->biBitCount)
        && IsKnownCompression(info->biCompression, info->biBitCount);
    if (ok && (info->biCompression == BI_RGB || info->biCompression == BI_BITFIELDS))
        ok = DibRowsFit(platform::DibRowSize(info->biWidth, info->biBitCount),
            std::uint64_t(info->biHeight), pixelBytes);
    if (ok && info->biSizeImage > pixelBytes)
        ok = false;
    if (!ok) {
        FreeBuffer();
        return false;
    }

    bitmapInfo_ = headerBlock;
    infoHeader_ = reinterpret_cast<BitmapInfoHeader*>(headerBlock);
    headerBlockBytes_ = headerBytes;
    bits_ = pixelBlock;
    pixelBytes_ = pixelBytes;
    bitCount_ = info->biBitCount;
    const std::uint64_t length = kBitmapFileHeaderSize + kBitmapInfoHeaderSize
        + 4 * std::uint64_t(platform::DibColorCount(bitCount_)) + info->biSizeImage;
    length_ = static_cast<std::uint32_t>(std::min(length, kMaxLength));
    if (bitCount_ != 24 && !BuildPalette()) {
        FreeBuffer();
        return false;
    }
    return true;
}
