#pragma once

// A font for short texts that must show whole in a room smaller than a large font needs (the
// drive letters of the drive buttons): the font itself where the ink of every text fits the
// room, else the same face at the largest size at which it does. The answer for the last font,
// texts and room is kept, since a list asks again for every item it paints.

#include "platform/Font.h"

#include <QRect>
#include <QSize>
#include <memory>
#include <string>
#include <vector>

class FittedFont {
public:
    // The box that the ink of all the cp932 `texts` covers when each is written at (0, 0) (the
    // top left of its text cell) in `font`; empty for texts without ink.
    static QRect InkBox(const platform::Font& font, const std::vector<std::string>& texts);

    // `font` where its InkBox of `texts` fits `room`, else the largest of its face whose InkBox
    // does; valid until the next call.
    const platform::Font& For(
        const platform::Font& font, const std::vector<std::string>& texts, QSize room);
    // The InkBox of the texts in the font For gave last.
    const QRect& Ink() const { return ink_; }

private:
    const platform::Font* asked_ = nullptr;
    platform::LogFont record_;
    std::vector<std::string> texts_;
    QSize room_;
    std::unique_ptr<platform::Font> fitted_; // none while the font asked for fits
    QRect ink_;
};
