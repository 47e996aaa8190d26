#include "fileops/SetAttributes.h"

#include "fileops/AttributeDialog.h"
#include "fileops/DateText.h"
#include "platform/DosFs.h"
#include "platform/MessageBox.h"
#include "platform/Text.h"

#include <string>

namespace {

// The attribute bits the dialog's boxes set.
constexpr unsigned kBoxBits = platform::kDosReadOnly | platform::kDosHidden | platform::kDosSystem;

void ReportFailure(std::string_view what, std::string_view path)
{
    platform::MessageBox(platform::Cp932FromUtf8(what) + "\n" + platform::LongDosPath(path), {},
        platform::MB_OK | platform::MB_ICONEXCLAMATION);
}

} // namespace

void SetAttributes(KorvaEnvironment& environment, QWidget* owner, std::string_view path)
{
    platform::DosFileStatus status;
    if (platform::GetFileStatus(path, status) != 0)
        return;
    AttributeDialog dialog(owner);
    dialog.readOnly = (status.attributes & platform::kDosReadOnly) ? 1 : 0;
    dialog.hidden = (status.attributes & platform::kDosHidden) ? 1 : 0;
    dialog.system = (status.attributes & platform::kDosSystem) ? 1 : 0;
    dialog.archive = (status.attributes & platform::kDosArchive) ? 1 : 0;
    const std::string shownDate = DateText(status.modified);
    dialog.dateText = shownDate;

    const ScopedDialogOpen open(environment);
    const int answer = dialog.DoModal();
    if (answer != platform::IDOK)
        return;

    const unsigned attributes = (status.attributes & ~kBoxBits & 0xF0)
        | (dialog.readOnly ? platform::kDosReadOnly : 0u)
        | (dialog.hidden ? platform::kDosHidden : 0u) | (dialog.system ? platform::kDosSystem : 0u);
    const std::optional<platform::DosDateTime> modified = ReadDateText(dialog.dateText);
    const bool timeEdited = dialog.dateText != shownDate && modified;

    // Each change is tried on its own, so a time that cannot be set leaves the attributes to be
    // set, and each failure is told.
    if (timeEdited && platform::SetFileModified(path, *modified) != 0)
        ReportFailure("日付を変更できませんでした。", path);
    if (attributes != status.attributes && platform::SetFileAttributes(path, attributes) != 0)
        ReportFailure("属性を変更できませんでした。", path);
}
