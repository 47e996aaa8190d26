#include "options/Masks.h"

#include "app/CKorvaApp.h"
#include "panes/ChangeFolder.h"
#include "panes/FilePane.h"

#include <cstdio>

std::string MaskKey(int index)
{
    char key[16];
    std::snprintf(key, sizeof key, "MASK%02d", index + 1);
    return key;
}

std::string MaskValue(int index)
{
    CKorvaApp* app = KorvaApp();
    if (!app || index < 0 || index >= kMaskCount)
        return "*.*";
    return app->GetProfileString(kMaskSection, MaskKey(index), "*.*");
}

std::vector<std::string> MaskValues()
{
    std::vector<std::string> values;
    for (int i = 0; i < kMaskCount; ++i)
        values.push_back(MaskValue(i));
    return values;
}

bool WriteMask(int index, std::string_view text)
{
    CKorvaApp* app = KorvaApp();
    if (!app || index < 0 || index >= kMaskCount)
        return false;
    return app->WriteProfileString(kMaskSection, MaskKey(index), text);
}

void UseMask(FilePane& pane, int index)
{
    if (index < 0 || index >= kMaskCount)
        return;
    pane.SetMask(MaskValue(index));
    ChangeFolder(pane, "");
    pane.EndNavigation();
}
