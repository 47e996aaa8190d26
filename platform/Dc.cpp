#include "platform/Dc.h"

#include <QGlyphRun>
#include <QGuiApplication>
#include <QImage>
#include <QPaintDevice>
#include <QPainter>
#include <QScreen>
#include <QString>
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "platform/Bitmap.h"
#include "platform/Text.h"

namespace platform {

namespace {

// The depth this layer reports for the display and for bitmaps in its format.
constexpr int kDisplayBits = 24;
constexpr ColorRef kInvalidColor = 0xFFFFFFFF;

QColor ToQColor(ColorRef color)
{
    return QColor(RedValue(color), GreenValue(color), BlueValue(color));
}

ColorRef FromQRgb(QRgb rgb)
{
    return Rgb(qRed(rgb), qGreen(rgb), qBlue(rgb));
}

// A colour as a monochrome surface holds it: white for light colours, else black.
ColorRef ToMonochrome(ColorRef color)
{
    const int luminance = (RedValue(color) * 30 + GreenValue(color) * 59 + BlueValue(color) * 11);
    return luminance >= 128 * 100 ? 0xFFFFFF : 0x000000;
}

QPainter::CompositionMode ModeFor(Rop rop)
{
    switch (rop) {
    case Rop::SrcPaint:
        return QPainter::RasterOp_SourceOrDestination;
    case Rop::SrcAnd:
        return QPainter::RasterOp_SourceAndDestination;
    case Rop::SrcInvert:
        return QPainter::RasterOp_SourceXorDestination;
    case Rop::NotSrcCopy:
        return QPainter::RasterOp_NotSource;
    case Rop::DstInvert:
        return QPainter::RasterOp_NotDestination;
    default:
        return QPainter::CompositionMode_Source;
    }
}

QRect ToQRect(const Rect& r)
{
    return QRect(r.left, r.top, r.Width(), r.Height());
}

bool IsBlank(QChar c)
{
    return c == u' ' || c == u'\u3000';
}

// Narrows the spacing of a laid-out text towards `fit` pixels: blanks after the last character
// may go to nothing, the other blanks to half their width, and each character followed by
// another gives up a pixel; all by the same share of what they may give, no more than needed.
// `width` is the run's width before and after.
void NarrowSpacing(const QString& text, QGlyphRun& run, qreal& width, int fit)
{
    QList<QPointF> positions = run.positions();
    const qsizetype n = positions.size();
    if (n == 0 || n != text.size())
        return;
    qsizetype last = n - 1;
    while (last >= 0 && IsBlank(text[last]))
        --last;
    std::vector<qreal> advance(static_cast<std::size_t>(n));
    std::vector<qreal> spare(static_cast<std::size_t>(n));
    qreal spareTotal = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const auto k = static_cast<std::size_t>(i);
        advance[k] = (i + 1 < n ? positions[i + 1].x() : width) - positions[i].x();
        if (IsBlank(text[i]))
            spare[k] = i > last ? advance[k] : advance[k] / 2;
        else if (i < last && !IsBlank(text[i + 1]))
            spare[k] = std::min<qreal>(1, advance[k] / 4);
        spareTotal += spare[k];
    }
    if (spareTotal <= 0)
        return;
    const qreal share = std::min<qreal>(1, (width - fit) / spareTotal);
    qreal x = positions[0].x();
    for (qsizetype i = 0; i < n; ++i) {
        positions[i].setX(x);
        x += advance[static_cast<std::size_t>(i)] - share * spare[static_cast<std::size_t>(i)];
    }
    run.setPositions(positions);
    width = x;
}

} // namespace

void Rect::Inflate(int dx, int dy)
{
    left -= dx;
    right += dx;
    top -= dy;
    bottom += dy;
}

void Rect::Offset(int dx, int dy)
{
    left += dx;
    right += dx;
    top += dy;
    bottom += dy;
}

Rect Rect::Intersect(const Rect& a, const Rect& b)
{
    Rect r { std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
        std::min(a.bottom, b.bottom) };
    if (r.IsEmpty())
        return Rect {};
    return r;
}

const Pen& Pen::Black()
{
    static const Pen pen(0x000000);
    return pen;
}
const Pen& Pen::White()
{
    static const Pen pen(0xFFFFFF);
    return pen;
}
const Pen& Pen::Null()
{
    static const Pen pen(0, 1, PenStyle::Null);
    return pen;
}
const Brush& Brush::White()
{
    static const Brush brush(0xFFFFFF);
    return brush;
}
const Brush& Brush::Black()
{
    static const Brush brush(0x000000);
    return brush;
}
const Brush& Brush::Null()
{
    static const Brush brush(0, BrushStyle::Null);
    return brush;
}

