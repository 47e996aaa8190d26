#pragma once

// InfoLabel: a small child window that shows two short texts in two sunken boxes, side by side
// (mode 0, the pane's information bar with the drive usage and the folder) or stacked (mode 1,
// the caption of the program-group window). A third text is kept but not drawn. In mode 0 files
// dropped on the label go to the drop handler that the file operations install; in mode 1, or
// without a handler, a drop is released unread and the drag-source kind reset.

#include "images/FittedFont.h"
#include "model/KorvaEnvironment.h"
#include "platform/Window.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

class InfoLabel : public platform::Window {
    Q_OBJECT
public:
    enum Mode : std::int16_t {
        kSideBySide = 0, // accepts files dropped from a pane's file list
        kStacked = 1, // ignores drops
    };

    // A label with three empty texts that paints with the colours and the large menu font of
    // `environment` (not owned); the owner then makes its window with Create.
    InfoLabel(KorvaEnvironment& environment, std::int16_t mode);
    ~InfoLabel() override;

    // Makes the label a hidden child of `parent` with control id `id`.
    void Create(QWidget* parent, int id);

    int Id() const { return id_; }
    std::int16_t Mode() const { return mode_; }

    // Stores the three texts (cp932) and draws the label at once.
    void ShowTexts(std::string_view text1, std::string_view text2, std::string_view text3 = {});
    const std::string& Text(int n) const; // n = 1, 2 or 3; an empty text for another n

    // The two boxes of the client area for the mode: mode 0 (L, T)-(L + 50, B) and
    // (L + 55, T)-(R, B); mode 1 (L, T)-(R, T + 20) and (L, T + 22)-(R, B).
    platform::Rect Box(int n) const;

    // Draws the label: each box filled with the background colour, its text at (left + 3,
    // top + 3) in the large menu font and the text colour on the background colour, clipped to
    // the box, then a sunken two-pixel bevel around it. A font whose line is taller than the
    // inside of the bevel (the 20 pixels of box 1 in mode 1) writes the text at the largest size
    // of its face that fits, in the middle of the box.
    void Draw(platform::Dc& dc) const;

    // Receives the drop block of files dropped on a mode-0 label and owns it from then on.
    using DropHandler = std::function<void(InfoLabel& label, platform::MemoryHandle drop)>;
    void SetDropHandler(DropHandler handler) { dropHandler_ = std::move(handler); }

protected:
    void OnPaint(platform::Dc& dc, const platform::Rect& dirty) override;
    void OnDropFiles(platform::MemoryHandle drop) override;

private:
    KorvaEnvironment& environment_;
    std::int16_t mode_;
    int id_ = 0;
    std::string texts_[3];
    mutable FittedFont boxFonts_[2]; // the font of each box's line, where the box is too low
    DropHandler dropHandler_;
};
