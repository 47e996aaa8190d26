#include "options/Masks.h"

#include "panes/ChangeFolder.h"
#include "panes/FilePane.h"

#include <cstdio>

std::string MaskKey(int index)
{
    char key[16];
    std::snprintf(key, sizeof key, "MASK%02d", index + 1);
    return key;
}

std::string MaskValue(const KorvaEnvironment& environment, int index)
{
    if (index < 0 || index >= kMaskCount)
        return "*.*";
    return environment.GetProfileString(kMaskSection, MaskKey(index), "*.*");
}

std::vector<std::string> MaskValues(const KorvaEnvironment& environment)
{
    std::vector<std::string> values;
    for (int i = 0; i < kMaskCount; ++i)
        values.push_back(MaskValue(environment, i));
    return values;
}

bool WriteMask(const KorvaEnvironment& environment, int index, std::string_view text)
{
    if (index < 0 || index >= kMaskCount)
        return false;
    return environment.WriteProfileString(kMaskSection, MaskKey(index), text);
}

void UseMask(FilePane& pane, int index)
{
    if (index < 0 || index >= kMaskCount)
        return;
    pane.SetMask(MaskValue(pane.Environment(), index));
    ChangeFolder(pane, "");
    pane.EndNavigation();
}