Dc::Dc()
    : memory_(true)
{
    ownBitmap_ = Bitmap::Create(1, 1, 1, 1);
    bitmap_ = ownBitmap_.get();
    bitmap_->selectedInto_ = this;
    pen_ = &Pen::Black();
    penData_ = *pen_;
    brush_ = &Brush::White();
    brushData_ = *brush_;
    font_ = &Font::Default();
    fontData_ = font_->Shared();
    paletteData_ = Palette::Default().Shared();
}

Dc::Dc(QPaintDevice* device)
    : device_(device)
{
    pen_ = &Pen::Black();
    penData_ = *pen_;
    brush_ = &Brush::White();
    brushData_ = *brush_;
    font_ = &Font::Default();
    fontData_ = font_->Shared();
    paletteData_ = Palette::Default().Shared();
}

Dc::~Dc()
{
    painter_.reset();
    if (bitmap_ != nullptr)
        bitmap_->selectedInto_ = nullptr;
}

void Dc::EndPainting() const
{
    painter_.reset();
}

QPainter* Dc::Painter() const
{
    if (painter_)
        return painter_.get();
    QPaintDevice* target = memory_ ? static_cast<QPaintDevice*>(&bitmap_->image_) : device_;
    if (target == nullptr || target->width() <= 0 || target->height() <= 0)
        return nullptr;
    if (!memory_ && deviceRefused_)
        return nullptr;
    auto painter = std::make_unique<QPainter>();
    if (!painter->begin(target)) {
        // A widget outside its paint event refuses; asking again on every call would only
        // repeat Qt's warning.
        deviceRefused_ = !memory_;
        return nullptr;
    }
    painter->setRenderHint(QPainter::Antialiasing, false);
    painter->setRenderHint(QPainter::TextAntialiasing, false);
    painter->setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter_ = std::move(painter);
    ApplyClip();
    return painter_.get();
}

void Dc::ApplyClip() const
{
    if (!painter_)
        return;
    if (hasClip_)
        painter_->setClipRect(ToQRect(clip_));
    else
        painter_->setClipping(false);
}

bool Dc::IsMonochromeSurface() const
{
    return memory_ && bitmap_ != nullptr && bitmap_->monochrome_;
}

QColor Dc::DeviceColor(ColorRef color) const
{
    return ToQColor(IsMonochromeSurface() ? ToMonochrome(color) : color);
}

const Pen* Dc::SelectPen(const Pen* pen)
{
    const Pen* previous = pen_;
    if (pen == nullptr)
        return previous;
    pen_ = pen;
    penData_ = *pen;
    return previous;
}

const Brush* Dc::SelectBrush(const Brush* brush)
{
    const Brush* previous = brush_;
    if (brush == nullptr)
        return previous;
    brush_ = brush;
    brushData_ = *brush;
    return previous;
}

const Font* Dc::SelectFont(const Font* font)
{
    const Font* previous = font_;
    if (font == nullptr)
        return previous;
    font_ = font;
    fontData_ = font->Shared();
    return previous;
}

Bitmap* Dc::SelectBitmap(Bitmap* bitmap)
{
    if (!memory_)
        return nullptr;
    if (bitmap == nullptr)
        bitmap = ownBitmap_.get();
    if (bitmap->selectedInto_ != nullptr && bitmap->selectedInto_ != this)
        return nullptr;
    Bitmap* previous = bitmap_;
    if (bitmap == previous)
        return previous;
    EndPainting();
    previous->selectedInto_ = nullptr;
    bitmap_ = bitmap;
    bitmap_->selectedInto_ = this;
    return previous;
}

void Dc::BitmapDestroyed(Bitmap* bitmap)
{
    if (bitmap != bitmap_)
        return;
    EndPainting();
    bitmap_ = ownBitmap_.get();
    bitmap_->selectedInto_ = this;
}

Bitmap* Dc::CurrentBitmap() const
{
    return memory_ ? bitmap_ : nullptr;
}

Palette* Dc::SelectPalette(Palette* palette, bool /*background*/)
{
    Palette* previous = palette_;
    palette_ = palette;
    paletteData_ = palette != nullptr ? palette->Shared() : Palette::Default().Shared();
    return previous;
}

