// korva-tool tree DOSPATH: the folder tree's item strings after showing that path.
#include "ToolCommand.h"

#include "model/DiskSubfolders.h"
#include "platform/DosFs.h"
#include "platform/Text.h"

#include <cstdio>

namespace {

int RunTree(const std::vector<std::string>& args)
{
    if (args.size() != 1) {
        std::fprintf(stderr, "korva-tool tree: expected one DOS path\n");
        return 2;
    }
    std::string full = platform::FullDosPath(platform::Cp932FromUtf8(args[0]));
    if (full.empty() || !platform::FindDrive(full[0])) {
        std::fprintf(stderr, "korva-tool tree: no such drive: %s\n", args[0].c_str());
        return 2;
    }
    // The tree holds folders without a trailing backslash; a root is the bare drive.
    if (full.size() == 3)
        full.resize(2);
    DiskSubfolders disk;
    FolderTreeModel tree(disk);
    if (tree.ShowPath(full) != 0) {
        std::fprintf(stderr, "korva-tool tree: path too long: %s\n", args[0].c_str());
        return 1;
    }
    for (const std::string& item : tree.Items())
        std::printf("%s\n", platform::Utf8FromCp932(item).c_str());
    return 0;
}

const ToolCommand command("tree", "DOSPATH", RunTree);

} // namespace
