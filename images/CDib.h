#pragma once

// CDib: the one bitmap type of the system. It holds the complete image of a BMP file (file header,
// information header, colour table, pixel rows) in one movable memory block, so that loading is
// one read and saving one write, and beside it a logical palette built from the colour table.
// A CDib made by FromHandles instead wraps the two blocks a decoder plug-in returned (header with
// colour table; pixel rows) and has no file image of its own.
//
// Results are true for success. The failures a user must see are shown as fixed English message
// boxes (platform::MessageBox) by the operation itself.

#include "platform/BmpRecords.h"
#include "platform/MemoryBlock.h"
#include "platform/Palette.h"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

struct ChannelMasks;

namespace platform {
class Bitmap;
class Dc;
struct Point;
struct Size;
} // namespace platform

class CDib {
public:
    // AllocBuffer either makes a new block or resizes the one it holds.
    enum class Alloc { New, Resize };
    // Whether FromDeviceBitmap asks the platform for run-length compressed rows (RLE4 for 4 bits,
    // RLE8 for 8 bits); a platform that does not compress gives plain rows instead.
    enum class Compress { No, Yes };

    // The message texts, exactly as the user sees them.
    static constexpr const char* kAllocMessage = "Unable to allocate DIB memory Or File Length=0 ";
    static constexpr const char* kPaletteAllocMessage = "Unable to allocate DIB memory";
    static constexpr const char* kReadErrorMessage = "Read error";
    static constexpr const char* kInvalidFileMessage = "Invalid bitmap file";
    static constexpr const char* kWriteErrorMessage = "Write error--possible disk full condition";

    // The largest image a CDib holds: its length is a 32-bit value, as on disk.
    static constexpr std::uint64_t kMaxLength = 0xFFFFFFFFu;
    // The most pixels a run-length compressed source may claim per byte of its data.
    static constexpr std::uint64_t kRlePixelsPerByte = 256;
    // The most pixels of a picture that DitherTo8Bit reduces (2^28, a 16384 x 16384 picture):
    // larger ones would cost gigabytes for a sample of 150 x 90.
    static constexpr std::uint64_t kMaxDitherPixels = std::uint64_t { 1 } << 28;

    CDib() = default;
    ~CDib();
    CDib(const CDib&) = delete;
    CDib& operator=(const CDib&) = delete;

    // Wraps the blocks a decoder plug-in returned: `header` holds a BITMAPINFOHEADER and its
    // colour table, `pixels` the pixel rows. The blocks stay the caller's; they must outlive this
    // object. Rows stored top row first (a negative height) are turned in place into the
    // bottom-up order every reader here takes, and the header's height made positive. False (and
    // the object left empty, bit count 0) when the header is not a picture this system can
    // reduce (a compressed top-down picture among them), or the pixel block is shorter than the
    // rows the header claims.
    bool FromHandles(platform::MemoryHandle pixels, platform::MemoryHandle header);

    // Captures the bitmap selected into the memory context `dc` at `bitCount` bits per pixel (1,
    // 4, 8 or 24; any other value takes the bitmap's own planes x bits per pixel). The colour
    // table comes from the palette selected into `dc`. Afterwards the same bitmap is selected
    // again. False, with the object empty, when `dc` has no bitmap or the block cannot be had; when
    // the platform copies no scan lines the length is 0.
    bool FromDeviceBitmap(platform::Dc& dc, int bitCount, Compress compress = Compress::No);

    // A new device bitmap for `dc` drawn from the image (owned by the caller), with its size,
    // planes and bits per pixel; nullptr (size 0 x 0) when the object holds no file image or the
    // platform refuses. A 1-bit image is made black and white first.
    std::unique_ptr<platform::Bitmap> ToDeviceBitmap(platform::Dc& dc,
        platform::Size* size = nullptr, int* planes = nullptr, int* bitsPixel = nullptr);

