#include "panes/DelButton.h"

#include "images/BevelFrame.h"
#include "platform/Bitmap.h"

DelButton::DelButton(KorvaEnvironment& environment, QWidget* parent)
    : platform::Window(parent)
    , environment_(environment)
    , strip_(environment.PictureStrip())
{
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void DelButton::OnPaint(platform::Dc& dc, const platform::Rect&)
{
    const platform::Rect client = ClientRect();
    // The picture covers the whole 38 x 38 button; a larger button shows the background around
    // it rather than whatever was there before.
    dc.FillRect(client, platform::Brush(environment_.Colour(ColourRole::Background)));
    if (strip_)
        dc.DrawImage(strip_->ConstImage(), 0, 0, kPictureSize, kPictureSize, kPictureX, kPictureY,
            kPictureSize, kPictureSize);
    BevelFrame(dc, 0, 2, client, "High", "Nothing", "Down", "In");
}

void DelButton::OnDropFiles(platform::MemoryHandle drop)
{
    if (dropHandler_) {
        dropHandler_(*this, drop);
        return;
    }
    platform::Window::OnDropFiles(drop);
}
