// korva-tool dos NATIVEPATH: the DOS path (with 8.3 names) of an existing native path.
#include "ToolCommand.h"

#include "platform/DosFs.h"
#include "platform/Text.h"

#include <cstdio>

namespace {

int RunDos(const std::vector<std::string>& args)
{
    if (args.size() != 1) {
        std::fprintf(stderr, "korva-tool dos: expects one native path\n");
        return 2;
    }
    std::optional<std::string> dos = platform::DosFromNative(args[0]);
    if (!dos) {
        std::fprintf(
            stderr, "korva-tool dos: %s does not exist or no drive holds it\n", args[0].c_str());
        return 2;
    }
    std::printf("%s\n", platform::Utf8FromCp932(*dos).c_str());
    return 0;
}

const ToolCommand command("dos", "NATIVEPATH", RunDos);

} // namespace
