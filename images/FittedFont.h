#pragma once

// A font for texts that must show whole in a room smaller than a large font needs (the drive
// letters of the drive buttons, the one line of text of a cell whose height the font does not
// set): the font itself where the ink of every text fits the room, else the same face at the
// largest size at which it does. The answer for the last font, texts and room is kept, since a
// list asks again for every item it paints.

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
    // For a line of any text (a caption, a title, a name) in a room `height` pixels tall: the
    // font For gives for LineProbe in a room of that height and of any width.
    const platform::Font& ForLine(const platform::Font& font, int height);
    // The top of the text cell of a line in the font ForLine gave last whose ink is to lie from
    // `top` to `top + height`: `wanted` (at or below `top`) where the font was not changed and
    // LineProbe's ink ends above `top + height` there, else with its ink in the middle of them.
    int LineTop(int wanted, int top, int height) const;
    // The texts whose ink stands for the height of a line of any text: the tallest capitals and
    // full-width characters, the descenders and the underscore below them.
    static const std::vector<std::string>& LineProbe();

    // Where to write a text cell in the font For gave last so that the ink of its texts lies in
    // `room`: at `wanted` where the font was not changed and the ink lies in the room there,
    // else with the ink in the middle of the room's height and moved as little as it takes
    // from `wanted` to lie within the room's width.
    QPoint Origin(QPoint wanted, const QRect& room) const;

private:
    const platform::Font* asked_ = nullptr;
    platform::LogFont record_;
    std::vector<std::string> texts_;
    QSize room_;
    std::unique_ptr<platform::Font> fitted_; // none while the font asked for fits
    QRect ink_;
};