Palette* Dc::CurrentPalette() const
{
    return palette_;
}

int Dc::RealizePalette()
{
    return static_cast<int>(paletteData_->entries.size());
}

ColorRef Dc::SetTextColor(ColorRef color)
{
    return std::exchange(textColor_, color);
}
ColorRef Dc::SetBkColor(ColorRef color)
{
    return std::exchange(bkColor_, color);
}
BackgroundMode Dc::SetBkMode(BackgroundMode mode)
{
    return std::exchange(bkMode_, mode);
}

Point Dc::MoveTo(int x, int y)
{
    return std::exchange(position_, Point { x, y });
}

bool Dc::LineTo(int x, int y)
{
    const Point from = std::exchange(position_, Point { x, y });
    if (penData_.Style() == PenStyle::Null || (from.x == x && from.y == y))
        return true;
    QPainter* painter = Painter();
    if (painter == nullptr)
        return false;
    painter->setCompositionMode(QPainter::CompositionMode_Source);
    const QColor color = DeviceColor(penData_.Color());
    const int dx = x - from.x;
    const int dy = y - from.y;
    if (penData_.Width() <= 1) {
        // Bresenham from the start, the end point left out. Pixels that share a row (or a
        // column, for steep lines) are filled as one span, so straight lines are one fill.
        const int stepX = dx < 0 ? -1 : 1;
        const int stepY = dy < 0 ? -1 : 1;
        const int ax = std::abs(dx);
        const int ay = std::abs(dy);
        const bool steep = ay > ax;
        const int major = steep ? ay : ax;
        const int minor = steep ? ax : ay;
        int error = major / 2;
        int px = from.x;
        int py = from.y;
        int spanX = px;
        int spanY = py;
        int spanLength = 0;
        const auto flush = [&] {
            if (spanLength == 0)
                return;
            QRect span = steep
                ? QRect(spanX, stepY > 0 ? spanY : spanY - spanLength + 1, 1, spanLength)
                : QRect(stepX > 0 ? spanX : spanX - spanLength + 1, spanY, spanLength, 1);
            painter->fillRect(span, color);
        };
        for (int i = 0; i < major; ++i) {
            ++spanLength;
            error -= minor;
            if (steep)
                py += stepY;
            else
                px += stepX;
            if (error < 0) {
                error += major;
                if (steep)
                    px += stepX;
                else
                    py += stepY;
                flush();
                spanX = px;
                spanY = py;
                spanLength = 0;
            }
        }
        flush();
        return true;
    }
    // Wide pens: QPainter's line with flat ends, so that it stops at the end point too.
    QPen pen(color);
    pen.setWidth(penData_.Width());
    pen.setCapStyle(Qt::FlatCap);
    painter->setPen(pen);
    // Aliased fills take the pixels whose corner points lie inside; moving the line half a
    // pixel back along itself makes it cover its start pixel and stop before the end one.
    const double length = std::sqrt(double(dx) * dx + double(dy) * dy);
    const QPointF back(0.5 * dx / length, 0.5 * dy / length);
    painter->drawLine(QPointF(from.x, from.y) - back, QPointF(x, y) - back);
    return true;
}

void Dc::FillDevice(const Rect& rect, ColorRef color) const
{
    if (rect.IsEmpty())
        return;
    QPainter* painter = Painter();
    if (painter == nullptr)
        return;
    painter->setCompositionMode(QPainter::CompositionMode_Source);
    painter->fillRect(ToQRect(rect), DeviceColor(color));
}

bool Dc::Rectangle(int left, int top, int right, int bottom)
{
    Rect r { std::min(left, right), std::min(top, bottom), std::max(left, right),
        std::max(top, bottom) };
    if (r.IsEmpty())
        return false;
    if (penData_.Style() == PenStyle::Null) {
        // Without an outline the old platform fills one pixel less on the right and bottom.
        if (brushData_.Style() != BrushStyle::Null)
            FillDevice(Rect { r.left, r.top, r.right - 1, r.bottom - 1 }, brushData_.Color());
        return true;
    }
    const int w = std::max(1, penData_.Width());
    if (brushData_.Style() != BrushStyle::Null) {
        Rect inner = r;
        inner.Inflate(-w, -w);
        FillDevice(inner, brushData_.Color());
    }
    const ColorRef pen = penData_.Color();
    FillDevice(Rect { r.left, r.top, r.right, std::min(r.bottom, r.top + w) }, pen);
    FillDevice(Rect { r.left, std::max(r.top, r.bottom - w), r.right, r.bottom }, pen);
    FillDevice(Rect { r.left, r.top, std::min(r.right, r.left + w), r.bottom }, pen);
    FillDevice(Rect { std::max(r.left, r.right - w), r.top, r.right, r.bottom }, pen);
    return true;
}

