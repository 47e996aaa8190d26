#pragma once

// SampleSurface: what a sample run draws on. The platform draws on a window only inside its paint
// event, so the run draws on a picture of the host window's client area, and this child window,
// laid over the client area under the window's buttons, shows that picture. The capture of a
// sample copies its frame back from the same picture, which is what the window shows.

#include "platform/Window.h"

#include <memory>

namespace platform {
class Bitmap;
class Dc;
} // namespace platform

class SampleSurface : public platform::Window {
    Q_OBJECT
public:
    // A picture as large as the client area of `host`, filled with `background`, shown by a child
    // of `host` beneath its other children that leaves the window's client frame (`frame` pixels
    // along the edges) visible.
    SampleSurface(platform::Window& host, platform::ColorRef background, int frame = 3);
    ~SampleSurface() override;

    // The memory context the run draws through; its bitmap is the picture shown.
    platform::Dc& Dc() { return *dc_; }
    // Shows what was drawn at once.
    void Show();

protected:
    void OnPaint(platform::Dc& dc, const platform::Rect& dirty) override;

private:
    int frame_ = 0;
    std::unique_ptr<platform::Bitmap> picture_;
    std::unique_ptr<platform::Dc> dc_;
};
