#pragma once

// Device contexts: drawing with the old desktop platform's rules over QPainter. A context
// draws on a device (a widget inside its paint event, a QImage) or, as a memory context, on the
// bitmap selected into it. Antialiasing is off everywhere and the pixel rules that callers rely
// on are the old platform's:
// - a line does not paint its end point;
// - rectangles are right- and bottom-exclusive: (left, top, right, bottom) covers the pixels
//   left..right-1 and top..bottom-1;
// - text is placed by the top-left corner of its cell, an opaque background fills the cell.
// Colours are 0x00BBGGRR values (ColorRef). Selecting an object returns the one it replaces.

#include <cstdint>
#include <memory>
#include <string_view>

#include "platform/Font.h"
#include "platform/Palette.h"

class QColor;
class QImage;
class QPainter;
class QPaintDevice;
class QRect;

namespace platform {

using ColorRef = std::uint32_t;

constexpr ColorRef Rgb(int red, int green, int blue)
{
    return static_cast<ColorRef>((red & 0xFF) | ((green & 0xFF) << 8) | ((blue & 0xFF) << 16));
}
constexpr int RedValue(ColorRef color)
{
    return static_cast<int>(color & 0xFF);
}
constexpr int GreenValue(ColorRef color)
{
    return static_cast<int>((color >> 8) & 0xFF);
}
constexpr int BlueValue(ColorRef color)
{
    return static_cast<int>((color >> 16) & 0xFF);
}

struct Point {
    int x = 0;
    int y = 0;
    friend bool operator==(const Point&, const Point&) = default;
};

struct Size {
    int cx = 0;
    int cy = 0;
    friend bool operator==(const Size&, const Size&) = default;
};

// Right and bottom are exclusive, as the old platform's rectangles.
struct Rect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    bool IsEmpty() const { return right <= left || bottom <= top; }
    bool Contains(Point p) const
    {
        return p.x >= left && p.x < right && p.y >= top && p.y < bottom;
    }
    // Grows the rectangle by dx on the left and right and dy on the top and bottom (negative
    // values shrink it).
    void Inflate(int dx, int dy);
    void Offset(int dx, int dy);
    // The common part of two rectangles; an empty rectangle (0, 0, 0, 0) when they do not meet.
    static Rect Intersect(const Rect& a, const Rect& b);
    friend bool operator==(const Rect&, const Rect&) = default;
};

enum class PenStyle { Solid, Null };

// A pen: solid or null, a colour and a width (0 and 1 both draw one pixel wide).
class Pen {
public:
    explicit Pen(ColorRef color, int width = 1, PenStyle style = PenStyle::Solid)
        : color_(color)
        , width_(width)
        , style_(style)
    {
    }
    ColorRef Color() const { return color_; }
    int Width() const { return width_; }
    PenStyle Style() const { return style_; }

    static const Pen& Black(); // the pen of every new context
    static const Pen& White();
    static const Pen& Null();

private:
    ColorRef color_;
    int width_;
    PenStyle style_;
};

enum class BrushStyle { Solid, Null };

class Brush {
public:
    explicit Brush(ColorRef color, BrushStyle style = BrushStyle::Solid)
        : color_(color)
        , style_(style)
    {
    }
    ColorRef Color() const { return color_; }
    BrushStyle Style() const { return style_; }

    static const Brush& White(); // the brush of every new context
    static const Brush& Black();
    static const Brush& Null();

private:
    ColorRef color_;
    BrushStyle style_;
};

enum class BackgroundMode { Transparent = 1, Opaque = 2 };

// Options of ExtTextOut, combined with |.
enum TextOutOptions : unsigned { TextOpaque = 0x0002, TextClipped = 0x0004 };

