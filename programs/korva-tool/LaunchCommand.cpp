// korva-tool launch ENTRY [FILE] [--dry-run]: what Launch starts for a program entry and a file.
// Prints the command line, the native program, each argument and the folder it starts in, one a
// line; without --dry-run it then starts it and prints the instance.
#include "ToolCommand.h"

#include "launcher/ProgramEntry.h"
#include "platform/ProgramStart.h"
#include "platform/Text.h"

#include <cstdio>

namespace {

int Run(const std::vector<std::string>& args)
{
    std::vector<std::string> operands;
    bool dryRun = false;
    for (const std::string& arg : args) {
        if (arg == "--dry-run")
            dryRun = true;
        else
            operands.push_back(arg);
    }
    if (operands.empty() || operands.size() > 2) {
        std::fprintf(stderr, "launch: give ENTRY [FILE] [--dry-run]\n");
        return 2;
    }
    // The entry and the file come from the terminal as UTF-8; the launcher speaks cp932.
    const std::string entry = platform::Cp932FromUtf8(operands[0]);
    const std::string file = operands.size() == 2 ? platform::Cp932FromUtf8(operands[1]) : "";
    const LaunchPlan plan = PlanLaunch(entry, file);
    EnterWorkingFolder(plan.workingFolder);
    std::printf("command %s\n", platform::Utf8FromCp932(plan.commandLine).c_str());
    const std::optional<platform::ProgramCommand> command
        = platform::ResolveCommandLine(plan.commandLine);
    if (!command) {
        std::fprintf(stderr, "launch: no program to start\n");
        return 1;
    }
    std::printf("program %s\n", command->program.c_str());
    for (const std::string& argument : command->arguments)
        std::printf("argument %s\n", argument.c_str());
    std::printf("folder %s\n", command->folder.c_str());
    if (dryRun)
        return 0;
    const unsigned instance = platform::StartProgram(plan.commandLine);
    if (instance < platform::kFirstInstance)
        return 1;
    std::printf("instance %u\n", instance);
    return 0;
}

const ToolCommand kLaunch("launch",
    "ENTRY [FILE] [--dry-run]   what a program entry starts for a file (and start it)", Run);

} // namespace
