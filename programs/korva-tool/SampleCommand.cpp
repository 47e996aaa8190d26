// korva-tool sample FILE OUT.SMP: makes the sample of one picture (a ".BMP" or a file of a
// plug-in kind) as a pane would, drawn in the plug-in host window offscreen with the plug-ins of
// the program folder, and writes it to OUT.SMP. FILE is a native or a DOS path, OUT.SMP native.
#include "ToolCommand.h"
#include "ToolEnvironment.h"

#include "images/CDib.h"
#include "images/PluginHost.h"
#include "platform/DosFs.h"
#include "platform/ModalAnswerer.h"
#include "samples/InProcessMaking.h"
#include "samples/PluginSampleHost.h"

#include <cstdio>
#include <filesystem>
#include <optional>

namespace {

// A DOS path as it is, a native path as the DOS path of the drive that maps it (made absolute
// first); nothing when no drive maps it.
std::optional<std::string> DosPath(const std::string& path)
{
    if (path.size() >= 2 && path[1] == ':')
        return path;
    std::error_code error;
    return platform::DosFromNative(std::filesystem::absolute(path, error).string());
}

int Run(const std::vector<std::string>& args)
{
    if (args.size() != 2) {
        std::fprintf(stderr, "usage: korva-tool sample FILE OUT.SMP\n");
        return 2;
    }
    const std::optional<std::string> source = DosPath(args[0]);
    if (!source || platform::GetFileAttributes(*source) < 0) {
        std::fprintf(stderr, "korva-tool: cannot open %s\n", args[0].c_str());
        return 2;
    }
    platform::ScopedModalAnswerer boxes(PrintQuestionToStderr);
    ToolEnvironment environment;
    PluginHost pluginHost(nullptr, environment.LookupFolders());
    pluginHost.SetColours(
        environment.Colour(ColourRole::Background), environment.Colour(ColourRole::Border));
    PluginSampleHost host(pluginHost);
    CDib sample;
    bool tooLarge = false;
    if (!MakeOneSample(host, environment, *source, sample, &tooLarge)) {
        if (tooLarge)
            std::fprintf(stderr, "korva-tool: %s is too large for a sample\n", args[0].c_str());
        else
            std::fprintf(stderr, "korva-tool: no sample made of %s\n", args[0].c_str());
        return 1;
    }
    switch (sample.SaveToNativePath(args[1])) {
    case CDib::SaveResult::Saved:
        return 0;
    case CDib::SaveResult::CannotCreate:
        std::fprintf(stderr, "korva-tool: cannot create %s\n", args[1].c_str());
        return 2;
    case CDib::SaveResult::WriteFailed:
        break;
    }
    return 1;
}

const ToolCommand command("sample", "FILE OUT.SMP", Run);

} // namespace
