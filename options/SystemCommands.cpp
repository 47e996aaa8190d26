#include "options/SystemCommands.h"

#include "dialogs/NameDialog.h"
#include "model/KorvaSettings.h"
#include "panes/FilePane.h"
#include "platform/DosFs.h"
#include "platform/ProgramStart.h"
#include "platform/Restart.h"
#include "platform/Text.h"

namespace {

// The folder a text names, as the program holds folders: the full path, a root as the bare drive.
std::string HeldFolder(const std::string& text)
{
    std::string folder = platform::FullDosPath(text);
    if (folder.size() == 3 && folder[1] == ':' && folder[2] == '\\')
        folder.pop_back();
    return folder;
}

// Makes the folder, or finds it made already. An existing file of that name is no folder for
// samples, though making the folder fails for it as it does for a folder.
bool FolderMadeOrThere(const std::string& folder)
{
    if (platform::MakeFolder(folder) == 0)
        return true;
    const int attributes = platform::GetFileAttributes(folder);
    return attributes >= 0 && (attributes & platform::kDosDirectory) != 0;
}

} // namespace

bool ChooseSampleFolder(FilePane& pane)
{
    KorvaEnvironment& environment = pane.Environment();
    std::string text = environment.SampleFolder();
    if (AskName(environment, &pane, text,
            platform::Cp932FromUtf8("ＣＤサンプルデータ格納デイレクトリ"),
            platform::Cp932FromUtf8("設定ダイアログ"))
        != platform::IDOK)
        return false;
    // An empty text names no folder (the full path of it would be the current folder).
    if (text.empty())
        return false;
    const std::string folder = HeldFolder(text);
    if (folder.empty() || !FolderMadeOrThere(folder))
        return false;
    environment.SetSampleFolder(folder);
    if (!environment.WriteProfileString(kFolderSection, kSampleFolderKey, folder))
        TellSettingsUnsaved(environment.ProfilePath());
    pane.Host().SampleFolderChanged();
    return true;
}

void SystemCommand(SystemCode code, FilePane& pane)
{
    switch (code) {
    case SystemCode::SampleFolder:
        ChooseSampleFolder(pane);
        break;
    case SystemCode::DosPrompt:
        // The child starts in the process's folder, which follows KORVA's current folder.
        platform::StartProgram("COMMAND.COM");
        break;
    case SystemCode::Restart:
        platform::RestartProgram("KORVA.EXE");
        break;
    }
    pane.TakeFocus();
}
