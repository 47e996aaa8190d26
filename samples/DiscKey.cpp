#include "samples/DiscKey.h"

#include "model/DirectoryModel.h"
#include "model/EntryOrder.h"

#include <algorithm>
#include <vector>

std::string DiscKey(std::string_view drive)
{
    std::vector<std::string> lines = FolderPassLines(drive);
    if (lines.size() > kDiscKeyFolders)
        lines.resize(kDiscKeyFolders);
    std::sort(lines.begin(), lines.end(), [](const std::string& a, const std::string& b) {
        return CompareEntries(a, b, 0, EntryPass::Folders) < 0;
    });
    std::string key;
    for (const std::string& line : lines)
        key += line;
    return key;
}
