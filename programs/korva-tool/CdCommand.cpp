// korva-tool cd DOSFOLDER TEXT: the folder a pane opens when it is given TEXT while showing
// DOSFOLDER, and the two texts its label then shows.
#include "ToolCommand.h"

#include "model/FolderText.h"
#include "platform/DosFs.h"
#include "platform/Text.h"

#include <cstdio>

namespace {

int RunCd(const std::vector<std::string>& args)
{
    if (args.size() != 2) {
        std::fprintf(stderr, "korva-tool cd: expected DOSFOLDER and TEXT\n");
        return 2;
    }
    std::string folder = platform::Cp932FromUtf8(args[0]);
    if (folder.size() < 2 || folder[1] != ':' || !platform::FindDrive(folder[0])) {
        std::fprintf(
            stderr, "korva-tool cd: not a folder on a mapped drive: %s\n", args[0].c_str());
        return 2;
    }
    FolderChange change
        = NewFolderFor(folder, platform::Cp932FromUtf8(args[1]), SystemCurrentFolderOf);
    FolderLabelTexts label = LabelTextsFor(change.folder);
    std::printf("%s\n%s\n%s\n", platform::Utf8FromCp932(change.folder).c_str(),
        platform::Utf8FromCp932(label.usage).c_str(),
        platform::Utf8FromCp932(label.folder).c_str());
    return 0;
}

const ToolCommand command("cd", "DOSFOLDER TEXT", RunCd);

} // namespace
