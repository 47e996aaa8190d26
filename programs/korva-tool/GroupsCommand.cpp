// korva-tool groups: the program groups as KORVA reads them, from the settings file of
// $KORVA_HOME and the group files of the user's program folder (a group whose file it lacks from
// the installed program folder): a line "PG0001 name" per group, then its entries, each on a line
// of its own after a tab.
#include "ToolCommand.h"

#include "launcher/GroupFiles.h"
#include "platform/DosFs.h"
#include "platform/ModuleFolders.h"
#include "platform/Text.h"

#include <cstdio>

namespace {

int Run(const std::vector<std::string>& args)
{
    if (!args.empty()) {
        std::fprintf(stderr, "groups: takes no arguments\n");
        return 2;
    }
    const std::optional<std::string> profile
        = platform::NativeFromDos(platform::WindowsFolder() + "\\KORVA.INI");
    const std::string folder = platform::UserProgramFolder();
    if (!profile || folder.empty()) {
        std::fprintf(
            stderr, "groups: the settings file or the user's program folder has no DOS path\n");
        return 2;
    }
    const std::vector<std::string> folders
        = platform::LookupFolders(folder, platform::ProgramFolder());
    const std::vector<std::string> names = ReadGroupNames(*profile);
    for (std::size_t i = 0; i < names.size(); ++i) {
        const int n = static_cast<int>(i) + 1;
        std::printf("%s %s\n", GroupKey(n).c_str(), platform::Utf8FromCp932(names[i]).c_str());
        for (const std::string& line : ReadGroupLines(GroupFileToRead(folders, n)))
            std::printf("\t%s\n", platform::Utf8FromCp932(line).c_str());
    }
    return 0;
}

const ToolCommand kGroups("groups", "  the program groups and their entries", Run);

} // namespace
