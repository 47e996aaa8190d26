#include "panes/FittedFont.h"

#include "platform/Text.h"

#include <algorithm>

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
