#include "model/DirectoryModel.h"

#include "model/EntryOrder.h"
#include "model/FileEntry.h"
#include "model/FileKind.h"
#include "platform/DosFs.h"
#include "platform/Text.h"

#include <cctype>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace platform;

// True for a folder text that starts with a drive letter and its colon.
bool HasDrive(std::string_view folder)
{
    return folder.size() >= 2 && std::isalpha(static_cast<unsigned char>(folder[0]))
        && folder[1] == ':';
}

// A mask may only pick names inside the folder. The second byte of a double-byte character
// ("ソ" is 83 5C) is never taken for "\".
bool IsNameMask(std::string_view mask)
{
    if (mask.empty())
        return false;
    for (char separator : { '\\', '/', ':' }) {
        if (FindChar(mask, separator) != std::string_view::npos)
            return false;
    }
    return true;
}

EntrySource SourceOf(const DosDirEntry& entry)
{
    EntrySource source;
    source.attributes = static_cast<std::uint8_t>(entry.attributes);
    source.year = entry.modified.year;
    source.month = entry.modified.month;
    source.day = entry.modified.day;
    source.hour = entry.modified.hour;
    source.minute = entry.modified.minute;
    source.size = entry.size;
    source.name = entry.name;
    return source;
}

// The folders a folder pass lists: a search for folders alone passes over hidden and system
// ones; the parent entry stands for the folder above and is always there; "." never is.
bool InFolderPass(const DosDirEntry& entry)
{
    if ((entry.attributes & kDosDirectory) == 0 || entry.name == ".")
        return false;
    return entry.name == ".." || (entry.attributes & (kDosHidden | kDosSystem)) == 0;
}

// The lines of a list with what it keeps beside each line.
struct ListLines {
    std::vector<std::string> lines;
    std::vector<std::int16_t> kinds;
    std::vector<std::optional<EntryTimes>> times;
};

// The lines of one pass, with the exact sizes for the size order, the kinds of the files by their
// native names and their exact times.
struct Pass {
    ListLines found;
    std::vector<std::uint64_t> sizes;

    void Add(const DosDirEntry& entry)
    {
        found.lines.push_back(MakeEntry(SourceOf(entry)));
        sizes.push_back(entry.size);
        found.kinds.push_back(FileKindOfName(entry.nativeName));
        found.times.push_back(entry.times);
    }

    void AppendSorted(ListLines& list, int sortMode, EntryPass pass)
    {
        for (std::uint32_t index : SortedOrder(found.lines, sortMode, pass, &sizes)) {
            list.lines.push_back(std::move(found.lines[index]));
            list.kinds.push_back(found.kinds[index]);
            list.times.push_back(found.times[index]);
        }
    }
};

} // namespace

int ReadFolder(FileListData& list)
{
    list.Clear();
    list.caret = 0;
    if (!HasDrive(list.folder))
        return -1;

    // One search gives both passes: with every bit asked for it returns all entries, and each
    // pass then keeps what a search with its own attribute set and pattern would have given.
    // Reading a large folder twice would cost twice the file status calls.
    const std::string folder = list.folder;
    const bool nameMask = IsNameMask(list.mask);
    const bool everyName = list.mask == "*.*";
    constexpr unsigned kFileBits = kDosArchive | kDosSystem | kDosHidden | kDosReadOnly;
    std::vector<DosDirEntry> found = FindFiles(folder + "\\*.*", kDosDirectory | kFileBits);

    Pass folders;
    Pass files;
    for (const DosDirEntry& entry : found) {
        if (entry.name == "." || entry.attributes & kDosVolume)
            continue;
        if (entry.attributes & kDosDirectory) {
            if (InFolderPass(entry))
                folders.Add(entry);
        } else if (nameMask && (everyName || MatchesDosWildcard(list.mask, entry.name))) {
            // Every file is listed, also one whose attribute byte is all clear: on this platform
            // that comes from a stored value (Samba's), and hiding it would hide a real file.
            files.Add(entry);
        }
    }

    ListLines items;
    const std::size_t count = folders.found.lines.size() + files.found.lines.size();
    items.lines.reserve(count);
    items.kinds.reserve(count);
    items.times.reserve(count);
    folders.AppendSorted(items, list.sortMode, EntryPass::Folders);
    files.AppendSorted(items, list.sortMode, EntryPass::Files);
    list.SetItems(std::move(items.lines), std::move(items.kinds), std::move(items.times));

    if (list.hooks)
        list.hooks->LoadStore(list, folder);
    list.caret = 0;
    return 0;
}

int OpenFolder(FileListData& list, std::string_view folder, std::string_view mask)
{
    list.folder = std::string(folder);
    list.mask = std::string(mask);
    if (!HasDrive(folder)) {
        list.readOnlyMedia = false;
        list.Clear();
        list.caret = 0;
        return -1;
    }

    const int drive = std::toupper(static_cast<unsigned char>(folder[0])) - 'A' + 1;
    SetCurrentDrive(drive);
    if (folder.back() == ':')
        SetCurrentFolder(std::string(folder) + "\\");
    else
        SetCurrentFolder(folder);

    list.readOnlyMedia = GetDosDriveType(drive) == kDriveRemote;
    if (list.readOnlyMedia && list.hooks)
        list.hooks->SelectDiscFolder(list, folder.substr(0, 2));
    return ReadFolder(list);
}

std::vector<std::string> FolderPassLines(std::string_view folder)
{
    std::vector<std::string> lines;
    if (!HasDrive(folder))
        return lines;
    for (const DosDirEntry& entry : FindFiles(std::string(folder) + "\\*.*", kDosDirectory)) {
        if (InFolderPass(entry))
            lines.push_back(MakeEntry(SourceOf(entry)));
    }
    return lines;
}
