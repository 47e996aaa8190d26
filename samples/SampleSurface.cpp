#include "samples/SampleSurface.h"

#include "platform/Bitmap.h"
#include "platform/Dc.h"

#include <algorithm>

SampleSurface::SampleSurface(platform::Window& host, platform::ColorRef background, int frame)
    : platform::Window(&host)
    , frame_(frame)
{
    const platform::Rect client = host.ClientRect();
    setGeometry(frame, frame, std::max(client.Width() - 2 * frame, 0),
        std::max(client.Height() - 2 * frame, 0));
    lower();
    picture_ = platform::Bitmap::Create(client.Width(), client.Height(), 1, 32);
    dc_ = std::make_unique<platform::Dc>();
    if (picture_)
        dc_->SelectBitmap(picture_.get());
    dc_->FillRect(client, platform::Brush(background));
    show();
}

SampleSurface::~SampleSurface()
{
    dc_->SelectBitmap(nullptr);
}

void SampleSurface::Show()
{
    Invalidate();
    UpdateWindow();
}

void SampleSurface::OnPaint(platform::Dc& dc, const platform::Rect& dirty)
{
    dc.BitBlt(dirty.left, dirty.top, dirty.Width(), dirty.Height(), *dc_, dirty.left + frame_,
        dirty.top + frame_);
}
