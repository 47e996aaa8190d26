#include "platform/DosFs.h"

#include "platform/DriveTable.h"
#include "platform/ShortNames.h"
#include "platform/TemporaryNames.h"
#include "platform/Text.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/statvfs.h>
#include <sys/sysmacros.h>
#include <sys/xattr.h>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <unordered_map>
#include <utility>

namespace platform {
namespace {

constexpr const char* kAttributeName = "user.DOSATTRIB";

// The aliases of one native folder, with the three ways a DOS component finds its entry.
struct FolderNames {
    std::vector<std::string> natives;
    std::vector<std::string> aliases;
    std::vector<std::string> longNames;
    std::vector<unsigned char> types; // the d_type of each name; DT_UNKNOWN where none is given
    std::unordered_map<std::string, std::size_t> byAlias; // upper-case alias
    std::unordered_map<std::string, std::size_t> byNative;
    std::unordered_map<std::string, std::size_t> byLong; // upper-cased cp932 long name
};

// A folder's names are valid while the folder's identity and change time stay the same. A
// table built right after the folder's last change is not trusted again: a change in the same
// clock tick would leave the time as it was.
struct CachedFolder {
    dev_t device = 0;
    ino_t inode = 0;
    nlink_t links = 0; // some file systems keep no change time of their folders; this helps
    timespec changed {};
    bool settled = false;
    std::uint64_t lastUse = 0; // the state's use count when the folder was last asked for
    std::shared_ptr<const FolderNames> names;
};

struct State {
    bool loaded = false;
    std::vector<DriveMapping> drives;
    std::vector<std::string> realRoots; // the roots with links resolved, beside `drives`
    char currentDrive = 'C';
    std::map<char, std::string> currentFolders; // full DOS paths ("D:\WORK", "D:\")
    // Worker threads resolve paths too (the pictures a sample run decodes ahead): the cache is
    // used under its mutex.
    std::mutex cacheMutex;
    std::unordered_map<std::string, CachedFolder> cache;
    std::size_t cachedNames = 0; // names held by `cache`
    std::uint64_t uses = 0; // counts the cache's lookups, for dropping the folder used longest ago
};

State& TheState()
{
    static State state;
    return state;
}

State& Loaded()
{
    State& state = TheState();
    if (!state.loaded)
        ReloadDriveTable();
    return state;
}

bool IsAscii(std::string_view text)
{
    for (char c : text) {
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    }
    return true;
}

std::string NativeFromCp932(std::string_view name)
{
    return IsAscii(name) ? std::string(name) : Utf8FromCp932(name);
}

std::string JoinNative(const std::string& folder, std::string_view name)
{
    std::string path = folder;
    if (path.empty() || path.back() != '/')
        path += '/';
    path.append(name);
    return path;
}

// The lstat of a folder entry, taken while the folder's names are made.
struct EntryStat {
    bool ok = false;
    struct stat st { };
};

void FromStatx(const struct statx& sx, struct stat& st)
{
    st = {};
    st.st_mode = sx.stx_mode;
    st.st_size = static_cast<off_t>(sx.stx_size);
    st.st_ino = sx.stx_ino;
    st.st_dev = makedev(sx.stx_dev_major, sx.stx_dev_minor);
    st.st_nlink = sx.stx_nlink;
    st.st_mtim = { static_cast<time_t>(sx.stx_mtime.tv_sec), sx.stx_mtime.tv_nsec };
    st.st_ctim = { static_cast<time_t>(sx.stx_ctime.tv_sec), sx.stx_ctime.tv_nsec };
}

// Drops the folders asked for longest ago until the names of one more folder fit: a few hundred
// folders and half a million names at most, so that browsing far does not pile tables up while
// the folders in use (the panes' own, their parents) stay.
void MakeRoom(State& state, const std::string& incoming, std::size_t names)
{
    while (
        !state.cache.empty() && (state.cache.size() >= 256 || state.cachedNames + names > 500000)) {
        auto oldest = std::min_element(state.cache.begin(), state.cache.end(),
            [](const auto& a, const auto& b) { return a.second.lastUse < b.second.lastUse; });
        if (oldest->first == incoming)
            break; // replaced below in place
        state.cachedNames -= oldest->second.names->natives.size();
        state.cache.erase(oldest);
    }
}

// The names of a folder, from the cache when it is still valid. When `stats` is given and the
// names have to be made, every entry is looked at once while the folder is open and its lstat
// handed back, so that a search need not look again; `stats` stays empty otherwise.
std::shared_ptr<const FolderNames> NamesOf(
    const std::string& nativeFolder, std::vector<EntryStat>* stats = nullptr)
{
    static const auto empty = std::make_shared<const FolderNames>();
    State& state = TheState();
    const std::lock_guard lock(state.cacheMutex);
    struct stat st;
    if (::stat(nativeFolder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return empty;
    auto found = state.cache.find(nativeFolder);
    if (found != state.cache.end()) {
        CachedFolder& c = found->second;
        if (c.settled && c.device == st.st_dev && c.inode == st.st_ino && c.links == st.st_nlink
            && c.changed.tv_sec == st.st_ctim.tv_sec && c.changed.tv_nsec == st.st_ctim.tv_nsec) {
            c.lastUse = ++state.uses;
            return c.names;
        }
    }
    DIR* dir = ::opendir(nativeFolder.c_str());
    if (!dir)
        return empty;
    auto names = std::make_shared<FolderNames>();
    while (dirent* entry = ::readdir(dir)) {
        std::string_view name = entry->d_name;
        // The copy engine's temporary entries are no entries of the folder for anyone.
        if (name != "." && name != ".." && !IsTemporaryName(name)) {
            names->natives.emplace_back(name);
            names->types.push_back(entry->d_type);
        }
    }
    if (stats) {
        const int fd = ::dirfd(dir);
        stats->assign(names->natives.size(), {});
        for (std::size_t i = 0; i < names->natives.size(); ++i) {
            struct statx sx;
            if (::statx(fd, names->natives[i].c_str(), AT_SYMLINK_NOFOLLOW, STATX_BASIC_STATS, &sx)
                == 0) {
                (*stats)[i].ok = true;
                FromStatx(sx, (*stats)[i].st);
            }
        }
    }
    ::closedir(dir);
    const std::size_t count = names->natives.size();
    // Names read anew that are the names of the table kept (one not trusted yet, or a folder whose
    // change left its names as they were) keep that table: aliases and look-ups are a function of
    // the names, and a folder that is written into is read again and again.
    std::shared_ptr<const FolderNames> table;
    if (found != state.cache.end() && found->second.names->natives == names->natives
        && found->second.names->types == names->types) {
        table = found->second.names;
    } else {
        names->aliases = MakeShortNames(names->natives);
        names->longNames.reserve(count);
        names->byAlias.reserve(count);
        names->byNative.reserve(count);
        names->byLong.reserve(count);
        for (std::size_t i = 0; i < count; ++i) {
            names->longNames.push_back(LongNameFromNative(names->natives[i]));
            names->byAlias.emplace(names->aliases[i], i);
            names->byNative.emplace(names->natives[i], i);
            names->byLong.emplace(UpperAscii(names->longNames[i]), i);
        }
        table = names;
    }

    timespec now;
    ::clock_gettime(CLOCK_REALTIME, &now);
    CachedFolder entry;
    entry.device = st.st_dev;
    entry.inode = st.st_ino;
    entry.links = st.st_nlink;
    entry.changed = st.st_ctim;
    const std::int64_t age = (std::int64_t(now.tv_sec) - st.st_ctim.tv_sec) * 1000000000
        + (now.tv_nsec - st.st_ctim.tv_nsec);
    // File systems with whole-second times (FAT keeps two) get the long wait.
    entry.settled = age >= (st.st_ctim.tv_nsec != 0 ? 50000000 : 2100000000);
    entry.names = table;
    entry.lastUse = ++state.uses;
    MakeRoom(state, nativeFolder, count);
    auto [slot, added] = state.cache.try_emplace(nativeFolder);
    if (!added)
        state.cachedNames -= slot->second.names->natives.size();
    slot->second = entry;
    state.cachedNames += count;
    return table;
}

// The entry of `names` that a DOS component names: its alias, else its exact native name, else
// its long name, ASCII case-insensitively.
std::optional<std::size_t> FindComponent(const FolderNames& names, std::string_view component)
{
    std::string upper = UpperAscii(component);
    if (auto it = names.byAlias.find(upper); it != names.byAlias.end())
        return it->second;
    if (auto it = names.byNative.find(NativeFromCp932(component)); it != names.byNative.end())
        return it->second;
    if (auto it = names.byLong.find(upper); it != names.byLong.end())
        return it->second;
    return std::nullopt;
}

struct Resolved {
    std::string native;
    bool exists = true; // every component matched an entry
    std::string longName; // of the last component, when it exists
    std::string dos; // the full DOS path with every matched component as its alias
    std::string longPath; // the same with every matched component as its long name
};

// The components of a full DOS path below its root ("C:\A\B" gives A, B).
std::vector<std::string_view> Components(std::string_view full)
{
    std::vector<std::string_view> parts;
    std::size_t start = 3;
    while (start < full.size()) {
        std::size_t slash = FindChar(full, '\\', start);
        std::size_t end = slash == std::string_view::npos ? full.size() : slash;
        if (end > start)
            parts.push_back(full.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

std::optional<Resolved> Resolve(std::string_view dosPath)
{
    std::string full = FullDosPath(dosPath);
    if (full.empty())
        return std::nullopt;
    std::optional<DriveMapping> drive = FindDrive(full[0]);
    if (!drive)
        return std::nullopt;
    Resolved result;
    result.native = drive->nativeRoot;
    result.longName = full.substr(0, 2);
    result.dos = full.substr(0, 3);
    result.longPath = result.dos;
    for (std::string_view component : Components(full)) {
        if (result.dos.size() > 3) {
            result.dos += '\\';
            result.longPath += '\\';
        }
        std::optional<std::size_t> index;
        std::shared_ptr<const FolderNames> names;
        if (result.exists) {
            names = NamesOf(result.native);
            index = FindComponent(*names, component);
        }
        if (index) {
            result.native = JoinNative(result.native, names->natives[*index]);
            result.longName = names->longNames[*index];
            result.dos += names->aliases[*index];
            result.longPath += names->longNames[*index];
        } else {
            result.exists = false;
            result.native = JoinNative(result.native, NativeFromCp932(component));
            result.longName.clear();
            result.dos.append(component);
            result.longPath.append(component);
        }
    }
    return result;
}

std::optional<unsigned> StoredAttributes(const std::string& nativePath, bool* unsupported)
{
    // Samba's binary form of the value is longer than our text; only its head is needed, but
    // a short buffer would refuse the whole value.
    std::string value(256, '\0');
    ssize_t length = ::getxattr(nativePath.c_str(), kAttributeName, value.data(), value.size());
    if (length < 0 && errno == ERANGE) {
        length = ::getxattr(nativePath.c_str(), kAttributeName, nullptr, 0);
        if (length > 0 && length <= 65536) {
            value.assign(static_cast<std::size_t>(length), '\0');
            length = ::getxattr(nativePath.c_str(), kAttributeName, value.data(), value.size());
        }
    }
    if (length < 0) {
        if (unsupported && errno == ENOTSUP)
            *unsupported = true;
        return std::nullopt;
    }
    value.resize(static_cast<std::size_t>(length));
    // The hexadecimal text form ("0x20"), which also leads Samba's binary form of this value.
    if (value.size() < 3 || value[0] != '0' || (value[1] != 'x' && value[1] != 'X'))
        return std::nullopt;
    unsigned bits = 0;
    std::size_t digits = 0;
    for (std::size_t i = 2; i < value.size() && digits < 8; ++i, ++digits) {
        char c = value[i];
        int digit = c >= '0' && c <= '9' ? c - '0'
            : c >= 'a' && c <= 'f'       ? c - 'a' + 10
            : c >= 'A' && c <= 'F'       ? c - 'A' + 10
                                         : -1;
        if (digit < 0)
            break;
        bits = bits * 16 + static_cast<unsigned>(digit);
    }
    if (digits == 0)
        return std::nullopt;
    return bits & 0xFF;
}

unsigned AttributesOf(
    const struct stat& st, std::string_view nativeName, std::optional<unsigned> stored)
{
    unsigned attributes = 0;
    if (S_ISDIR(st.st_mode))
        attributes |= kDosDirectory;
    if (!(st.st_mode & S_IWUSR))
        attributes |= kDosReadOnly;
    if (!nativeName.empty() && nativeName.front() == '.' && nativeName != "." && nativeName != "..")
        attributes |= kDosHidden;
    // A folder's read-only bit is kept as a stored bit alone (it does not stop writing into the
    // folder, as on DOS).
    if (stored)
        attributes |= *stored
            & (kDosHidden | kDosSystem | kDosArchive | (S_ISDIR(st.st_mode) ? kDosReadOnly : 0u));
    else if (S_ISREG(st.st_mode))
        attributes |= kDosArchive;
    return attributes;
}

DosDateTime DateTimeOf(const timespec& when)
{
    std::tm local {};
    time_t seconds = when.tv_sec;
    ::localtime_r(&seconds, &local);
    return { local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
        local.tm_sec };
}

std::string BaseName(const std::string& native)
{
    std::size_t slash = native.rfind('/');
    return slash == std::string::npos ? native : native.substr(slash + 1);
}

// Follows a link for the listing; a link whose target is missing is described by itself.
// `st` holds the entry's lstat.
void FollowForListing(const std::string& path, struct stat& st, bool& isLink, bool& dangling)
{
    isLink = dangling = false;
    if (S_ISLNK(st.st_mode)) {
        isLink = true;
        struct stat target;
        if (::stat(path.c_str(), &target) == 0) {
            st = target;
        } else {
            dangling = true;
            st.st_mode = (st.st_mode & ~S_IFMT) | S_IFREG | S_IWUSR;
            st.st_size = 0;
        }
    }
}

bool StatForListing(const std::string& path, struct stat& st, bool& isLink, bool& dangling)
{
    if (::lstat(path.c_str(), &st) != 0)
        return false;
    FollowForListing(path, st, isLink, dangling);
    return true;
}

bool IsFolder(const std::string& native)
{
    struct stat st;
    return ::stat(native.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

void FollowWorkingFolder(State& state)
{
    auto it = state.currentFolders.find(state.currentDrive);
    std::string folder = it != state.currentFolders.end()
        ? it->second
        : std::string(1, state.currentDrive) + ":\\";
    if (std::optional<Resolved> resolved = Resolve(folder); resolved && resolved->exists)
        (void)::chdir(resolved->native.c_str());
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Drive table

void ReloadDriveTable()
{
    State& state = TheState();
    state.loaded = true;
    state.drives = LoadDriveTable();
    state.realRoots.clear();
    for (const DriveMapping& drive : state.drives) {
        char real[PATH_MAX];
        state.realRoots.push_back(
            ::realpath(drive.nativeRoot.c_str(), real) ? real : drive.nativeRoot);
    }
    {
        const std::lock_guard lock(state.cacheMutex);
        state.cache.clear();
        state.cachedNames = 0;
    }
    state.currentFolders.clear();
    state.currentDrive = 'C';
    if (!FindDrive('C') && !state.drives.empty())
        state.currentDrive = state.drives.front().letter;
    char cwd[PATH_MAX];
    if (::getcwd(cwd, sizeof cwd)) {
        if (std::optional<std::string> dos = DosFromNative(cwd)) {
            state.currentDrive = (*dos)[0];
            state.currentFolders[state.currentDrive] = *dos;
        }
    }
}

std::vector<DriveMapping> DriveTable()
{
    return Loaded().drives;
}

std::optional<DriveMapping> FindDrive(char letter)
{
    if (letter >= 'a' && letter <= 'z')
        letter = static_cast<char>(letter - 32);
    for (const DriveMapping& drive : Loaded().drives) {
        if (drive.letter == letter)
            return drive;
    }
    return std::nullopt;
}

int GetDosDriveType(int drive)
{
    if (drive < 1 || drive > 26)
        return kDriveUnknown;
    std::optional<DriveMapping> mapping = FindDrive(static_cast<char>('A' + drive - 1));
    if (!mapping)
        return kDriveUnknown;
    return IsFolder(mapping->nativeRoot) ? mapping->type : kDriveNoRoot;
}

// ---------------------------------------------------------------------------------------------
// Paths and names

namespace {

// Adds one component of a path to `parts`, folding "." and ".." as paths do (".." above the
// root stays at the root).
template <typename Part> void AddComponent(std::vector<Part>& parts, Part part)
{
    if (part.empty() || part == ".")
        return;
    if (part == "..") {
        if (!parts.empty())
            parts.pop_back();
        return;
    }
    parts.push_back(std::move(part));
}

} // namespace

std::string FullDosPath(std::string_view dosPath)
{
    State& state = Loaded();
    // A zero byte would cut the native path short and name another file.
    if (dosPath.find('\0') != std::string_view::npos)
        return {};
    std::string path(dosPath);
    for (char& c : path) {
        if (c == '/')
            c = '\\'; // "/" is never the second byte of a double-byte character
    }
    char letter = state.currentDrive;
    std::string_view rest = path;
    if (rest.size() >= 2 && rest[1] == ':') {
        unsigned char first = static_cast<unsigned char>(rest[0]);
        if (!std::isalpha(first))
            return {};
        letter = static_cast<char>(std::toupper(first));
        rest.remove_prefix(2);
    }
    if (!FindDrive(letter))
        return {};

    std::vector<std::string_view> parts;
    std::string base;
    // A bare drive is its root by the system's convention; an empty path is the current folder.
    bool relative = rest.empty() ? path.empty() : rest.front() != '\\';
    if (relative) {
        auto it = state.currentFolders.find(letter);
        base = it != state.currentFolders.end() ? it->second : std::string(1, letter) + ":\\";
        parts = Components(base);
    }
    std::size_t start = 0;
    while (start < rest.size()) {
        std::size_t slash = FindChar(rest, '\\', start);
        std::size_t end = slash == std::string_view::npos ? rest.size() : slash;
        AddComponent(parts, rest.substr(start, end - start));
        start = end + 1;
    }
    std::string full(1, letter);
    full += ":\\";
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i > 0)
            full += '\\';
        full.append(parts[i]);
    }
    return full;
}

std::optional<std::string> NativeFromDos(std::string_view dosPath)
{
    std::optional<Resolved> resolved = Resolve(dosPath);
    if (!resolved)
        return std::nullopt;
    return resolved->native;
}

std::optional<std::string> DosFromNative(std::string_view nativePath)
{
    State& state = Loaded();
    std::string path(nativePath);
    if (path.empty() || path.find('\0') != std::string::npos)
        return std::nullopt;
    if (path.front() != '/') {
        char cwd[PATH_MAX];
        if (!::getcwd(cwd, sizeof cwd))
            return std::nullopt;
        path = JoinNative(cwd, path);
    }
    std::vector<std::string> parts;
    for (std::size_t start = 1; start <= path.size();) {
        std::size_t slash = path.find('/', start);
        std::size_t end = slash == std::string::npos ? path.size() : slash;
        AddComponent(parts, path.substr(start, end - start));
        start = end + 1;
    }
    std::string normal;
    for (const std::string& part : parts)
        normal += "/" + part;
    if (normal.empty())
        normal = "/";

    // The drive whose root is the longest prefix, by its own or its resolved root.
    const DriveMapping* best = nullptr;
    std::size_t bestLength = 0;
    std::string bestRoot;
    for (std::size_t i = 0; i < state.drives.size(); ++i) {
        for (const std::string& root : { state.drives[i].nativeRoot, state.realRoots[i] }) {
            bool holds = root == "/" || normal == root
                || (normal.size() > root.size() && normal.compare(0, root.size(), root) == 0
                    && normal[root.size()] == '/');
            std::size_t length = root == "/" ? 0 : root.size();
            if (holds && (!best || length > bestLength)) {
                best = &state.drives[i];
                bestLength = length;
                bestRoot = root;
            }
        }
    }
    if (!best)
        return std::nullopt;
    std::string dos(1, best->letter);
    dos += ":\\";
    std::string native = bestRoot;
    std::string below = normal.substr(bestLength);
    bool first = true;
    for (std::size_t start = 1; start <= below.size() && !below.empty();) {
        std::size_t slash = below.find('/', start);
        std::size_t end = slash == std::string::npos ? below.size() : slash;
        std::string part = below.substr(start, end - start);
        start = end + 1;
        if (part.empty())
            continue;
        std::shared_ptr<const FolderNames> names = NamesOf(native);
        auto it = names->byNative.find(part);
        if (it == names->byNative.end())
            return std::nullopt;
        if (!first)
            dos += '\\';
        dos += names->aliases[it->second];
        first = false;
        native = JoinNative(native, part);
    }
    return dos;
}

std::string LongNameOf(std::string_view dosPath)
{
    std::optional<Resolved> resolved = Resolve(dosPath);
    if (!resolved || !resolved->exists)
        return {};
    struct stat st;
    if (::lstat(resolved->native.c_str(), &st) != 0)
        return {};
    return resolved->longName;
}

std::string LongNameFromNative(std::string_view native)
{
    return IsAscii(native) ? std::string(native) : Cp932FromUtf8(native);
}

std::string LongDosPath(std::string_view dosPath)
{
    std::optional<Resolved> resolved = Resolve(dosPath);
    return resolved ? resolved->longPath : std::string(dosPath);
}

// ---------------------------------------------------------------------------------------------
// Directory search and file status

namespace {

// Whether a search with `attributeMask` lists an entry: folders, hidden and system entries only
// when their bit is asked for.
bool Wanted(unsigned attributes, unsigned attributeMask)
{
    const unsigned special = kDosDirectory | kDosHidden | kDosSystem;
    return (attributes & special & ~attributeMask) == 0;
}

// Whether an entry of this d_type may be a folder or a link to one.
bool MayBeFolder(unsigned char type)
{
    return type == DT_DIR || type == DT_LNK || type == DT_UNKNOWN;
}

// Which entries a listing looks at: all, or only those that may be folders (the folder tree asks
// for nothing else, and a folder of 20,000 files then costs it no status and attribute calls).
enum class Looked { Every, FoldersOnly };

// The entries of an existing native folder that a search with the pattern and the attribute mask
// lists, "." and ".." excepted, in the order of the file system; each is handed to `take` with
// its status (for a link, its target's).
// What a listing learns of one entry from the file system: its status (a link's target's) and
// its stored attributes.
struct EntryLook {
    bool ok = false; // false: the entry could not be looked at and is not listed
    struct stat st { };
    bool isLink = false;
    bool dangling = false;
    std::optional<unsigned> stored;
    std::optional<EntryTimes> times;
};

FileTime TimeOf(const struct timespec& time)
{
    return { static_cast<std::int64_t>(time.tv_sec), time.tv_nsec };
}

// The times of an entry whose own status is `own` (its lstat) and whose listed status is
// `look.st` (a link's target's): only a regular file or a link to one has them.
std::optional<EntryTimes> ListedTimes(const struct stat& own, const EntryLook& look)
{
    if (look.dangling || !S_ISREG(look.st.st_mode))
        return std::nullopt;
    EntryTimes times { TimeOf(look.st.st_mtim), TimeOf(look.st.st_ctim) };
    if (look.isLink) {
        times.modified = std::max(times.modified, TimeOf(own.st_mtim));
        times.changed = std::max(times.changed, TimeOf(own.st_ctim));
    }
    return times;
}

// Folders of at least this many entries per thread are looked at on several threads at once.
constexpr std::size_t kLooksPerThread = 2048;
constexpr std::size_t kLookThreads = 4;

// Looks at the entries `indexes` of the native folder whose names are `names` (`stats` holds their
// lstats where NamesOf took them). The calls for one entry do not depend on any other's, and in a
// folder of 20,000 files they are most of the read, so a large folder is shared out among a few
// threads; should a thread not start, its share is looked at here.
std::vector<EntryLook> LookAt(const std::string& native, const FolderNames& names,
    const std::vector<EntryStat>& stats, const std::vector<std::size_t>& indexes)
{
    std::vector<EntryLook> looks(indexes.size());
    auto lookAt = [&](std::size_t from, std::size_t to) {
        bool noAttributes = false;
        for (std::size_t n = from; n < to; ++n) {
            const std::size_t i = indexes[n];
            EntryLook& look = looks[n];
            const std::string path = JoinNative(native, names.natives[i]);
            if (!stats.empty()) {
                if (!stats[i].ok)
                    continue;
                look.st = stats[i].st;
            } else if (::lstat(path.c_str(), &look.st) != 0) {
                continue;
            }
            const struct stat own = look.st;
            FollowForListing(path, look.st, look.isLink, look.dangling);
            look.times = ListedTimes(own, look);
            look.ok = true;
            if (!noAttributes && !look.dangling)
                look.stored = StoredAttributes(path, &noAttributes);
        }
    };
    const std::size_t count = indexes.size();
    const std::size_t threads = std::clamp<std::size_t>(count / kLooksPerThread, 1, kLookThreads);
    const std::size_t share = (count + threads - 1) / threads;
    std::vector<std::thread> helpers;
    for (std::size_t t = 1; t < threads; ++t) {
        const std::size_t from = std::min(t * share, count);
        const std::size_t to = std::min(from + share, count);
        try {
            helpers.emplace_back(lookAt, from, to);
        } catch (const std::system_error&) {
            lookAt(from, to);
        }
    }
    lookAt(0, std::min(share, count));
    for (std::thread& helper : helpers)
        helper.join();
    return looks;
}

template <typename Take>
void ListEntries(const std::string& native, std::string_view pattern, unsigned attributeMask,
    Take take, Looked looked = Looked::Every)
{
    std::vector<EntryStat> stats;
    std::shared_ptr<const FolderNames> names = NamesOf(native, &stats);
    std::vector<std::size_t> indexes;
    for (std::size_t i = 0; i < names->natives.size(); ++i) {
        if ((looked == Looked::Every || MayBeFolder(names->types[i]))
            && MatchesDosWildcard(pattern, names->aliases[i]))
            indexes.push_back(i);
    }
    const std::vector<EntryLook> looks = LookAt(native, *names, stats, indexes);
    for (std::size_t n = 0; n < indexes.size(); ++n) {
        const EntryLook& look = looks[n];
        const std::size_t i = indexes[n];
        if (!look.ok)
            continue;
        DosDirEntry entry;
        entry.attributes = AttributesOf(look.st, names->natives[i], look.stored);
        if (!Wanted(entry.attributes, attributeMask))
            continue;
        entry.size = S_ISDIR(look.st.st_mode) ? 0 : static_cast<std::uint64_t>(look.st.st_size);
        entry.modified = DateTimeOf(look.st.st_mtim);
        entry.times = look.times;
        entry.name = names->aliases[i];
        entry.longName = names->longNames[i];
        entry.nativeName = names->natives[i];
        entry.isLink = look.isLink;
        entry.isDanglingLink = look.dangling;
        take(std::move(entry), look.st);
    }
}

// Whether the folder link counts of the file system that holds the native path count the
// subfolders (two for a folder without any): ext2 to ext4, XFS and tmpfs. Others (btrfs keeps 1,
// network and fuse file systems report what they like) say nothing by them.
bool LinksCountSubfolders(const std::string& native)
{
    struct statfs fs;
    if (::statfs(native.c_str(), &fs) != 0)
        return false;
    constexpr unsigned long kExt = 0xEF53;
    constexpr unsigned long kXfs = 0x58465342;
    constexpr unsigned long kTmpfs = 0x01021994;
    const auto type = static_cast<unsigned long>(fs.f_type);
    return type == kExt || type == kXfs || type == kTmpfs;
}

// Whether the existing native folder, of status `st`, holds a folder that FindFiles would list:
// entries are taken in the order the file system gives them and the look stops at the first
// folder (or link to one) that is not hidden by its name or its stored bits and not a system
// entry. Where the link counts count subfolders (`linksCount`), a count of 2 answers without
// opening the folder; a link to a folder is then not seen. Nothing of the folder is kept in the
// alias cache, so a tree asking this of thousands of folders does not crowd the cache out.
bool HoldsListedSubfolder(const std::string& native, const struct stat& st, bool linksCount)
{
    if (linksCount && st.st_nlink == 2)
        return false;
    DIR* dir = ::opendir(native.c_str());
    if (!dir)
        return false;
    bool found = false;
    bool noAttributes = false;
    while (!found) {
        const dirent* entry = ::readdir(dir);
        if (!entry)
            break;
        const std::string_view name = entry->d_name;
        // ".", ".." and every name beginning with "." (hidden) are never listed as folders here.
        if (name.empty() || name.front() == '.')
            continue;
        const unsigned char type = entry->d_type;
        if (type != DT_DIR && type != DT_LNK && type != DT_UNKNOWN)
            continue;
        const std::string path = JoinNative(native, name);
        if (type != DT_DIR && !IsFolder(path))
            continue;
        std::optional<unsigned> stored;
        if (!noAttributes)
            stored = StoredAttributes(path, &noAttributes);
        if (stored && (*stored & (kDosHidden | kDosSystem)) != 0)
            continue;
        found = true;
    }
    ::closedir(dir);
    return found;
}

bool FitsPathLimit(const std::string& native)
{
    return native.size() < PATH_MAX;
}

} // namespace

std::vector<DosDirEntry> FindFiles(std::string_view dosPattern, unsigned attributeMask)
{
    std::vector<DosDirEntry> found;
    std::string full = FullDosPath(dosPattern);
    if (full.size() <= 3)
        return found;
    std::size_t slash = FindLastChar(full, '\\');
    std::string folder = full.substr(0, slash == 2 ? 3 : slash);
    std::string pattern = full.substr(slash + 1);
    std::optional<Resolved> resolved = Resolve(folder);
    if (!resolved || !resolved->exists)
        return found;
    const std::string& native = resolved->native;
    DIR* probe = ::opendir(native.c_str());
    if (!probe)
        return found;
    ::closedir(probe);

    if (folder.size() > 3 && (attributeMask & kDosDirectory)) {
        for (const char* dots : { ".", ".." }) {
            struct stat st;
            if (!MatchesDosWildcard(pattern, dots)
                || ::stat(JoinNative(native, dots).c_str(), &st) != 0)
                continue;
            DosDirEntry entry;
            entry.attributes = AttributesOf(st, dots, std::nullopt);
            entry.modified = DateTimeOf(st.st_mtim);
            entry.name = entry.longName = entry.nativeName = dots;
            if (Wanted(entry.attributes, attributeMask))
                found.push_back(std::move(entry));
        }
    }
    ListEntries(native, pattern, attributeMask,
        [&](DosDirEntry&& entry, const struct stat&) { found.push_back(std::move(entry)); });
    return found;
}

bool HasListedSubfolder(std::string_view dosFolder)
{
    std::optional<Resolved> resolved = Resolve(dosFolder);
    struct stat st;
    if (!resolved || !resolved->exists || ::stat(resolved->native.c_str(), &st) != 0
        || !S_ISDIR(st.st_mode))
        return false;
    return HoldsListedSubfolder(
        resolved->native, st, st.st_nlink == 2 && LinksCountSubfolders(resolved->native));
}

std::optional<std::string> NativeFolder(std::string_view dosPath)
{
    std::optional<Resolved> resolved = Resolve(dosPath);
    if (!resolved || !resolved->exists || !FitsPathLimit(resolved->native)
        || !IsFolder(resolved->native))
        return std::nullopt;
    return resolved->native;
}

std::vector<ListedSubfolder> ListSubfolders(const std::string& nativeFolder)
{
    std::vector<ListedSubfolder> subfolders;
    if (!FitsPathLimit(nativeFolder))
        return subfolders;
    // The file systems of the subfolders (the folder's own, but for mount points and links),
    // asked about once each, and only for a link count that could answer.
    std::unordered_map<dev_t, bool> countingSystems;
    auto linksCount = [&](const std::string& native, const struct stat& st) {
        if (st.st_nlink != 2)
            return false;
        auto [system, added] = countingSystems.try_emplace(st.st_dev, false);
        if (added)
            system->second = LinksCountSubfolders(native);
        return system->second;
    };
    ListEntries(
        nativeFolder, "*.*", kDosDirectory,
        [&](DosDirEntry&& entry, const struct stat& st) {
            if (!(entry.attributes & kDosDirectory))
                return;
            ListedSubfolder subfolder;
            subfolder.name = std::move(entry.name);
            std::string native = JoinNative(nativeFolder, entry.nativeName);
            if (FitsPathLimit(native)) {
                subfolder.hasSubfolders = HoldsListedSubfolder(native, st, linksCount(native, st));
                subfolder.native = std::move(native);
            }
            subfolders.push_back(std::move(subfolder));
        },
        Looked::FoldersOnly);
    return subfolders;
}

std::vector<FolderEntryName> FolderEntryNames(const std::string& nativeFolder)
{
    std::vector<FolderEntryName> entries;
    if (!FitsPathLimit(nativeFolder))
        return entries;
    const std::shared_ptr<const FolderNames> names = NamesOf(nativeFolder);
    entries.reserve(names->natives.size());
    for (std::size_t i = 0; i < names->natives.size(); ++i)
        entries.push_back({ names->aliases[i], names->natives[i] });
    return entries;
}

int GetFileStatus(std::string_view dosPath, DosFileStatus& status)
{
    std::optional<Resolved> resolved = Resolve(dosPath);
    if (!resolved || !resolved->exists)
        return -1;
    struct stat st;
    bool isLink = false;
    bool dangling = false;
    if (!StatForListing(resolved->native, st, isLink, dangling))
        return -1;
    bool isRoot = FullDosPath(dosPath).size() == 3;
    std::string name = isRoot ? std::string() : BaseName(resolved->native);
    status.attributes = AttributesOf(
        st, name, dangling ? std::nullopt : StoredAttributes(resolved->native, nullptr));
    status.size = S_ISDIR(st.st_mode) ? 0 : static_cast<std::uint64_t>(st.st_size);
    status.modified = DateTimeOf(st.st_mtim);
    return 0;
}

int GetFileAttributes(std::string_view dosPath)
{
    DosFileStatus status;
    if (GetFileStatus(dosPath, status) != 0)
        return -1;
    return static_cast<int>(status.attributes);
}

int SetFileAttributes(std::string_view dosPath, unsigned attributes)
{
    std::optional<Resolved> resolved = Resolve(dosPath);
    if (!resolved || !resolved->exists)
        return -1;
    const std::string& path = resolved->native;
    struct stat st;
    if (::stat(path.c_str(), &st) != 0)
        return -1;
    const std::string name = BaseName(path);
    const bool dotName = !name.empty() && name.front() == '.';
    const bool archiveByKind = S_ISREG(st.st_mode);
    const bool folder = S_ISDIR(st.st_mode);
    // A folder's read-only bit is stored, never taken from the owner's write permission: on DOS
    // it does not stop anyone writing into the folder, and copies into it must not fail.
    const unsigned wantedBits
        = attributes & (kDosHidden | kDosSystem | kDosArchive | (folder ? kDosReadOnly : 0u));
    // What the name and kind give without a stored value; a dot name is hidden whatever is kept.
    const bool needsStore = (wantedBits & (kDosSystem | kDosReadOnly))
        || ((wantedBits & kDosHidden) && !dotName)
        || (((wantedBits & kDosArchive) != 0) != archiveByKind);
    std::optional<unsigned> before = StoredAttributes(path, nullptr);
    const bool storeChanges = needsStore ? before != wantedBits : before.has_value();

    const mode_t oldMode = st.st_mode & 07777;
    // Clearing the bit gives the owner write permission back, on a folder too.
    const mode_t newMode = !(attributes & kDosReadOnly) ? (oldMode | S_IWUSR)
        : folder                                        ? oldMode
                                                        : (oldMode & ~S_IWUSR);
    if (storeChanges) {
        // Extended attributes of a file need its write permission; lend it for the change.
        bool lent = !(oldMode & S_IWUSR);
        if (lent && ::chmod(path.c_str(), oldMode | S_IWUSR) != 0)
            return -1;
        int result = 0;
        if (needsStore) {
            char text[16];
            int length = std::snprintf(text, sizeof text, "0x%02x", wantedBits);
            result = ::setxattr(
                path.c_str(), kAttributeName, text, static_cast<std::size_t>(length), 0);
        } else {
            result = ::removexattr(path.c_str(), kAttributeName);
            if (result != 0 && (errno == ENODATA || errno == ENOTSUP))
                result = 0;
        }
        if (result != 0) {
            if (lent)
                (void)::chmod(path.c_str(), oldMode);
            return -1;
        }
        if (lent && newMode == oldMode)
            return ::chmod(path.c_str(), oldMode) == 0 ? 0 : -1;
    }
    if (newMode != oldMode || storeChanges) {
        if (::chmod(path.c_str(), newMode) != 0)
            return -1;
    }
    return 0;
}

int SetFileModified(std::string_view dosPath, const DosDateTime& modified)
{
    if (modified.month < 1 || modified.month > 12 || modified.day < 1 || modified.day > 31
        || modified.hour < 0 || modified.hour > 23 || modified.minute < 0 || modified.minute > 59
        || modified.second < 0 || modified.second > 59)
        return -1;
    std::optional<Resolved> resolved = Resolve(dosPath);
    if (!resolved || !resolved->exists)
        return -1;
    std::tm local {};
    local.tm_year = modified.year - 1900;
    local.tm_mon = modified.month - 1;
    local.tm_mday = modified.day;
    local.tm_hour = modified.hour;
    local.tm_min = modified.minute;
    local.tm_sec = modified.second;
    local.tm_isdst = -1;
    time_t seconds = std::mktime(&local);
    if (seconds == static_cast<time_t>(-1))
        return -1;
    timespec times[2] = { { 0, UTIME_OMIT }, { seconds, 0 } };
    return ::utimensat(AT_FDCWD, resolved->native.c_str(), times, 0) == 0 ? 0 : -1;
}

// ---------------------------------------------------------------------------------------------
// Free space

int GetDiskFreeSpace(int drive, DiskFreeSpace& space)
{
    if (drive == 0)
        drive = GetCurrentDrive();
    if (GetDosDriveType(drive) < kDriveRemovable)
        return -1;
    std::optional<DriveMapping> mapping = FindDrive(static_cast<char>('A' + drive - 1));
    struct statvfs fs;
    if (::statvfs(mapping->nativeRoot.c_str(), &fs) != 0)
        return -1;
    space = ScaleFreeSpace(fs.f_blocks, fs.f_bavail, fs.f_frsize ? fs.f_frsize : fs.f_bsize);
    return 0;
}

// ---------------------------------------------------------------------------------------------
// Current drive and folders

int GetCurrentDrive()
{
    return Loaded().currentDrive - 'A' + 1;
}

int SetCurrentDrive(int drive)
{
    if (GetDosDriveType(drive) < kDriveRemovable)
        return -1;
    State& state = Loaded();
    state.currentDrive = static_cast<char>('A' + drive - 1);
    std::string folder;
    GetCurrentFolder(drive, folder); // drops a vanished folder
    FollowWorkingFolder(state);
    return 0;
}

int GetCurrentFolder(int drive, std::string& folder)
{
    State& state = Loaded();
    if (drive == 0)
        drive = state.currentDrive - 'A' + 1;
    if (GetDosDriveType(drive) < kDriveRemovable)
        return -1;
    const char letter = static_cast<char>('A' + drive - 1);
    std::string current = std::string(1, letter) + ":\\";
    auto it = state.currentFolders.find(letter);
    if (it != state.currentFolders.end()) {
        std::optional<Resolved> resolved = Resolve(it->second);
        if (resolved && resolved->exists && IsFolder(resolved->native))
            current = it->second;
        else
            state.currentFolders.erase(it);
    }
    folder = current;
    return 0;
}

int SetCurrentFolder(std::string_view dosPath)
{
    State& state = Loaded();
    std::string full = FullDosPath(dosPath);
    if (full.empty())
        return -1;
    std::optional<Resolved> resolved = Resolve(full);
    if (!resolved || !resolved->exists || !IsFolder(resolved->native))
        return -1;
    if (full[0] == state.currentDrive && ::chdir(resolved->native.c_str()) != 0)
        return -1;
    // Kept as DOS reports it: every component by its 8.3 name.
    state.currentFolders[full[0]] = resolved->dos;
    return 0;
}

// ---------------------------------------------------------------------------------------------
// Changing operations

int MakeFolder(std::string_view dosPath)
{
    std::optional<Resolved> resolved = Resolve(dosPath);
    if (!resolved || FullDosPath(dosPath).size() <= 3)
        return -1;
    return ::mkdir(resolved->native.c_str(), 0777) == 0 ? 0 : -1;
}

int RemoveFolder(std::string_view dosPath)
{
    std::optional<Resolved> resolved = Resolve(dosPath);
    if (!resolved || !resolved->exists || FullDosPath(dosPath).size() <= 3)
        return -1;
    struct stat st;
    if (::lstat(resolved->native.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return -1;
    return ::rmdir(resolved->native.c_str()) == 0 ? 0 : -1;
}

int RenameFile(std::string_view fromDosPath, std::string_view toDosPath)
{
    std::optional<Resolved> from = Resolve(fromDosPath);
    std::optional<Resolved> to = Resolve(toDosPath);
    if (!from || !to || !from->exists || FullDosPath(fromDosPath).size() <= 3
        || FullDosPath(toDosPath).size() <= 3)
        return -1;
    struct stat source;
    struct stat target;
    if (::lstat(from->native.c_str(), &source) != 0)
        return -1;
    if (::lstat(to->native.c_str(), &target) == 0) {
        // The new name may be another spelling of the same entry: nothing to do.
        return source.st_dev == target.st_dev && source.st_ino == target.st_ino ? 0 : -1;
    }
    // Never replace an entry that appeared meanwhile.
    if (::renameat2(AT_FDCWD, from->native.c_str(), AT_FDCWD, to->native.c_str(), RENAME_NOREPLACE)
        == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS)
        return -1;
    if (::lstat(to->native.c_str(), &target) == 0)
        return -1;
    return ::rename(from->native.c_str(), to->native.c_str()) == 0 ? 0 : -1;
}

bool IsPlainName(std::string_view cp932Name)
{
    if (cp932Name.empty() || cp932Name == "." || cp932Name == ".."
        || cp932Name.find('\0') != std::string_view::npos)
        return false;
    return FindChar(cp932Name, '\\') == std::string_view::npos
        && FindChar(cp932Name, '/') == std::string_view::npos;
}

int RenameToName(std::string_view dosPath, std::string_view cp932Name)
{
    if (!IsPlainName(cp932Name))
        return -1;
    std::optional<Resolved> from = Resolve(dosPath);
    if (!from || !from->exists || FullDosPath(dosPath).size() <= 3)
        return -1;
    const std::string folder = from->native.substr(0, from->native.rfind('/'));
    const std::string wanted = NativeFromCp932(cp932Name);
    if (BaseName(from->native) == wanted)
        return 0;
    struct stat source;
    if (::lstat(from->native.c_str(), &source) != 0)
        return -1;
    // The name as a DOS path finds the entry that already answers to it; only the entry itself
    // may (a new letter case of its own name).
    std::string sibling = FullDosPath(dosPath);
    sibling.resize(FindLastChar(sibling, '\\') + 1);
    std::optional<Resolved> to = Resolve(sibling + std::string(cp932Name));
    struct stat target;
    if (to && to->exists && ::lstat(to->native.c_str(), &target) == 0
        && (target.st_dev != source.st_dev || target.st_ino != source.st_ino))
        return -1;
    const std::string destination = JoinNative(folder.empty() ? "/" : folder, wanted);
    if (::renameat2(AT_FDCWD, from->native.c_str(), AT_FDCWD, destination.c_str(), RENAME_NOREPLACE)
        == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS)
        return -1;
    if (::lstat(destination.c_str(), &target) == 0)
        return -1;
    return ::rename(from->native.c_str(), destination.c_str()) == 0 ? 0 : -1;
}

int DeleteFile(std::string_view dosPath)
{
    std::optional<Resolved> resolved = Resolve(dosPath);
    if (!resolved || !resolved->exists)
        return -1;
    struct stat st;
    if (::lstat(resolved->native.c_str(), &st) != 0 || S_ISDIR(st.st_mode))
        return -1;
    // A read-only file is not deleted, as DOS refuses it; a link goes whatever it points to.
    if (!S_ISLNK(st.st_mode) && !(st.st_mode & S_IWUSR))
        return -1;
    return ::unlink(resolved->native.c_str()) == 0 ? 0 : -1;
}

// ---------------------------------------------------------------------------------------------
// Symbolic links

bool IsSymbolicLink(std::string_view dosPath)
{
    std::optional<Resolved> resolved = Resolve(dosPath);
    struct stat st;
    return resolved && resolved->exists && ::lstat(resolved->native.c_str(), &st) == 0
        && S_ISLNK(st.st_mode);
}

int ReadSymbolicLink(std::string_view dosPath, std::string& nativeTarget)
{
    std::optional<Resolved> resolved = Resolve(dosPath);
    if (!resolved || !resolved->exists)
        return -1;
    std::string buffer(PATH_MAX, '\0');
    ssize_t length = ::readlink(resolved->native.c_str(), buffer.data(), buffer.size());
    if (length < 0 || static_cast<std::size_t>(length) >= buffer.size())
        return -1;
    buffer.resize(static_cast<std::size_t>(length));
    nativeTarget = buffer;
    return 0;
}

int MakeSymbolicLink(std::string_view nativeTarget, std::string_view dosPath)
{
    std::optional<Resolved> resolved = Resolve(dosPath);
    if (!resolved || nativeTarget.empty() || nativeTarget.find('\0') != std::string_view::npos)
        return -1;
    return ::symlink(std::string(nativeTarget).c_str(), resolved->native.c_str()) == 0 ? 0 : -1;
}

int RemoveSymbolicLink(std::string_view dosPath)
{
    if (!IsSymbolicLink(dosPath))
        return -1;
    return ::unlink(NativeFromDos(dosPath)->c_str()) == 0 ? 0 : -1;
}

} // namespace platform
