#include "app/CDirView.h"

CDirView::CDirView(
    KorvaEnvironment& environment, PaneHost& host, QWidget* parent, SubfolderSource* source)
    : platform::Window(parent)
    , frame_(new TreeFrame(environment, host, this, source))
{
    setFocusPolicy(Qt::StrongFocus);
    frame_->setGeometry(0, 0, 0, 0);
    frame_->show();
}

CDirView::~CDirView() = default;

void CDirView::LayoutChild()
{
    frame_->setGeometry(0, 0, width(), height());
    frame_->PlaceTree();
}

void CDirView::resizeEvent(QResizeEvent* event)
{
    platform::Window::resizeEvent(event);
    LayoutChild();
}

// Activating the view (F6, a click) gives the keyboard to its tree.
void CDirView::focusInEvent(QFocusEvent*)
{
    frame_->Tree().TakeFocus();
}
