#include "platform/WindowSystem.h"

#include <QGuiApplication>

namespace platform {

bool WindowSystemIsWayland()
{
    // "wayland", or "wayland-egl" and the like where the platform is named by its surfaces.
    return QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

} // namespace platform
