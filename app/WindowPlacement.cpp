#include "app/WindowPlacement.h"

#include "model/KorvaEnvironment.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <string>

namespace {

// How far a point lies from a rectangle, along both axes together (0 inside it).
int DistanceTo(const QRect& area, QPoint point)
{
    const int dx = std::max({ area.left() - point.x(), 0, point.x() - area.right() });
    const int dy = std::max({ area.top() - point.y(), 0, point.y() - area.bottom() });
    return dx + dy;
}

// The screen that holds the most of `window`, else the one nearest its middle.
QRect ScreenFor(const QRect& window, const std::vector<QRect>& screens)
{
    QRect best = screens.front();
    long long bestShare = 0;
    for (const QRect& area : screens) {
        const QRect common = area.intersected(window);
        const long long share = common.isEmpty() ? 0 : 1LL * common.width() * common.height();
        if (share > bestShare) {
            best = area;
            bestShare = share;
        }
    }
    if (bestShare > 0)
        return best;
    int nearest = INT_MAX;
    for (const QRect& area : screens) {
        const int distance = DistanceTo(area, window.center());
        if (distance < nearest) {
            best = area;
            nearest = distance;
        }
    }
    return best;
}

} // namespace

std::optional<WindowPlacement> ReadWindowPlacement(const KorvaEnvironment& environment)
{
    auto read = [&](const char* key) { return environment.GetProfileInt(kWindowSection, key, 0); };
    WindowPlacement placement;
    placement.client = QRect(read("Left"), read("Top"), read("Width"), read("Height"));
    if (placement.client.width() < 1 || placement.client.height() < 1)
        return std::nullopt;
    placement.frame
        = QMargins(std::max<int>(read("FrameLeft"), 0), std::max<int>(read("FrameTop"), 0),
            std::max<int>(read("FrameRight"), 0), std::max<int>(read("FrameBottom"), 0));
    placement.maximized = read("Maximized") == 1;
    const int mode = read("ScreenMode");
    placement.screenMode = mode >= 0 && mode <= 3 ? mode : 0;
    return placement;
}

bool WriteWindowPlacement(const KorvaEnvironment& environment, const WindowPlacement& placement)
{
    const struct {
        const char* key;
        int value;
    } values[] = {
        { "Left", placement.client.left() },
        { "Top", placement.client.top() },
        { "Width", placement.client.width() },
        { "Height", placement.client.height() },
        { "FrameLeft", placement.frame.left() },
        { "FrameTop", placement.frame.top() },
        { "FrameRight", placement.frame.right() },
        { "FrameBottom", placement.frame.bottom() },
        { "Maximized", placement.maximized ? 1 : 0 },
        { "ScreenMode", placement.screenMode },
    };
    std::vector<KorvaEnvironment::ProfileWrite> writes;
    for (const auto& value : values)
        writes.push_back({ kWindowSection, value.key, std::to_string(value.value) });
    return environment.WriteProfileStrings(writes);
}

QRect FitToScreens(QRect client, QMargins frame, const std::vector<QRect>& screens)
{
    if (screens.empty())
        return client;
    const QRect window = client.marginsAdded(frame);
    const QRect area = ScreenFor(window, screens);
    const int width = std::min(window.width(), area.width());
    const int height = std::min(window.height(), area.height());
    const int left = std::clamp(window.left(), area.left(), area.left() + area.width() - width);
    const int top = std::clamp(window.top(), area.top(), area.top() + area.height() - height);
    const QRect fitted = QRect(left, top, width, height).marginsRemoved(frame);
    return QRect(fitted.topLeft(), fitted.size().expandedTo(QSize(1, 1)));
}
