#include "panes/InfoLabel.h"

#include "images/BevelFrame.h"
#include "platform/DropFiles.h"

InfoLabel::InfoLabel(KorvaEnvironment& environment, std::int16_t mode)
    : environment_(environment)
    , mode_(mode)
{
    hide();
}

InfoLabel::~InfoLabel() = default;

void InfoLabel::Create(QWidget* parent, int id)
{
    id_ = id;
    setParent(parent);
    hide();
}

void InfoLabel::ShowTexts(std::string_view text1, std::string_view text2, std::string_view text3)
{
    texts_[0] = text1;
    texts_[1] = text2;
    texts_[2] = text3;
    Invalidate();
    UpdateWindow();
}

const std::string& InfoLabel::Text(int n) const
{
    static const std::string empty;
    return n >= 1 && n <= 3 ? texts_[n - 1] : empty;
}

platform::Rect InfoLabel::Box(int n) const
{
    const platform::Rect client = ClientRect();
    const int l = client.left;
    const int t = client.top;
    const int r = client.right;
    const int b = client.bottom;
    if (mode_ == kStacked)
        return n == 1 ? platform::Rect { l, t, r, t + 20 } : platform::Rect { l, t + 22, r, b };
    return n == 1 ? platform::Rect { l, t, l + 50, b } : platform::Rect { l + 55, t, r, b };
}

void InfoLabel::Draw(platform::Dc& dc) const
{
    const platform::ColorRef background = environment_.Colour(ColourRole::Background);
    const platform::ColorRef text = environment_.Colour(ColourRole::Text);

    dc.SetBkMode(platform::BackgroundMode::Opaque);
    const platform::Font& font = environment_.LargeMenuFont();
    const platform::Font* oldFont = dc.SelectFont(&font);
    const platform::ColorRef oldText = dc.SetTextColor(text);
    const platform::ColorRef oldBackground = dc.SetBkColor(background);
    const platform::Brush fill(background);

    for (int n = 1; n <= 2; ++n) {
        const platform::Rect box = Box(n);
        dc.FillRect(box, fill);
        // Inside the bevel's rings, with a row more at the foot: a line's ink can reach a row
        // lower than its measure.
        platform::Rect inside = box;
        inside.Inflate(-2, -2);
        inside.bottom -= 1;
        FittedFont& fitted = boxFonts_[n - 1];
        dc.SelectFont(&fitted.ForLine(font, inside.Height()));
        const int y = fitted.LineTop(box.top + 3, inside.top, inside.Height());
        dc.ExtTextOut(box.left + 3, y, platform::TextClipped, &box, texts_[n - 1]);
        BevelFrame(dc, 0, 2, box, "High", "Nothing", "Down", "In");
    }

    dc.SetBkColor(oldBackground);
    dc.SetTextColor(oldText);
    dc.SelectFont(oldFont);
}

void InfoLabel::OnPaint(platform::Dc& dc, const platform::Rect&)
{
    Draw(dc);
}

void InfoLabel::OnDropFiles(platform::MemoryHandle drop)
{
    if (mode_ == kSideBySide && dropHandler_) {
        dropHandler_(*this, drop);
        return;
    }
    platform::ReleaseDrop(drop);
    environment_.SetDragSource(DragSourceKind::None);
}
