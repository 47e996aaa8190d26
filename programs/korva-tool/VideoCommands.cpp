// korva-tool avih and mosaic: korva-tool-video runs them, in this process's place
// (video/VideoCommands.h).
#include "video/VideoCommands.h"
#include "ToolCommand.h"

#include "platform/ProgramStart.h"

#include <cstdio>

namespace {

int HandOver(const char* name, const std::vector<std::string>& args)
{
    std::vector<std::string> arguments { name };
    arguments.insert(arguments.end(), args.begin(), args.end());
    platform::ReplaceWithSibling(kVideoToolName, arguments);
    std::fprintf(stderr, "korva-tool: %s beside korva-tool cannot be started\n", kVideoToolName);
    return 2;
}

// They start no application of their own: the program they hand over to makes its own.
const ToolCommand avih(
    kAvihCommand.name, kAvihCommand.usage,
    [](const std::vector<std::string>& args) { return HandOver(kAvihCommand.name, args); },
    ToolCommand::Setting::Bare);
const ToolCommand mosaic(
    kMosaicCommand.name, kMosaicCommand.usage,
    [](const std::vector<std::string>& args) { return HandOver(kMosaicCommand.name, args); },
    ToolCommand::Setting::Bare);

} // namespace
