#include "ToolFileOps.h"

#include "dialogs/ConfirmDialog.h"
#include "fileops/ConfirmCopyLoopControl.h"
#include "platform/DosFs.h"
#include "platform/ModalAnswerer.h"
#include "platform/ModuleFolders.h"
#include "platform/Text.h"

#include <cstdio>

std::optional<BatchArguments> ParseBatchArguments(
    const char* command, const std::vector<std::string>& args)
{
    BatchArguments parsed;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] != "--answer") {
            const std::string dos = platform::FullDosPath(platform::Cp932FromUtf8(args[i]));
            if (dos.empty() || !platform::NativeFromDos(dos)) {
                std::fprintf(
                    stderr, "korva-tool %s: no such drive: %s\n", command, args[i].c_str());
                return std::nullopt;
            }
            parsed.paths.push_back(dos);
            continue;
        }
        if (++i == args.size()) {
            std::fprintf(stderr, "korva-tool %s: --answer needs ok,cancel,...\n", command);
            return std::nullopt;
        }
        std::size_t start = 0;
        const std::string& list = args[i];
        while (start <= list.size()) {
            std::size_t comma = list.find(',', start);
            const std::string word = list.substr(
                start, comma == std::string::npos ? std::string::npos : comma - start);
            if (word == "ok") {
                parsed.answers.push_back(platform::IDOK);
            } else if (word == "cancel") {
                parsed.answers.push_back(platform::IDCANCEL);
            } else {
                std::fprintf(stderr, "korva-tool %s: an answer is ok or cancel, not \"%s\"\n",
                    command, word.c_str());
                return std::nullopt;
            }
            if (comma == std::string::npos)
                break;
            start = comma + 1;
        }
    }
    return parsed;
}

namespace {

void PrintMessage(const platform::ModalQuestion& question)
{
    const auto* dialog = dynamic_cast<const ConfirmDialog*>(question.dialog);
    std::string line = std::to_string(dialog ? static_cast<int>(dialog->Kind()) : 0);
    std::size_t start = 0;
    const std::string& text = question.text;
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        line += '\t';
        line += platform::Utf8FromCp932(
            text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    std::fprintf(stderr, "%s\n", line.c_str());
}

} // namespace

ScriptedToolAnswers::ScriptedToolAnswers(std::vector<int> answers)
    : answers_(std::move(answers))
{
    platform::SetModalAnswerer([this](const platform::ModalQuestion& question) {
        PrintMessage(question);
        return next_ < answers_.size() ? answers_[next_++] : platform::IDOK;
    });
}

ScriptedToolAnswers::~ScriptedToolAnswers()
{
    platform::SetModalAnswerer({});
}

int RunCopyBatch(const char* command, const BatchArguments& arguments, SourcesAfterCopy afterCopy)
{
    if (arguments.paths.size() < 2) {
        std::fprintf(stderr, "korva-tool %s: expected SRC... DESTFOLDER\n", command);
        return 2;
    }
    CopyBatch batch;
    batch.sources.assign(arguments.paths.begin(), arguments.paths.end() - 1);
    batch.destination = arguments.paths.back();
    batch.afterCopy = afterCopy;
    batch.progress = ProgressDisplay::Hidden;
    platform::DosFileStatus status;
    if (platform::GetFileStatus(batch.destination, status) != 0
        || (status.attributes & platform::kDosDirectory) == 0) {
        std::fprintf(stderr, "korva-tool %s: not a folder: %s\n", command,
            platform::Utf8FromCp932(batch.destination).c_str());
        return 2;
    }
    ToolEnvironment environment;
    ScriptedToolAnswers answers(arguments.answers);
    ConfirmCopyLoopControl control(environment, nullptr, nullptr);
    return CopyDroppedEntries(environment, nullptr, control, batch) == BatchResult::Done ? 0 : 1;
}

int RunDeleteBatch(const BatchArguments& arguments)
{
    if (arguments.paths.empty()) {
        std::fprintf(stderr, "korva-tool delete: expected PATH...\n");
        return 2;
    }
    ToolEnvironment environment;
    ScriptedToolAnswers answers(arguments.answers);
    return DeleteDroppedEntries(environment, nullptr, arguments.paths) == BatchResult::Done ? 0 : 1;
}
