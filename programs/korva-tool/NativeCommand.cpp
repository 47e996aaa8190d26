// korva-tool native DOSPATH: the native path of an existing DOS path.
#include "ToolCommand.h"

#include "platform/DosFs.h"
#include "platform/Text.h"

#include <cstdio>

namespace {

int RunNative(const std::vector<std::string>& args)
{
    if (args.size() != 1) {
        std::fprintf(stderr, "korva-tool native: expects one DOS path\n");
        return 2;
    }
    // The argument comes from the terminal in UTF-8; the system's paths are cp932.
    std::optional<std::string> native = platform::NativeFromDos(platform::Cp932FromUtf8(args[0]));
    if (!native) {
        std::fprintf(stderr, "korva-tool native: no drive holds %s\n", args[0].c_str());
        return 2;
    }
    // A link whose target is missing still exists as an entry.
    const std::string dos = platform::Cp932FromUtf8(args[0]);
    if (platform::GetFileAttributes(dos) < 0 && !platform::IsSymbolicLink(dos)) {
        std::fprintf(stderr, "korva-tool native: %s does not exist (it would be %s)\n",
            args[0].c_str(), native->c_str());
        return 2;
    }
    std::printf("%s\n", native->c_str());
    return 0;
}

const ToolCommand command("native", "DOSPATH", RunNative);

} // namespace
