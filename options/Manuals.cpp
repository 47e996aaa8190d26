#include "options/Manuals.h"

#include "panes/FilePane.h"
#include "platform/DosFs.h"
#include "platform/ModuleFolders.h"
#include "platform/ProgramStart.h"
#include "platform/Text.h"

#include <array>

namespace {

constexpr std::array<const char*, kManualCount> kManualFiles = { "ﾖｳﾄﾍﾞﾂ.txt", "ﾊｼﾞﾒﾆ.txt",
    "ﾂｰﾙﾊﾞｰ.txt", "ｼﾞｮｳﾌﾞ.txt", "ﾋﾀﾞﾘｶﾞﾜ.txt", "ﾐｷﾞｶﾞﾜ.txt", "ｶﾌﾞ.txt", "ﾂﾘｰ.txt", "ﾆﾝｲ.txt" };

} // namespace

std::string ManualFileName(int index)
{
    if (index < 0 || index >= kManualCount)
        return {};
    return platform::Cp932FromUtf8(kManualFiles[static_cast<std::size_t>(index)]);
}

std::string ManualCommandLine(
    int index, std::string_view windowsFolder, std::string_view programFolder)
{
    const std::string file = ManualFileName(index);
    if (file.empty())
        return {};
    std::string line(windowsFolder);
    line += "\\write.exe ";
    line += programFolder;
    line += "\\";
    line += file;
    return line;
}

std::string ManualFolder(int index, const std::vector<std::string>& folders)
{
    const std::string file = ManualFileName(index);
    if (file.empty() || folders.empty())
        return {};
    for (const std::string& folder : folders) {
        if (platform::GetFileAttributes(folder + "\\" + file) >= 0)
            return folder;
    }
    return folders.back();
}

void OpenManual(int index, FilePane& pane)
{
    const std::string line = ManualCommandLine(
        index, platform::WindowsFolder(), ManualFolder(index, pane.Environment().LookupFolders()));
    if (!line.empty())
        platform::StartProgram(line);
}
