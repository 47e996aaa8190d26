#pragma once

// The bands of a folder's strip for the file list, read from the strip file as the cells ask for
// them: a strip in the form the store writes (the 40-byte header, the 256-entry colour table,
// 8-bit rows from byte 1078) is never held whole; only the bands drawn lately are kept, as device
// bitmaps. A strip in any other form the bitmap reader takes is loaded whole, as its 8-bit rows,
// and converted band by band all the same.

#include "images/CDib.h"
#include "panes/SampleBands.h"
#include "platform/Bitmap.h"
#include "platform/Dc.h"

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

struct stat;

class StripBands final : public SampleBands {
public:
    // How many converted bands are kept: more than the cells of a full-screen page.
    static constexpr std::size_t kKeptBands = 192;

    // The bands of `bandHeight` rows of the strip at the DOS path `path`. nullptr when it cannot
    // be opened, is no 8-bit uncompressed picture or holds no whole band; a strip the bitmap
    // reader refuses is reported by it, with its message.
    static std::unique_ptr<StripBands> Open(const std::string& path, int bandHeight);
    // The same for the strip at the native path `native`.
    static std::unique_ptr<StripBands> OpenNative(const std::string& native, int bandHeight);

    int Count() const override { return count_; }
    // A band read from the file again is refused (nullptr) once the file is no longer the one
    // opened: replaced, written or cut since.
    platform::Bitmap* Band(int band) override;

    // The strip's colour table as a palette for drawing its bands.
    std::unique_ptr<platform::Palette> CreateDevicePalette() const;

private:
    struct FileState {
        std::uint64_t device = 0;
        std::uint64_t inode = 0;
        std::uint64_t size = 0;
        std::int64_t modifiedSeconds = 0;
        long modifiedNanoseconds = 0;
        bool operator==(const FileState&) const = default;
    };
    struct Kept {
        std::unique_ptr<platform::Bitmap> bitmap;
        std::uint64_t lastUse = 0;
    };

    StripBands() = default;
    static FileState StateOf(const struct stat& status);
    bool OpenPlain(const std::string& native, int bandHeight);
    bool LoadWhole(const std::string& native, int bandHeight);
    bool Shape(std::int32_t width, std::int32_t height, int bandHeight);
    bool ReadBand(int band);
    void MakeRoom();

    std::string native_; // the file of a plain strip; empty when the strip is held whole
    FileState opened_;
    CDib whole_; // a strip not in the plain form
    CDib band_; // one band with the strip's colour table, the rows of each band read into it
    std::uint64_t stride_ = 0;
    std::int32_t rows_ = 0;
    int bandHeight_ = 0;
    int count_ = 0;
    platform::Dc dc_;
    std::unordered_map<int, Kept> kept_;
    std::uint64_t uses_ = 0;
};
