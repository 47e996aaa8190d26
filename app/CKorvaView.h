#pragma once

// CKorvaView: the file-pane view of one screen row, the right column of the main frame's
// splitter. It draws nothing itself; its FilePane fills it. The pane follows the view's size only
// once the main frame has begun its first sizing (the resize state past BeforeFirstSizing): that
// first sizing is when pane 1 opens its starting folder.

#include "panes/FilePane.h"
#include "platform/Window.h"

class CKorvaView : public platform::Window {
    Q_OBJECT
public:
    // Creates the FilePane, with `environment` and `host`, as a visible child with an empty
    // rectangle.
    CKorvaView(KorvaEnvironment& environment, PaneHost& host, QWidget* parent = nullptr);
    ~CKorvaView() override;

    FilePane& Pane() { return *pane_; }

    // Gives the pane the whole client area and lays it out, once the frame has begun its first
    // sizing.
    void LayoutChild();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;

private:
    FilePane* pane_ = nullptr; // child window, deleted with the view
};
