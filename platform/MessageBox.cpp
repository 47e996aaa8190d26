#include "platform/MessageBox.h"

#include "platform/Text.h"

#include <QApplication>
#include <QMessageBox>
#include <utility>

namespace platform {
namespace {

MessageBoxAnswerer& Answerer()
{
    static MessageBoxAnswerer answerer;
    return answerer;
}

int ShowQtBox(const MessageBoxRequest& request)
{
    // Without a widget application (a tool, or no application at all) there is nobody to ask:
    // the box counts as closed with its first button.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return (request.style & 0x0F) == MB_YESNO || (request.style & 0x0F) == MB_YESNOCANCEL
            ? IDYES
            : IDOK;

    QMessageBox::Icon icon = QMessageBox::NoIcon;
    switch (request.style & 0xF0) {
    case MB_ICONHAND:
        icon = QMessageBox::Critical;
        break;
    case MB_ICONQUESTION:
        icon = QMessageBox::Question;
        break;
    case MB_ICONEXCLAMATION:
        icon = QMessageBox::Warning;
        break;
    case MB_ICONASTERISK:
        icon = QMessageBox::Information;
        break;
    default:
        break;
    }
    QMessageBox::StandardButtons buttons = QMessageBox::Ok;
    switch (request.style & 0x0F) {
    case MB_OKCANCEL:
        buttons = QMessageBox::Ok | QMessageBox::Cancel;
        break;
    case MB_YESNOCANCEL:
        buttons = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
        break;
    case MB_YESNO:
        buttons = QMessageBox::Yes | QMessageBox::No;
        break;
    default:
        break;
    }
    QString caption = request.caption.empty() ? QCoreApplication::applicationName()
                                              : FromCp932(request.caption);
    QMessageBox box(icon, caption, FromCp932(request.text), buttons);
    box.setWindowFlag(Qt::WindowStaysOnTopHint);
    switch (box.exec()) {
    case QMessageBox::Cancel:
        return IDCANCEL;
    case QMessageBox::Yes:
        return IDYES;
    case QMessageBox::No:
        return IDNO;
    default:
        return IDOK;
    }
}

} // namespace

int MessageBox(std::string_view text, std::string_view caption, std::uint32_t style)
{
    MessageBoxRequest request { std::string(text), std::string(caption), style };
    if (Answerer())
        return Answerer()(request);
    return ShowQtBox(request);
}

MessageBoxAnswerer SetMessageBoxAnswerer(MessageBoxAnswerer answerer)
{
    return std::exchange(Answerer(), std::move(answerer));
}

ScopedMessageBoxAnswerer::ScopedMessageBoxAnswerer(int answer)
    : ScopedMessageBoxAnswerer(
        MessageBoxAnswerer([answer](const MessageBoxRequest&) { return answer; }))
{
}

ScopedMessageBoxAnswerer::ScopedMessageBoxAnswerer(MessageBoxAnswerer answerer)
{
    previous_ = SetMessageBoxAnswerer(
        [this, answerer = std::move(answerer)](const MessageBoxRequest& request) {
            requests_.push_back(request);
            return answerer(request);
        });
}

ScopedMessageBoxAnswerer::~ScopedMessageBoxAnswerer()
{
    SetMessageBoxAnswerer(std::move(previous_));
}

std::vector<std::string> ScopedMessageBoxAnswerer::Texts() const
{
    std::vector<std::string> texts;
    for (const MessageBoxRequest& request : requests_)
        texts.push_back(request.text);
    return texts;
}

} // namespace platform
