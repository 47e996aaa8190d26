#include "platform/DriveTable.h"

#include "platform/Profile.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <sstream>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

std::string_view Trim(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty()
        && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r'
            || text.back() == '\n'))
        text.remove_suffix(1);
    return text;
}

std::string ReadWholeFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string StripTrailingSlashes(std::string path)
{
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

// Makes the folders of `path` that are missing. They hold one user's data (the KORVA home and the
// data folder above it), so they are made for that user alone, as the desktop's base folders
// are; folders that exist keep their modes.
void MakeFolders(const std::string& path)
{
    for (std::size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
        ::mkdir(path.substr(0, slash).c_str(), 0700);
        if (slash == std::string::npos)
            break;
    }
}

// True when `folder` holds an entry whose name is `name` but for the case of ASCII letters.
bool HoldsNameIgnoringCase(const std::string& folder, std::string_view name)
{
    DIR* dir = ::opendir(folder.c_str());
    if (!dir)
        return false;
    bool found = false;
    while (dirent* entry = ::readdir(dir)) {
        if (::strcasecmp(entry->d_name, std::string(name).c_str()) == 0) {
            found = true;
            break;
        }
    }
    ::closedir(dir);
    return found;
}

// Makes the native folder of C: and its Windows folder. A Windows folder the user made in
// another letter case ("windows") is the Windows folder, as DOS paths match it; a second one
// beside it would split the settings in two.
void MakeWindowsFolder(const std::string& driveC)
{
    MakeFolders(driveC);
    if (!HoldsNameIgnoringCase(driveC, "WINDOWS"))
        ::mkdir((driveC + "/WINDOWS").c_str(), 0777);
}

const char* Environment(const char* name)
{
    const char* value = std::getenv(name);
    return value && *value ? value : nullptr;
}

std::string HomeFolder()
{
    if (const char* home = Environment("HOME"))
        return StripTrailingSlashes(home);
    return "/";
}

bool IsUsed(const std::vector<DriveMapping>& table, char letter)
{
    return std::any_of(
        table.begin(), table.end(), [&](const DriveMapping& d) { return d.letter == letter; });
}

// A block device is removable when its disk says so in /sys (a partition asks its disk).
bool IsRemovableDevice(const std::string& device)
{
    if (device.rfind("/dev/", 0) != 0)
        return false;
    std::string name = device.substr(5);
    if (name.find('/') != std::string::npos)
        return false;
    char resolved[PATH_MAX];
    std::string link = "/sys/class/block/" + name;
    if (!::realpath(link.c_str(), resolved))
        return false;
    std::string folder = resolved;
    for (int level = 0; level < 2; ++level) {
        std::string flag(Trim(ReadWholeFile(folder + "/removable")));
        if (!flag.empty())
            return flag[0] == '1';
        folder = folder.substr(0, folder.rfind('/'));
    }
    return false;
}

} // namespace

std::string KorvaHomeFolder()
{
    if (const char* home = Environment("KORVA_HOME"))
        return StripTrailingSlashes(home);
    if (const char* data = Environment("XDG_DATA_HOME"))
        return StripTrailingSlashes(data) + "/korva";
    std::string home = HomeFolder();
    return (home == "/" ? "" : home) + "/.local/share/korva";
}

std::vector<MountEntry> ParseMounts(std::string_view text)
{
    auto decode = [](std::string_view field) {
        std::string out;
        for (std::size_t i = 0; i < field.size(); ++i) {
            if (field[i] == '\\' && i + 3 < field.size() && field[i + 1] >= '0'
                && field[i + 1] <= '3' && field[i + 2] >= '0' && field[i + 2] <= '7'
                && field[i + 3] >= '0' && field[i + 3] <= '7') {
                out += static_cast<char>(
                    (field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 + (field[i + 3] - '0'));
                i += 3;
            } else {
                out += field[i];
            }
        }
        return out;
    };
    std::vector<MountEntry> mounts;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        std::string_view line = text.substr(
            start, end == std::string_view::npos ? std::string_view::npos : end - start);
        start = end == std::string_view::npos ? text.size() : end + 1;
        std::vector<std::string_view> fields;
        std::size_t pos = 0;
        while (pos < line.size() && fields.size() < 3) {
            std::size_t next = line.find(' ', pos);
            if (next == std::string_view::npos)
                next = line.size();
            if (next > pos)
                fields.push_back(line.substr(pos, next - pos));
            pos = next + 1;
        }
        if (fields.size() == 3)
            mounts.push_back({ decode(fields[0]), decode(fields[1]), decode(fields[2]) });
    }
    return mounts;
}

