#include "platform/ScreenCopy.h"

#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>

namespace platform {

bool CanCopyScreen()
{
    return QGuiApplication::platformName() == QLatin1String("xcb");
}

QImage CopyScreenArea(const Rect& area)
{
    if (!CanCopyScreen() || area.IsEmpty())
        return {};
    QScreen* screen = QGuiApplication::screenAt(QPoint(area.left, area.top));
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return {};
    // Window 0 is the whole screen (the root window), in the screen's own coordinates.
    const QRect geometry = screen->geometry();
    const QPixmap copy = screen->grabWindow(
        0, area.left - geometry.left(), area.top - geometry.top(), area.Width(), area.Height());
    if (copy.isNull())
        return {};
    return copy.toImage().convertToFormat(QImage::Format_RGB32);
}

QImage CopyClientArea(const PublishedWindow& window)
{
    if (CanCopyScreen())
        return CopyScreenArea(window.client);
    return WindowClientPixels(window.id).value_or(QImage()).convertToFormat(QImage::Format_RGB32);
}

} // namespace platform