void Dc::FillRect(const Rect& rect, const Brush& brush)
{
    if (brush.Style() == BrushStyle::Null)
        return;
    FillDevice(rect, brush.Color());
}

void Dc::FrameRect(const Rect& rect, const Brush& brush)
{
    if (brush.Style() == BrushStyle::Null || rect.IsEmpty())
        return;
    const ColorRef c = brush.Color();
    FillDevice(Rect { rect.left, rect.top, rect.right, rect.top + 1 }, c);
    FillDevice(Rect { rect.left, rect.bottom - 1, rect.right, rect.bottom }, c);
    FillDevice(Rect { rect.left, rect.top, rect.left + 1, rect.bottom }, c);
    FillDevice(Rect { rect.right - 1, rect.top, rect.right, rect.bottom }, c);
}

void Dc::InvertRect(const Rect& rect)
{
    PatBlt(rect.left, rect.top, rect.Width(), rect.Height(), Rop::DstInvert);
}

bool Dc::PatBlt(int x, int y, int width, int height, Rop rop)
{
    Rect r { std::min(x, x + width), std::min(y, y + height), std::max(x, x + width),
        std::max(y, y + height) };
    if (r.IsEmpty())
        return true;
    switch (rop) {
    case Rop::Blackness:
        FillDevice(r, 0x000000);
        return true;
    case Rop::Whiteness:
        FillDevice(r, 0xFFFFFF);
        return true;
    case Rop::DstInvert: {
        QPainter* painter = Painter();
        if (painter == nullptr)
            return false;
        painter->setCompositionMode(QPainter::RasterOp_NotDestination);
        painter->fillRect(ToQRect(r), Qt::black);
        painter->setCompositionMode(QPainter::CompositionMode_Source);
        return true;
    }
    default:
        if (brushData_.Style() != BrushStyle::Null)
            FillDevice(r, brushData_.Color());
        return true;
    }
}

ColorRef Dc::SetPixel(int x, int y, ColorRef color)
{
    FillDevice(Rect { x, y, x + 1, y + 1 }, color);
    return IsMonochromeSurface() ? ToMonochrome(color) : color;
}

const QImage* Dc::Surface() const
{
    if (memory_)
        return &bitmap_->image_;
    if (device_ != nullptr && device_->devType() == QInternal::Image)
        return static_cast<const QImage*>(device_);
    return nullptr;
}

ColorRef Dc::GetPixel(int x, int y) const
{
    const QImage* image = Surface();
    if (image == nullptr || !image->valid(x, y))
        return kInvalidColor;
    if (hasClip_ && !clip_.Contains(Point { x, y }))
        return kInvalidColor;
    return FromQRgb(image->pixel(x, y));
}

const QImage* Dc::SurfaceImage() const
{
    EndPainting();
    return Surface();
}

Size Dc::SurfaceSize() const
{
    if (memory_)
        return Size { bitmap_->Width(), bitmap_->Height() };
    if (device_ == nullptr)
        return Size {};
    return Size { device_->width(), device_->height() };
}

bool Dc::TextOut(int x, int y, std::string_view cp932)
{
    return ExtTextOut(x, y, 0, nullptr, cp932);
}

bool Dc::ExtTextOut(int x, int y, unsigned options, const Rect* rect, std::string_view cp932)
{
    return WriteText(x, y, options, rect, cp932, -1);
}

bool Dc::ExtTextOutFitted(
    int x, int y, unsigned options, const Rect* rect, std::string_view cp932, int width)
{
    return WriteText(x, y, options, rect, cp932, width > 0 ? width : -1);
}

