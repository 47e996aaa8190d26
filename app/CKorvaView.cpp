#include "app/CKorvaView.h"

CKorvaView::CKorvaView(KorvaEnvironment& environment, PaneHost& host, QWidget* parent)
    : platform::Window(parent)
    , pane_(new FilePane(environment, host, this))
{
    setFocusPolicy(Qt::StrongFocus);
    pane_->setGeometry(0, 0, 0, 0);
    pane_->show();
}

CKorvaView::~CKorvaView() = default;

// The geometry is set and the pane laid out here, directly, rather than through the pane's own
// size event: a window that is not shown yet gets its size event only when it is shown, and the
// first sizing of the frame must reach pane 1 while it lasts.
void CKorvaView::LayoutChild()
{
    if (pane_->Environment().GetResizeState() == ResizeState::BeforeFirstSizing)
        return;
    // A shown pane lays itself out when its size changes; otherwise it is laid out here.
    const bool told = pane_->isVisible() && pane_->size() != size();
    pane_->setGeometry(0, 0, width(), height());
    if (!told)
        pane_->LayoutPane(PaneLayout::Full);
}

void CKorvaView::resizeEvent(QResizeEvent* event)
{
    platform::Window::resizeEvent(event);
    LayoutChild();
}

// Activating the view (F6, a click) gives the keyboard to the pane's file list.
void CKorvaView::focusInEvent(QFocusEvent*)
{
    if (pane_->FileList().isVisible())
        pane_->FileList().TakeFocus();
    else
        pane_->TakeFocus();
}
