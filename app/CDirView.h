#pragma once

// CDirView: the tree view of one screen row, the left column of the main frame's splitter. It
// draws nothing itself; its TreeFrame fills it and is resized with it whenever it changes size.

#include "panes/TreeFrame.h"
#include "platform/Window.h"

class CDirView : public platform::Window {
    Q_OBJECT
public:
    // Creates the TreeFrame as a visible child with an empty rectangle. `environment` and
    // `source` go to the tree (a source of nullptr reads the disk), `host` to the frame.
    CDirView(KorvaEnvironment& environment, PaneHost& host, QWidget* parent = nullptr,
        SubfolderSource* source = nullptr);
    ~CDirView() override;

    TreeFrame& Frame() { return *frame_; }

    // The TreeFrame takes the whole client area.
    void LayoutChild();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;

private:
    TreeFrame* frame_ = nullptr; // child window, deleted with the view
};
