// korva-tool ini-write FILE SECTION KEY VALUE: writes a settings value as the program's own
// writers do (the rewrite lock, the rename, a read-only file left alone). FILE is a DOS path
// (C:\WINDOWS\KORVA.INI) or a native one.
#include "ToolCommand.h"
#include "ToolPaths.h"

#include "platform/Profile.h"
#include "platform/Text.h"

#include <cstdio>

namespace {

int Run(const std::vector<std::string>& args)
{
    if (args.size() != 4) {
        std::fprintf(stderr, "ini-write: give FILE SECTION KEY VALUE\n");
        return 2;
    }
    const std::optional<std::string> native = NativeFileArgument(args[0]);
    if (!native) {
        std::fprintf(stderr, "ini-write: %s: no such drive\n", args[0].c_str());
        return 2;
    }
    const std::string& file = *native;
    // Section, key and value come from the terminal as UTF-8; the file holds cp932.
    if (!platform::WriteProfileString(file, platform::Cp932FromUtf8(args[1]),
            platform::Cp932FromUtf8(args[2]), platform::Cp932FromUtf8(args[3]))) {
        std::fprintf(stderr, "ini-write: %s: the value cannot be written\n", args[0].c_str());
        return 1;
    }
    return 0;
}

const ToolCommand kIniWrite("ini-write",
    "FILE SECTION KEY VALUE   writes a settings value (UTF-8 given, cp932 stored)", Run);

} // namespace
