// korva-tool ls DOSFOLDER [MASK] [SORTMODE]: the entry lines a file list shows for a folder, in
// list order, as UTF-8.
#include "ToolCommand.h"

#include "model/DirectoryModel.h"
#include "platform/DosFs.h"
#include "platform/Text.h"

#include <cstdio>

namespace {

int Fail(const char* message, const std::string& detail = {})
{
    if (detail.empty())
        std::fprintf(stderr, "korva-tool ls: %s\n", message);
    else
        std::fprintf(stderr, "korva-tool ls: %s: %s\n", message, detail.c_str());
    return 2;
}

// A folder as a file list holds it: "C:\A\B", or "C:" for a root. Empty when the text names no
// existing folder on a mapped drive.
std::string ListFolder(const std::string& argument)
{
    std::string full = platform::FullDosPath(platform::Cp932FromUtf8(argument));
    if (full.size() < 3)
        return {};
    if (full.size() == 3) { // "C:\"
        int type = platform::GetDosDriveType(full[0] - 'A' + 1);
        return type >= platform::kDriveRemovable ? full.substr(0, 2) : std::string();
    }
    platform::DosFileStatus status;
    if (platform::GetFileStatus(full, status) != 0
        || (status.attributes & platform::kDosDirectory) == 0)
        return {};
    return full;
}

int RunLs(const std::vector<std::string>& args)
{
    if (args.empty() || args.size() > 3)
        return Fail("usage: korva-tool ls DOSFOLDER [MASK] [SORTMODE]");
    const std::string folder = ListFolder(args[0]);
    if (folder.empty())
        return Fail("not a folder", args[0]);
    std::string mask = "*.*";
    if (args.size() >= 2) {
        mask = platform::Cp932FromUtf8(args[1]);
        if (mask.empty())
            return Fail("empty mask");
    }
    FileListData list;
    if (args.size() == 3) {
        const std::string& mode = args[2];
        if (mode.size() != 1 || mode[0] < '0' || mode[0] > '3')
            return Fail("SORTMODE must be 0, 1, 2 or 3", mode);
        list.sortMode = mode[0] - '0';
    }
    if (OpenFolder(list, folder, mask) != 0)
        return Fail("not a folder", args[0]);
    for (const std::string& line : list.Items())
        std::printf("%s\n", platform::Utf8FromCp932(line).c_str());
    return 0;
}

const ToolCommand kLs("ls", "DOSFOLDER [MASK] [SORTMODE]", RunLs);

} // namespace
