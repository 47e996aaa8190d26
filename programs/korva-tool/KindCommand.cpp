// korva-tool kind DOSPATH...: the kind (0-8) of each file as KORVA decides it, by the extension of
// the file's native name, one line each: the kind, a tab and the path as given. A path that names
// no file is said on stderr, and the exit status is then 1.
#include "ToolCommand.h"

#include "model/FileKind.h"
#include "platform/DosFs.h"
#include "platform/Text.h"

#include <cstdio>

namespace {

int RunKind(const std::vector<std::string>& args)
{
    if (args.empty()) {
        std::fprintf(stderr, "usage: korva-tool kind DOSPATH...\n");
        return 2;
    }
    int status = 0;
    for (const std::string& arg : args) {
        const std::string path = platform::Cp932FromUtf8(arg);
        if (platform::LongNameOf(path).empty()) {
            std::fprintf(stderr, "korva-tool kind: no such file: %s\n", arg.c_str());
            status = 1;
            continue;
        }
        std::printf("%d\t%s\n", FileKindOfFile(path), arg.c_str());
    }
    return status;
}

const ToolCommand command("kind", "DOSPATH...", RunKind);

} // namespace
