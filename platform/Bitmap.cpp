#include "platform/Bitmap.h"

#include "platform/Dc.h"

namespace platform {

namespace {

constexpr int kMaxSide = 32767;
constexpr QRgb kBlack = 0xFF000000;
constexpr QRgb kWhite = 0xFFFFFFFF;

} // namespace

Bitmap::Bitmap(int width, int height, bool monochrome)
    : image_(width, height, QImage::Format_RGB32)
    , monochrome_(monochrome)
{
    if (!image_.isNull())
        image_.fill(kBlack);
}

std::unique_ptr<Bitmap> Bitmap::Create(
    int width, int height, int planes, int bitsPerPixel, const void* bits)
{
    if (width < 0 || height < 0 || width > kMaxSide || height > kMaxSide)
        return nullptr;
    const bool monochrome = planes * bitsPerPixel == 1;
    std::unique_ptr<Bitmap> bitmap(new Bitmap(width, height, monochrome));
    if (width > 0 && height > 0 && bitmap->image_.isNull())
        return nullptr;
    if (bits == nullptr || width == 0 || height == 0)
        return bitmap;

    const auto* source = static_cast<const std::uint8_t*>(bits);
    const int depth = planes * bitsPerPixel;
    if (depth == 1) {
        const int rowBytes = ((width + 15) / 16) * 2;
        for (int y = 0; y < height; ++y) {
            const std::uint8_t* row = source + static_cast<std::size_t>(y) * rowBytes;
            auto* out = reinterpret_cast<QRgb*>(bitmap->image_.scanLine(y));
            for (int x = 0; x < width; ++x)
                out[x] = (row[x / 8] & (0x80 >> (x % 8))) ? kWhite : kBlack;
        }
    } else if (depth == 24 || depth == 32) {
        const int bytesPerPixel = depth / 8;
        const int rowBytes = ((width * bytesPerPixel + 1) / 2) * 2;
        for (int y = 0; y < height; ++y) {
            const std::uint8_t* row = source + static_cast<std::size_t>(y) * rowBytes;
            auto* out = reinterpret_cast<QRgb*>(bitmap->image_.scanLine(y));
            for (int x = 0; x < width; ++x) {
                const std::uint8_t* p = row + x * bytesPerPixel;
                out[x] = qRgb(p[2], p[1], p[0]);
            }
        }
    }
    return bitmap;
}

std::unique_ptr<Bitmap> Bitmap::CreateCompatible(const Dc& dc, int width, int height)
{
    const Bitmap* current = dc.CurrentBitmap();
    const bool monochrome = current != nullptr && current->IsMonochrome();
    return Create(width, height, 1, monochrome ? 1 : dc.GetDeviceCaps(DeviceCap::BitsPixel));
}

Bitmap::~Bitmap()
{
    if (selectedInto_ != nullptr)
        selectedInto_->BitmapDestroyed(this);
}

int Bitmap::Width() const
{
    return image_.width();
}
int Bitmap::Height() const
{
    return image_.height();
}
bool Bitmap::IsMonochrome() const
{
    return monochrome_;
}

BitmapInfo Bitmap::Info() const
{
    BitmapInfo info;
    info.width = image_.width();
    info.height = image_.height();
    info.planes = 1;
    info.bitsPixel = monochrome_ ? 1 : 24;
    info.widthBytes = ((info.width * info.bitsPixel + 15) / 16) * 2;
    return info;
}

QImage& Bitmap::Image()
{
    if (selectedInto_ != nullptr)
        selectedInto_->EndPainting();
    return image_;
}

} // namespace platform
