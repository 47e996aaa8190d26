#include "fileops/ScriptedCopyLoopControl.h"

#include <utility>

ScriptedCopyLoopControl::ScriptedCopyLoopControl(std::vector<ConflictAnswer> conflicts)
    : script_(std::move(conflicts))
{
}

ConflictAnswer ScriptedCopyLoopControl::OverwriteOnConflict(std::string_view destination)
{
    conflicts_.emplace_back(destination);
    return nextAnswer_ < script_.size() ? script_[nextAnswer_++] : ConflictAnswer::Skip;
}

void ScriptedCopyLoopControl::FileError(
    CopyError error, std::string_view first, std::string_view second)
{
    errors_.push_back({ error, std::string(first), std::string(second) });
}

void ScriptedCopyLoopControl::UpdateProgress(int percent)
{
    progress_.push_back(percent);
}

void ScriptedCopyLoopControl::UpdateStatusLine(int line, std::string_view text)
{
    statusLines_.push_back({ line, std::string(text) });
}

bool ScriptedCopyLoopControl::UserCancelled()
{
    ++cancelChecks_;
    return cancelAt_ > 0 && cancelChecks_ >= cancelAt_;
}

void ScriptedCopyLoopControl::ShowProgressWindow(bool shown)
{
    progressWindow_.push_back(shown);
}