void AddMediaDrives(std::vector<DriveMapping>& table, const std::vector<MountEntry>& mounts,
    const std::function<bool(const std::string& device)>& isRemovable)
{
    static const char* const kNetworkTypes[]
        = { "nfs", "nfs4", "cifs", "smb3", "smbfs", "sshfs", "fuse.sshfs", "9p" };
    char next = 'D';
    for (const MountEntry& mount : mounts) {
        int type = 0;
        if (mount.type == "iso9660" || mount.type == "udf")
            type = kDriveRemote;
        else if (std::find_if(std::begin(kNetworkTypes), std::end(kNetworkTypes),
                     [&](const char* t) { return mount.type == t; })
            != std::end(kNetworkTypes))
            type = kDriveRemote;
        else if (isRemovable && isRemovable(mount.device))
            type = kDriveRemovable;
        if (type == 0)
            continue;
        std::string root = StripTrailingSlashes(mount.mountPoint);
        if (std::any_of(table.begin(), table.end(),
                [&](const DriveMapping& d) { return d.nativeRoot == root; }))
            continue;
        while (next <= 'Y' && IsUsed(table, next))
            ++next;
        if (next > 'Y')
            break;
        table.push_back({ next, type, root });
    }
    std::sort(table.begin(), table.end(),
        [](const DriveMapping& a, const DriveMapping& b) { return a.letter < b.letter; });
}

std::vector<DriveMapping> ApplyDriveTableFile(
    const std::string& file, std::vector<DriveMapping> table, const std::string& home)
{
    static constexpr std::string_view kSection = "Drives";
    if (ReadProfileString(file, kSection, "Defaults", "1") == "0")
        table.clear();
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
        const std::string key(1, letter);
        if (!ProfileHasKey(file, kSection, key))
            continue;
        std::erase_if(table, [&](const DriveMapping& d) { return d.letter == letter; });
        const std::string value = ReadProfileString(file, kSection, key, "");
        std::size_t comma = value.find(',');
        if (comma == std::string::npos)
            continue;
        std::string_view typeText = Trim(std::string_view(value).substr(0, comma));
        std::string root(Trim(std::string_view(value).substr(comma + 1)));
        if (typeText.size() != 1 || typeText[0] < '2' || typeText[0] > '4' || root.empty())
            continue;
        if (root.front() != '/')
            root = home + "/" + root;
        table.push_back({ letter, typeText[0] - '0', StripTrailingSlashes(root) });
    }
    std::sort(table.begin(), table.end(),
        [](const DriveMapping& a, const DriveMapping& b) { return a.letter < b.letter; });
    return table;
}

std::vector<DriveMapping> LoadDriveTable()
{
    const std::string home = KorvaHomeFolder();
    const std::string driveC = home + "/drive_c";
    std::vector<DriveMapping> table = {
        { 'C', kDriveFixed, driveC },
        { 'H', kDriveFixed, HomeFolder() },
        { 'Z', kDriveFixed, "/" },
    };
    // The table is read afresh: a rewrite within one clock tick could look unchanged.
    ForgetProfileCache();
    const std::string file = home + "/drives.ini";
    table = ApplyDriveTableFile(file, std::move(table), home);
    // Media take the letters the file leaves free, so that a letter of the file never hides a
    // disc; a table without defaults has no media either.
    if (ReadProfileString(file, "Drives", "Defaults", "1") != "0")
        AddMediaDrives(table, ParseMounts(ReadWholeFile("/proc/self/mounts")), IsRemovableDevice);
    for (const DriveMapping& drive : table) {
        if (drive.letter == 'C' && drive.nativeRoot == driveC)
            MakeWindowsFolder(driveC);
    }
    return table;
}

DiskFreeSpace ScaleFreeSpace(
    std::uint64_t blocks, std::uint64_t availableBlocks, std::uint64_t blockSize)
{
    DiskFreeSpace space;
    if (blockSize == 0)
        blockSize = 512;
    availableBlocks = std::min(availableBlocks, blocks);
    std::uint64_t cluster = blockSize;
    while (blocks > 0x7FFFFFFFu) {
        blocks /= 2;
        availableBlocks /= 2;
        cluster *= 2;
    }
    space.totalClusters = static_cast<std::uint32_t>(blocks);
    space.availableClusters = static_cast<std::uint32_t>(availableBlocks);
    if (cluster % 512 == 0 && cluster / 512 <= 0xFFFFFFFFu) {
        space.bytesPerSector = 512;
        space.sectorsPerCluster = static_cast<std::uint32_t>(cluster / 512);
    } else {
        space.bytesPerSector
            = static_cast<std::uint32_t>(std::min<std::uint64_t>(cluster, 0xFFFFFFFFu));
        space.sectorsPerCluster = 1;
    }
    return space;
}

} // namespace platform
