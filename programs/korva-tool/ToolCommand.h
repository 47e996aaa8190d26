#pragma once

namespace platform {
struct ModalQuestion;
}

#include <string>
#include <vector>

// A command of korva-tool. Each command lives in a file of its own and registers itself with a
// static ToolCommand object; main() dispatches on the first argument.
//
// Exit status convention: 0 on success, 1 when the operation itself refuses (with the message it
// would show), 2 with a one-line message on bad arguments or a path that cannot be resolved.
struct ToolCommand {
    using Run = int (*)(const std::vector<std::string>& args);
    // What a command runs in: a widget application (without a screen), or nothing at all, for a
    // command that only hands its work to another program.
    enum class Setting { Application, Bare };

    ToolCommand(
        const char* name, const char* usage, Run run, Setting setting = Setting::Application);

    const char* name;
    const char* usage;
    Run run;
    Setting setting;
};

const std::vector<const ToolCommand*>& ToolCommands();

// The answerer of a command's message boxes: the text goes to stderr as UTF-8 and the answer is
// OK, for the tool never opens a window.
int PrintQuestionToStderr(const platform::ModalQuestion& question);
