#include "platform/WindowSystem.h"

#include <QGuiApplication>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <xcb/xcb.h>

namespace platform {
namespace {

struct ReplyFreer {
    void operator()(void* reply) const { std::free(reply); }
};

} // namespace

bool WindowSystemIsWayland()
{
    // "wayland", or "wayland-egl" and the like where the platform is named by its surfaces.
    return QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

xcb_connection_t* X11Connection()
{
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

bool CompositingManagerRuns()
{
    xcb_connection_t* connection = X11Connection();
    if (!connection)
        return false;
    const char* name = "_NET_WM_CM_S0";
    std::unique_ptr<xcb_intern_atom_reply_t, ReplyFreer> atom(xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, std::strlen(name), name), nullptr));
    if (!atom)
        return false;
    std::unique_ptr<xcb_get_selection_owner_reply_t, ReplyFreer> owner(
        xcb_get_selection_owner_reply(
            connection, xcb_get_selection_owner(connection, atom->atom), nullptr));
    return owner && owner->owner != XCB_NONE;
}

} // namespace platform
