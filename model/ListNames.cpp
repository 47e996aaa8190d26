#include "model/ListNames.h"

#include "platform/DosFs.h"

namespace {

bool IsDotEntry(const std::string& name)
{
    return name == "." || name == "..";
}

} // namespace

std::vector<platform::DosDirEntry> ListEntries(unsigned mask, std::string_view pattern)
{
    std::vector<platform::DosDirEntry> taken;
    for (platform::DosDirEntry& entry : platform::FindFiles(pattern, mask)) {
        if ((entry.attributes & mask) != 0 && !IsDotEntry(entry.name))
            taken.push_back(std::move(entry));
    }
    return taken;
}

int ListNames(unsigned mask, std::string_view pattern, std::vector<std::string>& names)
{
    for (const platform::DosDirEntry& entry : ListEntries(mask, pattern))
        names.push_back(entry.name);
    return 0;
}

int HasSubfolder(std::string_view pattern)
{
    for (const platform::DosDirEntry& entry :
        platform::FindFiles(pattern, platform::kDosDirectory)) {
        if ((entry.attributes & platform::kDosDirectory) != 0 && !IsDotEntry(entry.name))
            return 0;
    }
    return -1;
}
