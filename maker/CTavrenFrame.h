#pragma once

// CTavrenFrame: the sample maker's main window. It stays above every window that is not
// top-most, sits at (0, 0) with a client area of 240 x 240, accepts dropped files (through its
// view), and carries the menu "ﾌｧｲﾙ" and the view; no tool bar, no status bar. Its caption
// says "MAKE END" when the work list is done.

#include "platform/Window.h"

#include <string>
#include <string_view>

class CTavrenView;
class QMenuBar;

class CTavrenFrame : public platform::Window {
    Q_OBJECT
public:
    static constexpr int kWidth = 240;
    static constexpr int kHeight = 240;

    CTavrenFrame();

    // The view fills the client area below the menu bar (the frame owns it).
    void SetView(CTavrenView* view);
    CTavrenView* View() const { return view_; }

    // The caption as cp932 text.
    void SetCaption(std::string_view cp932);
    std::string Caption() const;

    QMenuBar* MenuBar() const { return menuBar_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void CreateMenu();
    void LayoutView();

    QMenuBar* menuBar_ = nullptr;
    CTavrenView* view_ = nullptr;
};
