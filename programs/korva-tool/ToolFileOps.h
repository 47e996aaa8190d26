#pragma once

// What korva-tool copy, move and delete share: the scripted answers of their questions and the
// batch runs, in the tool's environment (ToolEnvironment.h).

#include "ToolEnvironment.h"

#include "fileops/DropBatch.h"

#include <optional>
#include <string>
#include <vector>

// The arguments of a batch command: "--answer ok,cancel,..." (anywhere) and the DOS paths,
// converted to cp932.
struct BatchArguments {
    std::vector<int> answers; // platform::IDOK or platform::IDCANCEL, in the order of questions
    std::vector<std::string> paths;
};

// Nothing, with a message on stderr, when an answer is neither "ok" nor "cancel" or a path names
// no mapped drive.
std::optional<BatchArguments> ParseBatchArguments(
    const char* command, const std::vector<std::string>& args);

// While it lives, questions are answered from `answers` in order, and OK once they are used up;
// every message goes to stderr as its kind number and its lines, separated by tabs (a message
// box, which has no kind, as 0).
class ScriptedToolAnswers {
public:
    explicit ScriptedToolAnswers(std::vector<int> answers);
    ~ScriptedToolAnswers();
    ScriptedToolAnswers(const ScriptedToolAnswers&) = delete;
    ScriptedToolAnswers& operator=(const ScriptedToolAnswers&) = delete;

private:
    std::vector<int> answers_;
    std::size_t next_ = 0;
};

// Runs the copy batch of a drop on a file list (the question first) with the last path as the
// destination folder, or the delete batch of "Del". The exit status: 0 when everything asked was
// done, 1 otherwise, 2 for bad arguments.
int RunCopyBatch(const char* command, const BatchArguments& arguments, SourcesAfterCopy afterCopy);
int RunDeleteBatch(const BatchArguments& arguments);