    // Draws the whole image unscaled with its top-left corner at `point`, or scaled into the
    // rectangle at `point` of `size`. False without drawing when no file image is held (a
    // FromHandles object is reduced first), else whether the platform drew. The caller selects
    // and realises the palette. Here and in ToDeviceBitmap only the colour entries inside the
    // block are read; a pixel whose entry lies past it (a shortened table) is black, as in the
    // logical palette.
    bool DrawAt(platform::Dc& dc, const platform::Point& point) const;
    bool DrawStretched(
        platform::Dc& dc, const platform::Point& point, const platform::Size& size) const;

    // A platform palette of the logical palette, for selecting into a context; nullptr when there
    // is none (24-bit images have an empty one).
    std::unique_ptr<platform::Palette> CreateDevicePalette() const;

    // Allocates (New) or resizes (Resize) the block to Length() bytes, zero-filled, and points the
    // file and information headers at it. The caller sets the length first and fills the headers
    // and bits afterwards. On failure (no memory, or length 0) shows kAllocMessage and sets length
    // and bit count to 0.
    bool AllocBuffer(Alloc mode);

    // Reads a BMP file from the start of `file`. A file that cannot be held gives kAllocMessage,
    // one shorter than its own length field (or a failing read) kReadErrorMessage, one that is not
    // a BMP or whose header, colour table or pixel rows do not fit inside it kInvalidFileMessage.
    // A top-down file (negative height) is held bottom-up, as if it had been stored so; a
    // compressed one, which the format does not allow, is refused. The OS/2 forms (the 12-byte
    // core header, the 16- to 64-byte second header) are held in the 40-byte form of the same
    // picture.
    bool LoadFromFile(std::FILE* file);

    // Writes the whole image (Length() bytes). A failing write shows kWriteErrorMessage.
    bool SaveToFile(std::FILE* file);

    // Opens the file at the DOS path `path` read-only and loads it; false without a message when
    // it cannot be opened (missing, a folder, no access, no such drive).
    bool OpenAndLoad(const std::string& path);
    // The same for the native path of a file already resolved.
    bool LoadFromNativePath(const std::string& nativePath);

    // Saves the whole image as the file at the DOS path `path`; false without a message when it
    // cannot be created. The file is replaced whole (see SaveToNativePath), so a failed write
    // never destroys the sample or strip that was there.
    bool CreateAndSave(const std::string& path);

    enum class SaveResult { Saved, CannotCreate, WriteFailed };

    // Replaces the file at the native path with the whole image: written beside it, flushed and
    // renamed over it, so the old file stays as it was when anything fails. A failing write shows
    // kWriteErrorMessage; a file that cannot be created shows nothing.
    SaveResult SaveToNativePath(const std::string& nativePath);

    // Builds the logical palette from the colour table: 2, 16 or 256 entries for 1, 4 or 8 bits,
    // none for other depths; nothing is done for bit count 0. On allocation failure shows
    // kPaletteAllocMessage and sets length and bit count to 0.
    bool BuildPalette();

    // biWidth and biHeight; 0 without a header.
    std::int32_t Width() const;
    std::int32_t Height() const;

    // The first two colour-table entries as 0x00BBGGRR values; both act (and GetMonoPair returns
    // true) only for a 1-bit image.
    bool SetMonoPair(std::uint32_t colour0, std::uint32_t colour1);
    bool GetMonoPair(std::uint32_t& colour0, std::uint32_t& colour1) const;

    // The colour cube: index = 36 x red level + 6 x green level + blue level, levels 0..5 for
    // 0, 51, ..., 255. No pixel made by these operations has an index above 215.

    // Gives the image the 256-entry cube palette in place of its logical palette. On allocation
    // failure shows kPaletteAllocMessage.
    bool BuildCubePalette();

    // Copies the logical palette into the colour table (only the entries the table has room for,
    // before the pixel rows).
    void SyncColorTable();

    // The cube index nearest to a colour: each channel gives level (c + 25) div 51.
    static std::uint8_t CubeIndex(int red, int green, int blue);

    // For an 8-bit uncompressed image: replaces every pixel byte (padding included) by the cube
    // index of its palette colour, then takes the cube palette and writes it into the colour
    // table. Other depths are left untouched (true); a compressed image is refused (false).
    bool SnapToCube();

