#include "platform/MessageBox.h"

#include "platform/Text.h"
#include "platform/Window.h"

#include <QApplication>
#include <QMessageBox>
#include <string>

namespace platform {
namespace {

constexpr std::uint32_t kButtonsMask = 0x0F;
constexpr std::uint32_t kIconMask = 0xF0;

// The box's own button that `answer` stands for.
int ButtonOfBox(std::uint32_t style, int answer)
{
    switch (style & kButtonsMask) {
    case MB_OKCANCEL:
        return answer == IDOK ? IDOK : IDCANCEL;
    case MB_YESNOCANCEL:
        return answer == IDYES || answer == IDNO ? answer : IDCANCEL;
    case MB_YESNO:
        return answer == IDYES ? IDYES : IDNO;
    default:
        return IDOK;
    }
}

int ShowQtBox(const ModalQuestion& question)
{
    // Without a widget application (a tool, or no application at all) there is nobody to ask:
    // the box counts as closed with its first button.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return (question.style & kButtonsMask) == MB_YESNO
                || (question.style & kButtonsMask) == MB_YESNOCANCEL
            ? IDYES
            : IDOK;

    QMessageBox::Icon icon = QMessageBox::NoIcon;
    switch (question.style & kIconMask) {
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
    switch (question.style & kButtonsMask) {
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
    QMessageBox box(icon, FromCp932(question.caption), FromCp932(question.text), buttons);
    box.setWindowFlag(Qt::WindowStaysOnTopHint);
    const int answer = box.exec();
    PaintShownWindows();
    switch (answer) {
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
    ModalQuestion question;
    // The program's name stands for an empty caption, for the answerer as on the screen.
    question.caption = caption.empty()
        ? Cp932FromUtf8(QCoreApplication::applicationName().toStdString())
        : std::string(caption);
    question.text = std::string(text);
    question.style = style;
    const int answer = ModalQuestionsAnswered() ? AskModalAnswerer(question) : ShowQtBox(question);
    return ButtonOfBox(style, answer);
}

} // namespace platform
