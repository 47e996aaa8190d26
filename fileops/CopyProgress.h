#pragma once

// CopyProgress: the modeless copy window (template 103 "コピーダイアログ", 253 x 76 dialog units)
// that shows the file being copied on three text lines (source, arrow, destination) and a bar of
// the percent copied. The main frame makes it hidden at start-up and keeps it for the program's
// life; a batch shows it before it copies and hides it afterwards. Its "ｷｬﾝｾﾙ" button hides it
// and stops the batch: the engine, asking between chunks, abandons the file it is copying.
//
// ShowProgress and ShowProgressLine only remember what to draw and mark the window for painting;
// the window paints when the batch lets the pending messages through, so a fast copy is not held
// up by a repaint per chunk.

#include "images/FittedFont.h"
#include "model/KorvaEnvironment.h"
#include "platform/Dialog.h"

#include <array>
#include <string>
#include <string_view>

class CopyProgress : public platform::Dialog {
    Q_OBJECT
public:
    static constexpr int kWidthUnits = 253;
    static constexpr int kHeightUnits = 76;

    // Hidden until a batch shows it; paints with the colours and large menu font of
    // `environment` (not owned).
    CopyProgress(const KorvaEnvironment& environment, QWidget* owner);
    ~CopyProgress() override;

    // Shows the window for a batch, with the bar at 0, the lines empty and Cancel not pressed,
    // or hides it after one.
    void ShowForBatch();
    void HideAfterBatch();

    // Whether Cancel was pressed since the window was shown for the batch.
    bool Cancelled() const { return cancelled_; }

    // The bar at `percent` (0 to 100) and text line `line` (1 to 3; the empty text clears it).
    void ShowProgress(int percent);
    void ShowProgressLine(int line, std::string_view cp932);
    int Percent() const { return percent_; }
    const std::string& Line(int line) const;

    // Paints the whole window: the background with its three-pixel border, the lines at
    // (10, 20 x line) clipped to (10, 20 x line)-(350, 20 x line + 20), the sunken frame
    // (15,80)-(430,95) and the bar, blue from x = 20 to 20 + 4 x percent, light grey to 420.
    void Draw(platform::Dc& dc) const;

protected:
    void OnPaint(platform::Dc& dc, const platform::Rect& dirty) override;
    void OnCommand(int id) override;
    void OnCancel() override;

private:
    void MarkChanged();

    const KorvaEnvironment& environment_;
    int percent_ = 0;
    std::array<std::string, 3> lines_;
    mutable FittedFont lineFont_; // the lines' font where the menu font's line is too tall
    bool cancelled_ = false;
    bool paintPending_ = false;
};
