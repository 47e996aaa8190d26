// korva-tool ini FILE SECTION KEY: a settings value as the profile functions read it.
#include "ToolCommand.h"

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
    const std::string& file = args[0];
    if (!platform::ProfileExists(file)) {
        std::fprintf(stderr, "ini: %s: no such settings file\n", file.c_str());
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
