// korva-tool: prints what the korva libraries compute, for the people who develop and test the
// program. KORVA itself reads nothing from its command line.
#include "ToolCommand.h"

#include "platform/ReplaceFile.h"

#include <QApplication>
#include <cstdio>
#include <cstring>

namespace {

std::vector<const ToolCommand*>& Registry()
{
    static std::vector<const ToolCommand*> commands;
    return commands;
}

int Usage()
{
    std::fprintf(stderr, "usage: korva-tool COMMAND [ARGS]\n");
    for (const ToolCommand* command : Registry())
        std::fprintf(stderr, "  korva-tool %s %s\n", command->name, command->usage);
    return 2;
}

} // namespace

ToolCommand::ToolCommand(const char* name_, const char* usage_, Run run_, Setting setting_)
    : name(name_)
    , usage(usage_)
    , run(run_)
    , setting(setting_)
{
    Registry().push_back(this);
}

const std::vector<const ToolCommand*>& ToolCommands()
{
    return Registry();
}

int main(int argc, char** argv)
{
    platform::IgnoreFileSizeLimitSignal();
    if (argc < 2)
        return Usage();
    const ToolCommand* command = nullptr;
    for (const ToolCommand* registered : Registry()) {
        if (std::strcmp(registered->name, argv[1]) == 0)
            command = registered;
    }
    if (!command)
        return Usage();
    if (command->setting == ToolCommand::Setting::Bare)
        return command->run(std::vector<std::string>(argv + 2, argv + argc));
    // Some commands draw or measure text, and the file commands make their dialogs (answered, never
    // shown): they need a widget application but never a screen.
    const bool platformChosen = std::getenv("QT_QPA_PLATFORM");
    if (!platformChosen)
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    // The offscreen platform is this process's alone: a program that a command starts (a manual's
    // viewer, a program entry) shows its window on the user's display instead of on no screen.
    if (!platformChosen)
        unsetenv("QT_QPA_PLATFORM");
    return command->run(std::vector<std::string>(argv + 2, argv + argc));
}