bool Dc::WriteText(
    int x, int y, unsigned options, const Rect* rect, std::string_view cp932, int fit)
{
    QPainter* painter = Painter();
    if (painter == nullptr)
        return false;
    const Font::Data& font = *fontData_;
    if (rect != nullptr && (options & TextOpaque))
        FillDevice(*rect, bkColor_);
    const bool clipped = rect != nullptr && (options & TextClipped);
    if (clipped) {
        painter->save();
        painter->setClipRect(ToQRect(*rect), hasClip_ ? Qt::IntersectClip : Qt::ReplaceClip);
    }
    if (!cp932.empty()) {
        const QString text = FromCp932(cp932);
        QGlyphRun run;
        int natural = 0;
        const bool laidOut = font.Layout(text, run, natural);
        if (!laidOut)
            natural = font.metrics.horizontalAdvance(text);
        qreal width = natural;
        if (fit >= 0 && laidOut && width > fit)
            NarrowSpacing(text, run, width, fit);
        // What spacing could not take is taken by scaling the glyphs about the text's left edge.
        const qreal scale = fit >= 0 && width > fit ? fit / width : 1;
        const int shown = static_cast<int>(std::ceil(width * scale - 0.001));
        if (bkMode_ == BackgroundMode::Opaque)
            FillDevice(Rect { x, y, x + shown, y + font.textMetrics.height }, bkColor_);
        if (scale < 1) {
            painter->save();
            painter->translate(x, 0);
            painter->scale(scale, 1);
            painter->translate(-x, 0);
        }
        painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
        painter->setPen(DeviceColor(textColor_));
        if (laidOut) {
            painter->drawGlyphRun(QPointF(x, y + font.textMetrics.ascent), run);
        } else {
            painter->setFont(font.font);
            painter->drawText(QPoint(x, y + font.textMetrics.ascent), text);
        }
        if (scale < 1)
            painter->restore();
        painter->setCompositionMode(QPainter::CompositionMode_Source);
    }
    if (clipped)
        painter->restore();
    return true;
}

Size Dc::GetTextExtent(std::string_view cp932) const
{
    const Font::Data& font = *fontData_;
    const int width = cp932.empty() ? 0 : font.Advance(FromCp932(cp932));
    return Size { width, font.textMetrics.height };
}

TextMetrics Dc::GetTextMetrics() const
{
    return fontData_->textMetrics;
}

bool Dc::DrawImage(const QImage& image, int x, int y, int width, int height, int xSrc, int ySrc,
    int widthSrc, int heightSrc, Rop rop)
{
    if (width == 0 || height == 0 || widthSrc == 0 || heightSrc == 0)
        return true;
    if (image.isNull())
        return false;
    const bool mirrorX = (width < 0) != (widthSrc < 0);
    const bool mirrorY = (height < 0) != (heightSrc < 0);
    QRect target(
        std::min(x, x + width), std::min(y, y + height), std::abs(width), std::abs(height));
    QRect source(std::min(xSrc, xSrc + widthSrc), std::min(ySrc, ySrc + heightSrc),
        std::abs(widthSrc), std::abs(heightSrc));
    if (rop == Rop::Blackness || rop == Rop::Whiteness || rop == Rop::DstInvert
        || rop == Rop::PatCopy)
        return PatBlt(target.x(), target.y(), target.width(), target.height(), rop);

    // Parts of the source outside the image are left out, with the target cut in proportion.
    const QRect inside = source & image.rect();
    if (inside.isEmpty())
        return true;
    if (inside != source) {
        const double sx = double(target.width()) / source.width();
        const double sy = double(target.height()) / source.height();
        const int dl = mirrorX ? source.right() - inside.right() : inside.left() - source.left();
        const int dt = mirrorY ? source.bottom() - inside.bottom() : inside.top() - source.top();
        target = QRect(target.x() + int(dl * sx + 0.5), target.y() + int(dt * sy + 0.5),
            std::max(1, int(inside.width() * sx + 0.5)),
            std::max(1, int(inside.height() * sy + 0.5)));
        source = inside;
    }

    const bool sameSurface = Surface() == &image;
    QImage part;
    const QImage* from = &image;
    QRect fromRect = source;
    if (sameSurface || mirrorX || mirrorY || IsMonochromeSurface()) {
        part = image.copy(source);
        if (mirrorX || mirrorY)
            part = part.mirrored(mirrorX, mirrorY);
        if (IsMonochromeSurface()) {
            // A monochrome bitmap holds black and white only.
            for (int row = 0; row < part.height(); ++row) {
                auto* pixels = reinterpret_cast<QRgb*>(part.scanLine(row));
                for (int column = 0; column < part.width(); ++column)
                    pixels[column]
                        = ToMonochrome(FromQRgb(pixels[column])) ? 0xFFFFFFFF : 0xFF000000;
            }
        }
        from = &part;
        fromRect = part.rect();
    }
    QPainter* painter = Painter();
    if (painter == nullptr)
        return false;
    painter->setCompositionMode(ModeFor(rop));
    if (target.size() == fromRect.size())
        painter->drawImage(target.topLeft(), *from, fromRect);
    else
        painter->drawImage(target, *from, fromRect);
    painter->setCompositionMode(QPainter::CompositionMode_Source);
    return true;
}

