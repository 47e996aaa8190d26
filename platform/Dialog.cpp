#include "platform/Dialog.h"

#include "platform/Text.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

namespace platform {

void LetMessagesThrough()
{
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

Dialog::Dialog(QWidget* owner, std::string_view caption, int widthUnits, int heightUnits)
    : Window(owner, Qt::Dialog)
{
    setWindowTitle(FromCp932(caption));
    // The template gives the client area; the frame and caption come on top of it.
    setFixedSize(DialogUnitsToPixelsX(widthUnits), DialogUnitsToPixelsY(heightUnits));
}

Dialog::~Dialog()
{
    // Destroyed while its loop runs (its owner went): the loop must not go on for nothing.
    if (loop_)
        loop_->exit(IDCANCEL);
}

void Dialog::SetTopmost(bool topmost)
{
    // Changing a window's flags hides it; a shown dialog comes back at once.
    const bool shown = isVisible();
    setWindowFlag(Qt::WindowStaysOnTopHint, topmost);
    if (shown)
        show();
}

int Dialog::DoModal()
{
    if (running_)
        return kDialogNotEnded;
    running_ = true;
    ended_ = false;
    result_ = kDialogNotEnded;
    OnInitDialog();

    if (ModalQuestionsAnswered()) {
        if (!ended_) {
            const int id = AskModalAnswerer(Question());
            if (!ended_)
                Click(id);
        }
        running_ = false;
        return ended_ ? result_ : kDialogNotEnded;
    }

    if (!ended_) {
        setWindowModality(Qt::ApplicationModal);
        show();
        raise();
        activateWindow();
        if (defaultButton_ != 0 && !focusWidget())
            FocusItem(defaultButton_);
        QPointer<Dialog> self(this);
        QEventLoop loop;
        loop_ = &loop;
        int result = loop.exec(QEventLoop::DialogExec);
        if (!self)
            return result; // destroyed while it ran (its owner went first)
        loop_ = nullptr;
        hide();
        PaintShownWindows();
    }
    running_ = false;
    return result_;
}

ModalQuestion Dialog::Question()
{
    ModalQuestion question;
    question.caption = ToCp932(windowTitle());
    question.text = QuestionText();
    for (const auto& [id, item] : items_) {
        if (qobject_cast<QLineEdit*>(item))
            question.edits.emplace(id, ItemText(id));
    }
    question.dialog = this;
    return question;
}

std::string Dialog::QuestionText() const
{
    std::string text;
    for (const auto& [id, item] : items_) {
        if (auto* label = qobject_cast<QLabel*>(item))
            text += (text.empty() ? "" : "\n") + ToCp932(label->text());
    }
    return text;
}

void Dialog::EndDialog(int result)
{
    result_ = result;
    ended_ = true;
    if (loop_)
        loop_->exit(result);
    else if (!running_)
        hide(); // a modeless dialog ends by hiding
}

void Dialog::Place(QWidget* control, int id, DialogRect units)
{
    DialogRect pixels = MapDialogRect(units);
    control->setGeometry(pixels.x, pixels.y, pixels.width, pixels.height);
    items_.emplace(id, control);
}

void Dialog::AddButton(int id, std::string_view text, DialogRect units, ButtonRole role)
{
    auto* button = new QPushButton(FromCp932(text), this);
    button->setAutoDefault(false);
    if (role == ButtonRole::Default) {
        button->setDefault(true);
        defaultButton_ = id;
    }
    connect(button, &QPushButton::clicked, this, [this, id] { Click(id); });
    Place(button, id, units);
}

void Dialog::AddEdit(int id, DialogRect units)
{
    Place(new QLineEdit(this), id, units);
}

void Dialog::AddCheckBox(int id, std::string_view text, DialogRect units)
{
    Place(new QCheckBox(FromCp932(text), this), id, units);
}

void Dialog::AddStatic(int id, std::string_view text, DialogRect units)
{
    Place(new QLabel(FromCp932(text), this), id, units);
}

QWidget* Dialog::Item(int id) const
{
    auto it = items_.find(id);
    return it == items_.end() ? nullptr : it->second;
}

std::string Dialog::ItemText(int id) const
{
    QWidget* item = Item(id);
    if (auto* edit = qobject_cast<QLineEdit*>(item))
        return ToCp932(edit->text());
    if (auto* button = qobject_cast<QAbstractButton*>(item))
        return ToCp932(button->text());
    if (auto* label = qobject_cast<QLabel*>(item))
        return ToCp932(label->text());
    return {};
}

void Dialog::SetItemText(int id, std::string_view text)
{
    QWidget* item = Item(id);
    QString unicode = FromCp932(text);
    if (auto* edit = qobject_cast<QLineEdit*>(item))
        edit->setText(unicode);
    else if (auto* button = qobject_cast<QAbstractButton*>(item))
        button->setText(unicode);
    else if (auto* label = qobject_cast<QLabel*>(item))
        label->setText(unicode);
}

bool Dialog::IsChecked(int id) const
{
    auto* box = qobject_cast<QCheckBox*>(Item(id));
    return box && box->isChecked();
}

void Dialog::SetChecked(int id, bool checked)
{
    if (auto* box = qobject_cast<QCheckBox*>(Item(id)))
        box->setChecked(checked);
}

void Dialog::FocusItem(int id)
{
    if (QWidget* item = Item(id))
        item->setFocus(Qt::OtherFocusReason);
}

void Dialog::Click(int id)
{
    OnCommand(id);
}

void Dialog::OnInitDialog() { }

void Dialog::OnCommand(int id)
{
    if (id == IDOK)
        OnOk();
    else if (id == IDCANCEL)
        OnCancel();
}

void Dialog::OnOk()
{
    EndDialog(IDOK);
}

void Dialog::OnCancel()
{
    EndDialog(IDCANCEL);
}

void Dialog::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Escape:
        Click(IDCANCEL);
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Enter presses the button that has the focus, else the default button.
        for (const auto& [id, item] : items_) {
            if (item == focusWidget() && qobject_cast<QPushButton*>(item)) {
                Click(id);
                return;
            }
        }
        Click(defaultButton_ != 0 ? defaultButton_ : IDOK);
        return;
    default:
        Window::keyPressEvent(event);
    }
}

void Dialog::closeEvent(QCloseEvent* event)
{
    // The close box is Cancel; the dialog itself decides when it ends.
    event->ignore();
    Click(IDCANCEL);
}

} // namespace platform
