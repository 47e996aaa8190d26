#pragma once

// What the colour and font dialogs share: running one of Qt's standard dialogs modally, or, while
// a modal answerer is installed, asking the answerer instead with the dialog set up and not shown.

#include <QDialog>
#include <string_view>

namespace platform {

// Runs `dialog` with the cp932 `caption` as its title: IDOK when it was accepted, IDCANCEL
// otherwise. An answerer's answer other than IDOK counts as Cancel.
int RunStandardDialog(QDialog& dialog, std::string_view caption);

} // namespace platform
