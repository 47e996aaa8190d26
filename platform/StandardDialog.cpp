#include "platform/StandardDialog.h"

#include "platform/ModalAnswerer.h"
#include "platform/Text.h"
#include "platform/Window.h"

namespace platform {

int RunStandardDialog(QDialog& dialog, std::string_view caption)
{
    dialog.setWindowTitle(FromCp932(caption));
    dialog.setModal(true);
    if (ModalQuestionsAnswered()) {
        ModalQuestion question;
        question.caption = std::string(caption);
        question.standard = &dialog;
        return AskModalAnswerer(question) == IDOK ? IDOK : IDCANCEL;
    }
    const int answer = dialog.exec();
    PaintShownWindows();
    return answer == QDialog::Accepted ? IDOK : IDCANCEL;
}

} // namespace platform
