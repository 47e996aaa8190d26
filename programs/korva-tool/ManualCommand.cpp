// korva-tool manual N [--dry-run]: opens manual topic N (0..8, in the order of the choice set)
// as KORVA does; with --dry-run prints the command line, the native program and the native file
// instead.
#include "ToolCommand.h"

#include "options/Manuals.h"
#include "platform/ModuleFolders.h"
#include "platform/ProgramStart.h"
#include "platform/Text.h"

#include <charconv>
#include <cstdio>

namespace {

int RunManual(const std::vector<std::string>& args)
{
    const bool dryRun = args.size() == 2 && args[1] == "--dry-run";
    int topic = -1;
    const std::string& number = args.empty() ? std::string() : args[0];
    const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), topic);
    if ((args.size() != 1 && !dryRun) || error != std::errc()
        || end != number.data() + number.size() || topic < 0 || topic >= kManualCount) {
        std::fprintf(stderr, "korva-tool manual: expects a topic 0..%d and optionally --dry-run\n",
            kManualCount - 1);
        return 2;
    }
    const std::string line = ManualCommandLine(
        topic, platform::WindowsFolder(), ManualFolder(topic, platform::LookupFolders()));
    if (!dryRun) {
        const unsigned instance = platform::StartProgram(line);
        if (instance < platform::kFirstInstance) {
            std::fprintf(stderr, "korva-tool manual: %s did not start (error %u)\n",
                platform::Utf8FromCp932(line).c_str(), instance);
            return 1;
        }
        return 0;
    }
    std::printf("command: %s\n", platform::Utf8FromCp932(line).c_str());
    const std::optional<platform::ProgramCommand> command = platform::ResolveCommandLine(line);
    if (!command) {
        std::printf("program: (none)\n");
        return 1;
    }
    std::printf("program: %s\n", command->program.c_str());
    for (const std::string& argument : command->arguments)
        std::printf("file: %s\n", argument.c_str());
    return 0;
}

const ToolCommand command("manual", "N [--dry-run]", RunManual);

} // namespace
