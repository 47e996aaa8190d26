#pragma once

// ConfirmCopyLoopControl: the copy engine's control in the program. It asks the overwrite
// question and shows the errors with ConfirmDialog, draws the progress into the copy window, and
// between files and chunks lets the pending window messages through (at most every few
// milliseconds, so that a fast copy is not slowed by a pass of the event loop per chunk) and
// answers whether the window's Cancel was pressed. Without a copy window (korva-tool) the
// progress goes nowhere and nothing cancels.

#include "fileops/CopyLoopControl.h"
#include "model/KorvaEnvironment.h"

#include <chrono>

class CopyProgress;
class QWidget;

class ConfirmCopyLoopControl : public CopyLoopControl {
public:
    // None of them is owned; `owner` and `progress` may be nullptr.
    ConfirmCopyLoopControl(KorvaEnvironment& environment, QWidget* owner, CopyProgress* progress);

    ConflictAnswer OverwriteOnConflict(std::string_view destination) override;
    void FileError(CopyError error, std::string_view first, std::string_view second) override;
    void UpdateProgress(int percent) override;
    void UpdateStatusLine(int line, std::string_view text) override;
    bool UserCancelled() override;
    void ShowProgressWindow(bool shown) override;

private:
    KorvaEnvironment& environment_;
    QWidget* owner_ = nullptr;
    CopyProgress* progress_ = nullptr;
    std::chrono::steady_clock::time_point lastPass_ {};
};
