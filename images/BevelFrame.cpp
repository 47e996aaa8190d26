#include "images/BevelFrame.h"

#include <utility>

void BevelFrame(platform::Dc& dc, std::int16_t inset, std::int16_t width,
    const platform::Rect& rect, std::string_view shade, std::string_view /*frame*/,
    std::string_view direction, std::string_view placement)
{
    using platform::Rgb;
    platform::Rect r = rect;
    const int grow = placement == "Out" ? inset + width + 1 : inset;
    r.Inflate(grow, grow);
    if (width <= 0)
        return;

    platform::ColorRef topLeft = Rgb(255, 255, 255);
    platform::ColorRef bottomRight = Rgb(0, 0, 0);
    if (shade == "Red") {
        topLeft = bottomRight = Rgb(255, 0, 0);
    } else if (shade == "Yellow") {
        topLeft = bottomRight = Rgb(255, 255, 0);
    } else if (direction == "Down") {
        std::swap(topLeft, bottomRight);
    }
    const platform::Pen topLeftPen(topLeft);
    const platform::Pen bottomRightPen(bottomRight);
    const platform::Pen* previous = dc.SelectPen(&topLeftPen);
    for (int ring = 0; ring < width; ++ring) {
        dc.SelectPen(&topLeftPen);
        dc.MoveTo(r.left, r.top);
        dc.LineTo(r.left, r.bottom);
        dc.MoveTo(r.left, r.top);
        dc.LineTo(r.right, r.top);
        dc.SelectPen(&bottomRightPen);
        dc.MoveTo(r.right, r.bottom);
        dc.LineTo(r.right, r.top);
        dc.MoveTo(r.right, r.bottom);
        dc.LineTo(r.left, r.bottom);
        r.Inflate(-1, -1);
    }
    dc.SelectPen(previous);
}
