#include "images/ClientFrame.h"

void PaintClientFrame(
    platform::Dc& dc, platform::Rect rect, platform::ColorRef background, platform::ColorRef border)
{
    dc.FillRect(rect, platform::Brush(background));
    const platform::Brush frame(border);
    for (int ring = 0; ring < kClientFrameRings; ++ring) {
        dc.FrameRect(rect, frame);
        rect.Inflate(-1, -1);
    }
}
