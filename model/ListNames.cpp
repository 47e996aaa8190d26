#include "model/ListNames.h"

#include "platform/DosFs.h"

namespace {

bool IsDotEntry(const std::string& name)
{
    return name == "." || name == "..";
}

// Whether a search with `mask` takes the entry: by its bits, and every file whose attribute byte
// is all clear when files are asked for at all (a stored value, never a reason to pass it over).
bool Taken(const platform::DosDirEntry& entry, unsigned mask)
{
    if ((entry.attributes & mask) != 0)
        return true;
    constexpr unsigned kPlainFile = platform::kDosReadOnly | platform::kDosArchive;
    return entry.attributes == 0 && (mask & kPlainFile) != 0;
}

} // namespace

std::vector<platform::DosDirEntry> ListEntries(unsigned mask, std::string_view pattern)
{
    std::vector<platform::DosDirEntry> taken;
    for (platform::DosDirEntry& entry : platform::FindFiles(pattern, mask)) {
        if (Taken(entry, mask) && !IsDotEntry(entry.name))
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