// Raster operations of the block copies: the old platform's codes.
enum class Rop : std::uint32_t {
    SrcCopy = 0x00CC0020,
    SrcPaint = 0x00EE0086, // source OR destination
    SrcAnd = 0x008800C6, // source AND destination
    SrcInvert = 0x00660046, // source XOR destination
    NotSrcCopy = 0x00330008,
    DstInvert = 0x00550009,
    PatCopy = 0x00F00021, // the selected brush
    Blackness = 0x00000042,
    Whiteness = 0x00FF0062,
};

// What GetDeviceCaps can ask.
enum class DeviceCap {
    HorzRes = 8,
    VertRes = 10,
    BitsPixel = 12,
    Planes = 14,
    NumColors = 24,
    RasterCaps = 38,
    SizePalette = 104,
};

class Bitmap;

class Dc {
public:
    // A memory context compatible with the display: it draws on the bitmap selected into it and
    // starts with a 1 x 1 monochrome bitmap of its own.
    Dc();
    // A context on a device that the caller keeps alive while the context exists: a widget
    // inside its paint event, or a QImage.
    explicit Dc(QPaintDevice* device);
    ~Dc();
    Dc(const Dc&) = delete;
    Dc& operator=(const Dc&) = delete;

    bool IsMemory() const { return memory_; }

    // Selection. Each returns the object selected before (a memory context's first bitmap too;
    // selecting it or nullptr back restores it). The context shares the data of pens,
    // brushes and fonts, so these may be destroyed while selected; a bitmap destroyed while
    // selected leaves the context with its first bitmap.
    const Pen* SelectPen(const Pen* pen);
    const Brush* SelectBrush(const Brush* brush);
    const Font* SelectFont(const Font* font);
    // Memory contexts only; nullptr (and nothing changed) on a device context, or when the
    // bitmap is selected into another context.
    Bitmap* SelectBitmap(Bitmap* bitmap);
    Bitmap* CurrentBitmap() const;
    // The palette used when colours are read back at 8 bits per pixel; nullptr selects the
    // default palette. `background` is kept for the old call's shape and changes nothing.
    Palette* SelectPalette(Palette* palette, bool background = false);
    Palette* CurrentPalette() const;
    // The entries of the selected palette (the default one's when none is); kept by the
    // context, so valid even when the palette object is gone.
    const std::vector<PaletteEntry>& PaletteEntries() const { return paletteData_->entries; }
    // Returns the number of entries of the selected palette (all of them map on a true-colour
    // surface).
    int RealizePalette();

    ColorRef SetTextColor(ColorRef color); // each returns the previous value
    ColorRef SetBkColor(ColorRef color);
    BackgroundMode SetBkMode(BackgroundMode mode);
    ColorRef TextColor() const { return textColor_; }
    ColorRef BkColor() const { return bkColor_; }

    // Lines: from the current position to (x, y), without the end point; the position moves to
    // (x, y). A zero-length line draws nothing.
    Point MoveTo(int x, int y); // returns the previous position
    bool LineTo(int x, int y);
    Point CurrentPosition() const { return position_; }

    // The old Rectangle: outline with the pen, inside filled with the brush, right and bottom
    // exclusive. False for an empty rectangle.
    bool Rectangle(int left, int top, int right, int bottom);
    void FillRect(const Rect& rect, const Brush& brush);
    // A one-pixel outline of the rectangle in the brush's colour.
    void FrameRect(const Rect& rect, const Brush& brush);
    void InvertRect(const Rect& rect);
    ColorRef SetPixel(int x, int y, ColorRef color); // returns the colour set
    // The colour at (x, y); 0xFFFFFFFF outside the surface or the clipping rectangle.
    ColorRef GetPixel(int x, int y) const;

