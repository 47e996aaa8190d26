#include "platform/ColourDialog.h"

#include "platform/StandardDialog.h"
#include "platform/Text.h"

#include <QColorDialog>

namespace platform {
namespace {

QColor ToQColor(ColorRef colour)
{
    return QColor(RedValue(colour), GreenValue(colour), BlueValue(colour));
}

} // namespace

std::optional<ColorRef> ChooseColourDialog(QWidget* owner, ColorRef initial)
{
    QColorDialog dialog(ToQColor(initial), owner);
    // Qt's own dialog on every desktop, so that it looks the same everywhere and an answerer can
    // reach it.
    dialog.setOption(QColorDialog::DontUseNativeDialog);
    if (RunStandardDialog(dialog, Cp932FromUtf8("色の設定")) != IDOK)
        return std::nullopt;
    const QColor chosen = dialog.currentColor();
    return Rgb(chosen.red(), chosen.green(), chosen.blue());
}

bool SetDialogColour(const ModalQuestion& question, ColorRef colour)
{
    auto* dialog = qobject_cast<QColorDialog*>(question.standard);
    if (!dialog)
        return false;
    dialog->setCurrentColor(ToQColor(colour));
    return true;
}

} // namespace platform
