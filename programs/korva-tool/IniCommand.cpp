// korva-tool ini FILE SECTION KEY: a settings value as the profile functions read it. FILE is a
// DOS path (C:\WINDOWS\KORVA.INI) or a native one.
#include "ToolCommand.h"
#include "ToolPaths.h"

#include "platform/Profile.h"
#include "platform/Text.h"

#include <cstdio>

namespace {

int Run(const std::vector<std::string>& args)
{
    if (args.size() != 3) {
        std::fprintf(stderr, "ini: give FILE SECTION KEY\n");
        return 2;
    }
    const std::optional<std::string> native = NativeFileArgument(args[0]);
    if (!native) {
        std::fprintf(stderr, "ini: %s: no such drive\n", args[0].c_str());
        return 2;
    }
    const std::string& file = *native;
    if (!platform::ProfileExists(file)) {
        std::fprintf(stderr, "ini: %s: no such settings file\n", args[0].c_str());
        return 2;
    }
    // Section and key come from the terminal as UTF-8; the file holds cp932.
    const std::string section = platform::Cp932FromUtf8(args[1]);
    const std::string key = platform::Cp932FromUtf8(args[2]);
    if (!platform::ProfileHasKey(file, section, key))
        return 1;
    std::string value = platform::ReadProfileString(file, section, key, "");
    std::printf("%s\n", platform::Utf8FromCp932(value).c_str());
    return 0;
}

const ToolCommand kIni("ini", "FILE SECTION KEY   a settings value (cp932 shown as UTF-8)", Run);

} // namespace
