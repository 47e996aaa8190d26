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
    // A child of `host` as large as its client area, beneath its other children, filled with
    // `background`.
    SampleSurface(platform::Window& host, platform::ColorRef background);
    ~SampleSurface() override;

    // The memory context the run draws through; its bitmap is the picture shown.
    platform::Dc& Dc() { return *dc_; }
    // Shows what was drawn at once.
    void Show();

protected:
    void OnPaint(platform::Dc& dc, const platform::Rect& dirty) override;

private:
    std::unique_ptr<platform::Bitmap> picture_;
    std::unique_ptr<platform::Dc> dc_;
};
