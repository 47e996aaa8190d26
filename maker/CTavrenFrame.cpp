#include "maker/CTavrenFrame.h"

#include "maker/CTavrenView.h"
#include "platform/Text.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

namespace {

QString Text(std::string_view utf8)
{
    return platform::FromCp932(platform::Cp932FromUtf8(utf8));
}

} // namespace

CTavrenFrame::CTavrenFrame()
    : Window(nullptr, Qt::Window | Qt::WindowStaysOnTopHint)
{
    CreateMenu();
    move(0, 0);
    resize(kWidth, kHeight);
}

void CTavrenFrame::CreateMenu()
{
    menuBar_ = new QMenuBar(this);
    // The document template's menu. The document holds nothing, so only 終了 does anything.
    QMenu* file = menuBar_->addMenu(Text("ﾌｧｲﾙ(&F)"));
    file->addAction(Text("新規作成(&N)\tCtrl+N"));
    file->addAction(Text("開く(&O)...\tCtrl+O"));
    file->addAction(Text("上書き保存(&S)\tCtrl+S"));
    file->addAction(Text("名前を付けて保存(&A)..."));
    file->addSeparator();
    file->addAction(Text("最近使ったﾌｧｲﾙ"))->setEnabled(false);
    file->addSeparator();
    QAction* exit = file->addAction(Text("終了(&X)"));
    connect(exit, &QAction::triggered, this, &QWidget::close);
}

void CTavrenFrame::SetView(CTavrenView* view)
{
    view_ = view;
    view_->setParent(this);
    LayoutView();
    view_->show();
}

void CTavrenFrame::SetCaption(std::string_view cp932)
{
    setWindowTitle(platform::FromCp932(cp932));
}

std::string CTavrenFrame::Caption() const
{
    return platform::ToCp932(windowTitle());
}

void CTavrenFrame::resizeEvent(QResizeEvent* event)
{
    Window::resizeEvent(event);
    LayoutView();
}

void CTavrenFrame::LayoutView()
{
    const int menuHeight = menuBar_->sizeHint().height();
    menuBar_->setGeometry(0, 0, width(), menuHeight);
    if (view_)
        view_->setGeometry(0, menuHeight, width(), height() - menuHeight);
}