    // Text in cp932 at (x, y), the top-left of its cell, in the text colour; in opaque mode the
    // cell is first filled with the background colour.
    bool TextOut(int x, int y, std::string_view cp932);
    // TextOpaque fills `rect` with the background colour first; TextClipped clips the text to
    // `rect`. `rect` may be nullptr when neither option is given.
    bool ExtTextOut(int x, int y, unsigned options, const Rect* rect, std::string_view cp932);
    // ExtTextOut for a text that must show whole within `width` pixels from x (a caption on a
    // button): a wider text is condensed to end within them, first by narrowing its blanks
    // (blanks at its end to nothing, the others to half) and the gaps between its characters
    // (by a pixel each), then by scaling the glyphs horizontally. A text that fits, and any text
    // for a width of 0 or less, is written as ExtTextOut writes it.
    bool ExtTextOutFitted(
        int x, int y, unsigned options, const Rect* rect, std::string_view cp932, int width);
    Size GetTextExtent(std::string_view cp932) const;
    TextMetrics GetTextMetrics() const;

    // Block copies from another context (the same context is allowed). False when the source
    // has no surface.
    bool BitBlt(int x, int y, int width, int height, const Dc& source, int xSrc, int ySrc,
        Rop rop = Rop::SrcCopy);
    bool StretchBlt(int x, int y, int width, int height, const Dc& source, int xSrc, int ySrc,
        int widthSrc, int heightSrc, Rop rop = Rop::SrcCopy);
    // Draws the part (xSrc, ySrc, widthSrc, heightSrc) of a true-colour image scaled into the
    // rectangle (x, y, width, height) with the raster operation; negative sizes mirror. The
    // block copies and the DIB calls end here.
    bool DrawImage(const QImage& image, int x, int y, int width, int height, int xSrc, int ySrc,
        int widthSrc, int heightSrc, Rop rop = Rop::SrcCopy);
    // A fill of the rectangle with the brush (PatCopy), or black, white, or inverted.
    bool PatBlt(int x, int y, int width, int height, Rop rop);

    // Clipping: nullptr removes it. Coordinates are the context's.
    void SelectClipRect(const Rect* rect);
    void IntersectClipRect(const Rect& rect);
    // The clipping rectangle, or the whole surface when there is none.
    Rect GetClipBox() const;

    int GetDeviceCaps(DeviceCap cap) const;
    // Width and height of the surface (the selected bitmap of a memory context).
    Size SurfaceSize() const;

    // The image drawn on (the selected bitmap's, or the device's when it is a QImage); nullptr
    // for a widget. Ends drawing first so that the pixels are complete.
    const QImage* SurfaceImage() const;
    // Ends the painter on the surface (a bitmap is about to change hands or its pixels are
    // written directly). The next drawing call begins again.
    void EndPainting() const;

private:
    QPainter* Painter() const;
    void ApplyClip() const;
    // ExtTextOut and ExtTextOutFitted; a `fit` below 0 writes the text at its own width.
    bool WriteText(
        int x, int y, unsigned options, const Rect* rect, std::string_view cp932, int fit);

    bool memory_ = false;
    QPaintDevice* device_ = nullptr;
    std::unique_ptr<Bitmap> ownBitmap_; // the first 1 x 1 bitmap of a memory context
    Bitmap* bitmap_ = nullptr;
    mutable std::unique_ptr<QPainter> painter_;
    mutable bool deviceRefused_ = false;

    const Pen* pen_ = nullptr;
    Pen penData_ { 0 };
    const Brush* brush_ = nullptr;
    Brush brushData_ { 0xFFFFFF };
    const Font* font_ = nullptr;
    std::shared_ptr<const Font::Data> fontData_;
    Palette* palette_ = nullptr;
    std::shared_ptr<Palette::Data> paletteData_;

    ColorRef textColor_ = 0x000000;
    ColorRef bkColor_ = 0xFFFFFF;
    BackgroundMode bkMode_ = BackgroundMode::Opaque;
    Point position_;
    bool hasClip_ = false;
    Rect clip_;

    friend class Bitmap;
    void BitmapDestroyed(Bitmap* bitmap);
    void FillDevice(const Rect& rect, ColorRef color) const;
    bool IsMonochromeSurface() const;
    QColor DeviceColor(ColorRef color) const;
    const QImage* Surface() const;
    QImage ConvertForBlit(const Dc& source, const QRect& rect) const;
};

} // namespace platform
