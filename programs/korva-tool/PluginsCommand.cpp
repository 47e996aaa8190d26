// korva-tool plugins [DOSFOLDER]: loads the decoder plug-ins as KORVA does (of the user's program
// folder and then the program folder, or of the DOS folder given) and prints one line per slot that
// holds a file: the slot number, the file's 8.3 name and the extensions it serves (joined by ';'),
// separated by tabs. The extensions are empty for a file that did not load as a plug-in and for
// every plug-in after the scan stopped.
#include "ToolCommand.h"

#include "images/PluginSlots.h"
#include "platform/ModuleFolders.h"

#include <cstdio>
#include <string>

namespace {

int Run(const std::vector<std::string>& args)
{
    if (args.size() > 1) {
        std::fprintf(stderr, "usage: korva-tool plugins [DOSFOLDER]\n");
        return 2;
    }
    const std::vector<std::string> folders
        = args.empty() ? platform::LookupFolders() : std::vector<std::string> { args[0] };
    if (folders.empty()) {
        std::fprintf(stderr, "korva-tool: no drive holds the program folder\n");
        return 2;
    }
    PluginSlots slots;
    slots.Load(folders);
    for (int i = 0; i < kPluginSlots && !slots.At(i).file.empty(); ++i) {
        std::string extensions;
        for (const std::string& extension : slots.At(i).extensions)
            extensions += (extensions.empty() ? "" : ";") + extension;
        std::printf("%d\t%s\t%s\n", i, slots.At(i).file.c_str(), extensions.c_str());
    }
    return 0;
}

const ToolCommand command("plugins", "[DOSFOLDER]", Run);

} // namespace
