#include "fileops/ConfirmCopyLoopControl.h"

#include "dialogs/ConfirmDialog.h"
#include "fileops/CopyProgress.h"
#include "platform/Dialog.h"

namespace {

// How often the event loop runs while a batch copies: often enough for the window to follow
// and for Cancel to answer at once, seldom enough to cost nothing measurable.
constexpr std::chrono::milliseconds kMessagePassInterval { 30 };

} // namespace

ConfirmCopyLoopControl::ConfirmCopyLoopControl(
    KorvaEnvironment& environment, QWidget* owner, CopyProgress* progress)
    : environment_(environment)
    , owner_(owner)
    , progress_(progress)
{
}

ConflictAnswer ConfirmCopyLoopControl::OverwriteOnConflict(std::string_view destination)
{
    return Confirm(environment_, owner_, ConfirmKind::Overwrite, destination) == platform::IDOK
        ? ConflictAnswer::Replace
        : ConflictAnswer::Skip;
}

// The engine's errors carry the numbers of the dialog's message kinds.
void ConfirmCopyLoopControl::FileError(
    CopyError error, std::string_view first, std::string_view second)
{
    Confirm(environment_, owner_, static_cast<ConfirmKind>(error), first, second);
}

void ConfirmCopyLoopControl::UpdateProgress(int percent)
{
    if (progress_)
        progress_->ShowProgress(percent);
}

void ConfirmCopyLoopControl::UpdateStatusLine(int line, std::string_view text)
{
    if (progress_)
        progress_->ShowProgressLine(line, text);
}

bool ConfirmCopyLoopControl::UserCancelled()
{
    const auto now = std::chrono::steady_clock::now();
    if (now - lastPass_ >= kMessagePassInterval) {
        lastPass_ = now;
        platform::LetMessagesThrough();
    }
    return progress_ && progress_->Cancelled();
}

void ConfirmCopyLoopControl::ShowProgressWindow(bool shown)
{
    if (!progress_)
        return;
    if (shown) {
        progress_->ShowForBatch();
        platform::LetMessagesThrough();
    } else {
        progress_->HideAfterBatch();
    }
}
