#include "model/DiskSubfolders.h"

#include "platform/DosFs.h"

std::optional<std::string> DiskSubfolders::Find(std::string_view path)
{
    return platform::NativeFolder(path);
}

std::vector<SubfolderSource::Subfolder> DiskSubfolders::Subfolders(std::string_view where)
{
    std::vector<Subfolder> subfolders;
    for (platform::ListedSubfolder& listed : platform::ListSubfolders(std::string(where)))
        subfolders.push_back(
            { std::move(listed.name), listed.hasSubfolders, std::move(listed.native) });
    return subfolders;
}