    // Builds in the empty `destination` an 8-bit cube picture of the source's size by a 2 x 2
    // ordered dither. Sources of 1, 4, 8, 16, 24 or 32 bits are reduced (RLE4 and RLE8 sources
    // are decoded first, unless they claim more than kRlePixelsPerByte pixels per byte of data;
    // 16- and 32-bit ones through their bit-field masks, or 5-5-5 and 8-8-8 without, alpha
    // ignored); other depths give false and no picture. False also when the source's pixel data is
    // shorter than its rows, and, with kAllocMessage, when the source has more than
    // kMaxDitherPixels pixels (then nothing is allocated) or the destination cannot be held.
    static bool DitherTo8Bit(const CDib& source, CDib& destination);

    // Builds in the empty `destination` an 8-bit cube picture of `size` for a sample: the source
    // is averaged to that size (AreaReducer, which drops no pixel), then dithered as DitherTo8Bit
    // dithers, the last column and row of an odd size with the pixels beside them instead of
    // left black. Takes and refuses the sources DitherTo8Bit takes and refuses, with the same
    // messages; false without a message for a side of 0 or below.
    static bool ReduceToCube(const CDib& source, const platform::Size& size, CDib& destination);

    // Makes this an empty 8-bit cube picture of width x height: headers, the cube palette and
    // colour table, every pixel index 0. False without a message for a side of 0 or below; false
    // with kAllocMessage when the picture cannot be held (a side or the length beyond 32 bits).
    bool InitCubePicture(std::int64_t width, std::int64_t height);

    // The fields of the image. Buffer() is null for an empty object and for one made by
    // FromHandles; InfoHeader() and Bits() are set whenever a picture is held.
    std::uint8_t* Buffer() const { return buffer_; }
    std::uint32_t Length() const { return length_; }
    void SetLength(std::uint32_t length) { length_ = length; }
    std::uint16_t BitCount() const { return bitCount_; }
    platform::BitmapFileHeader* FileHeader() const { return fileHeader_; }
    platform::BitmapInfoHeader* InfoHeader() const { return infoHeader_; }
    // The information header followed by its colour table, where the platform wants both.
    std::uint8_t* BitmapInfo() const { return bitmapInfo_; }
    std::uint8_t* Bits() const { return bits_; }
    // Bytes of pixel data from Bits() to the end of the block that holds them.
    std::uint64_t PixelBytes() const { return pixelBytes_; }
    // The logical palette, or null.
    const platform::LogPalette* Palette() const { return palette_; }

    // The colour table (just after the information header) and how many entries lie inside the
    // block that holds it (for writing: before the pixel rows).
    platform::RgbQuad* ColourTable() const;
    std::uint32_t ColourTableRoom() const;

private:
    struct ReducibleRows;
    // How DitherTo8Bit and ReduceToCube read this picture; false when it is none they take (with
    // kAllocMessage for one of more than kMaxDitherPixels pixels).
    bool ReadReducible(ReducibleRows& rows) const;
    // The red, green and blue masks of a bit-field image; false when they lie outside the block.
    bool BitFieldMasks(ChannelMasks& masks) const;
    // A copy of the logical palette as 0x00RRGGBB-free triples, or false when there is none.
    bool PaletteColours(std::uint8_t (&rgb)[256][3]) const;
    bool ValidateLoadedImage() const;
    void FreePalette();
    void FreeBuffer();

    platform::MemoryHandle bufferHandle_ = 0;
    std::uint8_t* buffer_ = nullptr;
    std::uint32_t length_ = 0;
    std::uint16_t bitCount_ = 0;
    platform::BitmapFileHeader* fileHeader_ = nullptr;
    platform::BitmapInfoHeader* infoHeader_ = nullptr;
    std::uint8_t* bitmapInfo_ = nullptr;
    std::uint8_t* bits_ = nullptr;
    std::uint64_t pixelBytes_ = 0;
    // Bytes from the information header to the end of its block.
    std::uint64_t headerBlockBytes_ = 0;
    platform::MemoryHandle paletteHandle_ = 0;
    platform::LogPalette* palette_ = nullptr;
    // The plug-in blocks a FromHandles object keeps locked.
    platform::MemoryHandle pluginPixels_ = 0;
    platform::MemoryHandle pluginHeader_ = 0;
};
