#pragma once

// Device-dependent bitmaps: the pictures that memory contexts draw on. A bitmap is either
// monochrome (1 plane, 1 bit per pixel: black and white only) or in the display's format (true
// colour). Pixels are kept in a QImage in both cases.

#include <cstdint>
#include <memory>

#include <QImage>

namespace platform {

class Dc;

// What "GetObject" reports for a bitmap.
struct BitmapInfo {
    int width = 0;
    int height = 0;
    int widthBytes = 0; // bytes per row at the reported depth, padded to an even count
    int planes = 0;
    int bitsPixel = 0;
};

class Bitmap {
public:
    // "CreateBitmap": planes x bitsPerPixel of 1 makes a monochrome bitmap; anything else a
    // bitmap in the display's format. `bits` (may be null) holds rows top-down at the given depth,
    // each padded to an even number of bytes, as the old platform's call took them; only 1-bit
    // monochrome and 24/32-bit rows are taken, other depths start black. Width and height must
    // be 0..32767 (0 gives an empty bitmap); Create returns nullptr otherwise.
    static std::unique_ptr<Bitmap> Create(
        int width, int height, int planes, int bitsPerPixel, const void* bits = nullptr);
    // "CreateCompatibleBitmap": a bitmap in the format of the bitmap selected into `dc` (a memory
    // context that still has its first 1 x 1 bitmap gives a monochrome one), or of the display.
    static std::unique_ptr<Bitmap> CreateCompatible(const Dc& dc, int width, int height);

    ~Bitmap();
    Bitmap(const Bitmap&) = delete;
    Bitmap& operator=(const Bitmap&) = delete;

    int Width() const;
    int Height() const;
    bool IsMonochrome() const;
    BitmapInfo Info() const; // "GetObject"

    // The pixels. Reading needs nothing else (a copy taken of the image stays as it is while
    // the context draws on, as QImage copies one that is being painted); writing through
    // Image() ends the drawing of the context the bitmap is selected into first, and the
    // context begins again by itself.
    const QImage& ConstImage() const { return image_; }
    QImage& Image();

    // The memory context that has this bitmap selected, or nullptr.
    Dc* SelectedInto() const { return selectedInto_; }

private:
    Bitmap(int width, int height, bool monochrome);
    friend class Dc;

    QImage image_;
    bool monochrome_ = false;
    Dc* selectedInto_ = nullptr;
};

} // namespace platform
