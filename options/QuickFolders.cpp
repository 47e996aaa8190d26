#include "options/QuickFolders.h"

#include "app/CKorvaApp.h"
#include "panes/ChangeFolder.h"
#include "panes/FilePane.h"

#include <cstdio>

std::string QuickFolderKey(int index)
{
    char key[16];
    std::snprintf(key, sizeof key, "DIR%02d", index + 1);
    return key;
}

std::string QuickFolderValue(int index)
{
    CKorvaApp* app = KorvaApp();
    if (!app || index < 0 || index >= kQuickFolderCount)
        return {};
    return app->GetProfileString(kQuickFolderSection, QuickFolderKey(index), "");
}

std::vector<std::string> QuickFolderValues()
{
    std::vector<std::string> values;
    for (int i = 0; i < kQuickFolderCount; ++i)
        values.push_back(QuickFolderValue(i));
    return values;
}

bool WriteQuickFolder(int index, std::string_view text)
{
    CKorvaApp* app = KorvaApp();
    if (!app || index < 0 || index >= kQuickFolderCount)
        return false;
    return app->WriteProfileString(kQuickFolderSection, QuickFolderKey(index), text);
}

void UseQuickFolder(FilePane& pane, int index)
{
    if (index < 0 || index >= kQuickFolderCount)
        return;
    ChangeFolder(pane, QuickFolderValue(index));
    pane.EndNavigation();
}
