#include "options/QuickFolders.h"

#include "model/FolderText.h"
#include "panes/ChangeFolder.h"
#include "panes/FilePane.h"

#include <cstdio>

std::string QuickFolderKey(int index)
{
    char key[16];
    std::snprintf(key, sizeof key, "DIR%02d", index + 1);
    return key;
}

std::string QuickFolderValue(const KorvaEnvironment& environment, int index)
{
    if (index < 0 || index >= kQuickFolderCount)
        return {};
    return environment.GetProfileString(kQuickFolderSection, QuickFolderKey(index), "");
}

std::vector<std::string> QuickFolderValues(const KorvaEnvironment& environment)
{
    std::vector<std::string> values;
    for (int i = 0; i < kQuickFolderCount; ++i)
        values.push_back(QuickFolderValue(environment, i));
    return values;
}

bool WriteQuickFolder(const KorvaEnvironment& environment, int index, std::string_view text)
{
    if (index < 0 || index >= kQuickFolderCount)
        return false;
    return environment.WriteProfileString(
        kQuickFolderSection, QuickFolderKey(index), NormalFolderText(text));
}

void UseQuickFolder(FilePane& pane, int index)
{
    if (index < 0 || index >= kQuickFolderCount)
        return;
    ChangeFolder(pane, QuickFolderValue(pane.Environment(), index));
    pane.EndNavigation();
}