QImage Dc::ConvertForBlit(const Dc& source, const QRect& rect) const
{
    // Monochrome to colour: black pixels take the text colour, white the background colour.
    // Colour to monochrome: pixels of the source's background colour become white, all others
    // black.
    QImage part = source.Surface()->copy(rect);
    const bool toColour = source.IsMonochromeSurface();
    const QRgb fore = ToQColor(textColor_).rgb();
    const QRgb back = ToQColor(bkColor_).rgb();
    const QRgb sourceBack = ToQColor(source.bkColor_).rgb() & 0xFFFFFF;
    for (int y = 0; y < part.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(part.scanLine(y));
        for (int x = 0; x < part.width(); ++x) {
            if (toColour)
                row[x] = (row[x] & 0xFFFFFF) == 0 ? fore : back;
            else
                row[x] = (row[x] & 0xFFFFFF) == sourceBack ? 0xFFFFFFFF : 0xFF000000;
        }
    }
    return part;
}

bool Dc::BitBlt(int x, int y, int width, int height, const Dc& source, int xSrc, int ySrc, Rop rop)
{
    return StretchBlt(x, y, width, height, source, xSrc, ySrc, width, height, rop);
}

bool Dc::StretchBlt(int x, int y, int width, int height, const Dc& source, int xSrc, int ySrc,
    int widthSrc, int heightSrc, Rop rop)
{
    if (rop == Rop::Blackness || rop == Rop::Whiteness || rop == Rop::DstInvert
        || rop == Rop::PatCopy)
        return PatBlt(x, y, width, height, rop);
    const QImage* image = source.Surface();
    if (image == nullptr)
        return false;
    if (source.IsMonochromeSurface() != IsMonochromeSurface()) {
        const QRect wanted
            = QRect(std::min(xSrc, xSrc + widthSrc), std::min(ySrc, ySrc + heightSrc),
                  std::abs(widthSrc), std::abs(heightSrc))
            & image->rect();
        if (wanted.isEmpty())
            return true;
        // Converted separately; the source rectangle shifts into the converted part.
        const QImage part = ConvertForBlit(source, wanted);
        return DrawImage(part, x, y, width, height, xSrc - wanted.x(), ySrc - wanted.y(), widthSrc,
            heightSrc, rop);
    }
    return DrawImage(*image, x, y, width, height, xSrc, ySrc, widthSrc, heightSrc, rop);
}

void Dc::SelectClipRect(const Rect* rect)
{
    hasClip_ = rect != nullptr;
    if (rect != nullptr)
        clip_ = rect->IsEmpty() ? Rect {} : *rect;
    ApplyClip();
}

void Dc::IntersectClipRect(const Rect& rect)
{
    const Size size = SurfaceSize();
    const Rect current = hasClip_ ? clip_ : Rect { 0, 0, size.cx, size.cy };
    clip_ = Rect::Intersect(current, rect);
    hasClip_ = true;
    ApplyClip();
}

Rect Dc::GetClipBox() const
{
    if (hasClip_)
        return clip_;
    const Size size = SurfaceSize();
    return Rect { 0, 0, size.cx, size.cy };
}

int Dc::GetDeviceCaps(DeviceCap cap) const
{
    switch (cap) {
    case DeviceCap::Planes:
        return 1;
    case DeviceCap::BitsPixel:
        return kDisplayBits;
    case DeviceCap::HorzRes:
    case DeviceCap::VertRes: {
        // A memory context reports the display, as the old platform's did.
        QSize size(SurfaceSize().cx, SurfaceSize().cy);
        if (memory_) {
            const QScreen* screen = QGuiApplication::primaryScreen();
            size = screen != nullptr ? screen->size() : QSize(640, 480);
        }
        return cap == DeviceCap::HorzRes ? size.width() : size.height();
    }
    case DeviceCap::NumColors:
        return -1;
    case DeviceCap::RasterCaps:
        // Block copies, bitmaps, device-independent bitmaps to the device, stretches.
        return 0x0001 | 0x0008 | 0x0080 | 0x0200 | 0x0800 | 0x2000;
    case DeviceCap::SizePalette:
        return 0;
    }
    return 0;
}

} // namespace platform
