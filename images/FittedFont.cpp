#include "images/FittedFont.h"

#include "platform/Text.h"

#include <algorithm>
#include <limits>

namespace {

bool InkFits(const QRect& ink, QSize room)
{
    return ink.width() <= room.width() && ink.height() <= room.height();
}

} // namespace

QRect FittedFont::InkBox(const platform::Font& font, const std::vector<std::string>& texts)
{
    QRect box;
    for (const std::string& text : texts) {
        if (text.empty())
            continue;
        // Relative to the baseline; the text cell's top lies the ascent above it.
        const QRect ink = font.QtMetrics().tightBoundingRect(platform::FromCp932(text));
        box |= ink.translated(0, font.Metrics().ascent);
    }
    return box;
}

const platform::Font& FittedFont::For(
    const platform::Font& font, const std::vector<std::string>& texts, QSize room)
{
    if (asked_ == &font && record_ == font.Record() && texts_ == texts && room_ == room)
        return fitted_ ? *fitted_ : font;
    asked_ = &font;
    record_ = font.Record();
    texts_ = texts;
    room_ = room;
    fitted_.reset();
    ink_ = InkBox(font, texts);
    if (InkFits(ink_, room))
        return font;

    // A positive height asks for the whole text cell, of which the ink is a part; an average
    // width asked for shrinks with it, so that the face keeps its shape. The largest cell whose
    // ink fits is looked for by halving (a font may be hundreds of pixels tall).
    platform::LogFont record = font.Record();
    const int height = std::max(1, font.Metrics().height);
    auto make = [&](int cell) {
        record.height = static_cast<std::int16_t>(cell);
        if (font.Record().width > 0)
            record.width
                = static_cast<std::int16_t>(std::max(1, font.Record().width * cell / height));
        return std::make_unique<platform::Font>(record);
    };
    int fits = 1;
    int tooLarge = std::max(2, std::min(height, 4 * room.height() + 4));
    while (tooLarge - fits > 1) {
        const int cell = (fits + tooLarge) / 2;
        if (InkFits(InkBox(*make(cell), texts), room))
            fits = cell;
        else
            tooLarge = cell;
    }
    fitted_ = make(fits);
    ink_ = InkBox(*fitted_, texts);
    return *fitted_;
}

QPoint FittedFont::Origin(QPoint wanted, const QRect& room) const
{
    if (!fitted_ && room.contains(ink_.translated(wanted)))
        return wanted;
    const int x = std::max(
        room.left(), std::min(wanted.x() + ink_.left(), room.right() + 1 - ink_.width()));
    const int y = room.top() + (room.height() - ink_.height()) / 2;
    return QPoint(x - ink_.left(), y - ink_.top());
}

const std::vector<std::string>& FittedFont::LineProbe()
{
    static const std::vector<std::string> probe = { platform::Cp932FromUtf8("Wgjy_漢") };
    return probe;
}

const platform::Font& FittedFont::ForLine(const platform::Font& font, int height)
{
    return For(font, LineProbe(), QSize(std::numeric_limits<int>::max() / 2, height));
}

int FittedFont::LineTop(int wanted, int top, int height) const
{
    // A glyph may reach a row above its text cell; only its foot is kept within the room where
    // the font is the one asked for, so that a line that fits stays where it is asked to be.
    if (!fitted_ && wanted + ink_.bottom() < top + height)
        return wanted;
    return top + (height - ink_.height()) / 2 - ink_.top();
}
