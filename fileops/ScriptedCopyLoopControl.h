#pragma once

// ScriptedCopyLoopControl: a CopyLoopControl that answers from a script and keeps everything it
// was asked and told, in order, for tests and for the command-line tool, which ask nobody.

#include "fileops/CopyLoopControl.h"

#include <cstddef>
#include <string>
#include <vector>

class ScriptedCopyLoopControl : public CopyLoopControl {
public:
    // Conflicts are answered from `conflicts` in order, and with Skip once the script is used up,
    // so that nothing is overwritten without an answer.
    explicit ScriptedCopyLoopControl(std::vector<ConflictAnswer> conflicts = {});

    // UserCancelled answers true from its `check`th call on (counted from 1); 0 never.
    void CancelAtCheck(int check) { cancelAt_ = check; }

    struct Error {
        CopyError error = CopyError::ReadError;
        std::string first;
        std::string second;
        bool operator==(const Error&) const = default;
    };
    struct StatusLine {
        int line = 0;
        std::string text;
        bool operator==(const StatusLine&) const = default;
    };

    // The destinations asked about, the errors shown, the percentages and lines drawn, and how
    // often the engine asked whether to stop.
    const std::vector<std::string>& Conflicts() const { return conflicts_; }
    const std::vector<Error>& Errors() const { return errors_; }
    const std::vector<int>& Progress() const { return progress_; }
    const std::vector<StatusLine>& StatusLines() const { return statusLines_; }
    int CancelChecks() const { return cancelChecks_; }
    // The show (true) and hide (false) requests of the progress display, in order.
    const std::vector<bool>& ProgressWindow() const { return progressWindow_; }

    ConflictAnswer OverwriteOnConflict(std::string_view destination) override;
    void FileError(CopyError error, std::string_view first, std::string_view second) override;
    void UpdateProgress(int percent) override;
    void UpdateStatusLine(int line, std::string_view text) override;
    bool UserCancelled() override;
    void ShowProgressWindow(bool shown) override;

private:
    std::vector<ConflictAnswer> script_;
    std::size_t nextAnswer_ = 0;
    int cancelAt_ = 0;
    int cancelChecks_ = 0;
    std::vector<std::string> conflicts_;
    std::vector<Error> errors_;
    std::vector<int> progress_;
    std::vector<StatusLine> statusLines_;
    std::vector<bool> progressWindow_;
};
