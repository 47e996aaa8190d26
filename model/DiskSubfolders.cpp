#include "model/DiskSubfolders.h"

#include "model/ListNames.h"
#include "platform/DosFs.h"

std::vector<std::string> DiskSubfolders::Subfolders(std::string_view folder)
{
    std::vector<std::string> names;
    ListNames(platform::kDosDirectory, std::string(folder) + "\\*.*", names);
    return names;
}

bool DiskSubfolders::HasSubfolder(std::string_view folder)
{
    // The same answer as HasSubfolder(folder + "\\*.*"), without listing the folder.
    return platform::HasListedSubfolder(folder);
}
