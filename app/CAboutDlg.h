#pragma once

// CAboutDlg: the about box of the help menu ("バージョン情報..."): the program's picture, its
// title and an OK button. It is modal and ends with OK or with Escape.

#include "platform/Dialog.h"

class CAboutDlg : public platform::Dialog {
    Q_OBJECT
public:
    explicit CAboutDlg(QWidget* owner);

    // The control id of the title text.
    static constexpr int kTitleId = 1000;

protected:
    void OnInitDialog() override;
    void OnPaint(platform::Dc& dc, const platform::Rect& dirty) override;
};
