#include "platform/ScreenCopy.h"

#include "platform/WindowSystem.h"

#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <xcb/xcb.h>

namespace platform {
namespace {

struct ReplyFreer {
    void operator()(void* reply) const { std::free(reply); }
};

// Xwayland names its outputs "XWAYLAND0" and on; newer ones also announce an extension.
bool IsXwayland(xcb_connection_t* connection)
{
    for (const QScreen* screen : QGuiApplication::screens()) {
        if (screen->name().startsWith(QLatin1String("XWAYLAND")))
            return true;
    }
    const char name[] = "XWAYLAND";
    std::unique_ptr<xcb_query_extension_reply_t, ReplyFreer> reply(xcb_query_extension_reply(
        connection, xcb_query_extension(connection, std::strlen(name), name), nullptr));
    return reply && reply->present;
}

// An EWMH window manager names its check window on the root.
bool WindowManagerRuns(xcb_connection_t* connection)
{
    const char name[] = "_NET_SUPPORTING_WM_CHECK";
    std::unique_ptr<xcb_intern_atom_reply_t, ReplyFreer> atom(xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 1, std::strlen(name), name), nullptr));
    if (!atom || atom->atom == XCB_ATOM_NONE)
        return false;
    const xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
    if (!screens.rem)
        return false;
    std::unique_ptr<xcb_get_property_reply_t, ReplyFreer> property(
        xcb_get_property_reply(connection,
            xcb_get_property(connection, 0, screens.data->root, atom->atom, XCB_ATOM_WINDOW, 0, 1),
            nullptr));
    return property && xcb_get_property_value_length(property.get()) > 0;
}

bool IsOneColour(const QImage& image)
{
    const QRgb first = image.pixel(0, 0);
    for (int y = 0; y < image.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if (row[x] != first)
                return false;
        }
    }
    return true;
}

} // namespace

bool CanCopyScreen()
{
    return QGuiApplication::platformName() == QLatin1String("xcb");
}

bool ScreenCanBeTrusted()
{
    if (!CanCopyScreen())
        return false;
    xcb_connection_t* connection = X11Connection();
    return connection && !IsXwayland(connection) && !WindowManagerRuns(connection);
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
    QImage copy;
    if (ScreenCanBeTrusted()) {
        copy = CopyScreenArea(window.client);
        if (!copy.isNull() && !IsOneColour(copy))
            return copy;
    }
    const std::optional<QImage> painted = WindowClientPixels(window.id);
    if (!painted || painted->isNull())
        return copy;
    return painted->convertToFormat(QImage::Format_RGB32);
}

} // namespace platform
