#include "resources/Resources.h"

#include <QFile>
#include <QImage>
#include <QString>

namespace {

std::vector<std::uint8_t> ReadResourceFile(const QString& name)
{
    QFile file(":/korva/" + name);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QByteArray bytes = file.readAll();
    return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
}

} // namespace

std::vector<std::uint8_t> LoadBitmapResource(int id)
{
    if (id != kToolbarBitmap && id != kPictureStrip)
        return {};
    return ReadResourceFile(QString("bitmap%1.bmp").arg(id));
}

CursorResource LoadCursorResource(int id)
{
    CursorResource cursor;
    if (id != kCursorDropSeveral && id != kCursorNoDrop && id != kCursorDropOne)
        return cursor;
    std::vector<std::uint8_t> png = ReadResourceFile(QString("cursor%1.png").arg(id));
    QImage image;
    if (png.empty() || !image.loadFromData(png.data(), static_cast<int>(png.size()), "PNG"))
        return cursor;
    image = image.convertToFormat(QImage::Format_ARGB32);
    bool okX = false;
    bool okY = false;
    int hotX = image.text("HotSpotX").toInt(&okX);
    int hotY = image.text("HotSpotY").toInt(&okY);
    if (!okX || !okY || hotX < 0 || hotY < 0 || hotX >= image.width() || hotY >= image.height())
        return cursor;
    cursor.width = image.width();
    cursor.height = image.height();
    cursor.hotX = hotX;
    cursor.hotY = hotY;
    cursor.pixels.reserve(static_cast<size_t>(cursor.width) * cursor.height);
    for (int y = 0; y < image.height(); ++y) {
        const QRgb* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        cursor.pixels.insert(cursor.pixels.end(), row, row + image.width());
    }
    return cursor;
}
