#include "platform/Trash.h"

#include "platform/FileIo.h"
#include "platform/Text.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

std::string HomeTrash()
{
    const char* data = std::getenv("XDG_DATA_HOME");
    if (data && *data == '/')
        return std::string(data) + "/Trash";
    const char* home = std::getenv("HOME");
    return std::string(home && *home ? home : "") + "/.local/share/Trash";
}

std::string FolderOf(const std::string& path)
{
    std::size_t slash = path.rfind('/');
    return slash == std::string::npos || slash == 0 ? "/" : path.substr(0, slash);
}

std::string NameOf(const std::string& path)
{
    std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The absolute path of `native` with its folder's links resolved and the last component kept as
// it is (a link is trashed itself, not what it points to).
std::string AbsoluteEntryPath(const std::string& native)
{
    std::string path = native;
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return ResolvedPath(FolderOf(path[0] == '/' ? path : ResolvedPath(".") + "/" + path)) + "/"
        + NameOf(path);
}

std::uint64_t DeviceOf(const std::string& native, Links links = Links::Follow)
{
    return GetNativeStatus(native, links).identity.device;
}

// The mount point of the file system holding the folder: the highest folder above it on the
// same device.
std::string TopDirectory(const std::string& folder)
{
    const std::uint64_t device = DeviceOf(folder);
    std::string top = folder;
    while (top != "/") {
        std::string parent = FolderOf(top);
        if (DeviceOf(parent) != device)
            break;
        top = parent;
    }
    return top;
}

// Makes `folder` (mode 0700) unless it exists as a real folder owned by this user; true when it
// is usable.
bool MakeOwnFolder(const std::string& folder)
{
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        return false;
    struct stat st { };
    return ::lstat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid();
}

bool MakeTrashFolders(const std::string& trash)
{
    return MakeOwnFolder(trash) && MakeOwnFolder(trash + "/files")
        && MakeOwnFolder(trash + "/info");
}

bool MakeFolders(const std::string& folder)
{
    if (folder.empty() || folder == "/")
        return true;
    struct stat st { };
    if (::stat(folder.c_str(), &st) == 0)
        return S_ISDIR(st.st_mode);
    return MakeFolders(FolderOf(folder)) && (::mkdir(folder.c_str(), 0700) == 0 || errno == EEXIST);
}

// The trash directory for an entry in `folder` (absolute, resolved).
std::string TrashFor(const std::string& folder)
{
    const std::string home = HomeTrash();
    // The home trash serves the file system it lies on; its parents may not exist yet.
    std::string homeBase = home;
    while (GetNativeStatus(homeBase).kind == NativeKind::Missing && homeBase != "/")
        homeBase = FolderOf(homeBase);
    if (DeviceOf(homeBase) == DeviceOf(folder)) {
        if (MakeFolders(FolderOf(home)) && MakeTrashFolders(home))
            return home;
        return {};
    }
    const std::string top = TopDirectory(folder);
    const std::string uid = std::to_string(::getuid());
    const std::string shared = (top == "/" ? "" : top) + "/.Trash";
    struct stat st { };
    if (::lstat(shared.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && (st.st_mode & S_ISVTX)
        && MakeTrashFolders(shared + "/" + uid))
        return shared + "/" + uid;
    const std::string own = (top == "/" ? "" : top) + "/.Trash-" + uid;
    if (MakeTrashFolders(own))
        return own;
    return {};
}

// The path as the trash information file records it: bytes other than unreserved ones and "/"
// escaped as %XX.
std::string EscapedPath(const std::string& path)
{
    static const char* hex = "0123456789ABCDEF";
    std::string escaped;
    for (unsigned char c : path) {
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')
            || (c >= '0' && c <= '9') || c == '-' || c == '_' || c == '.' || c == '~' || c == '/';
        if (plain) {
            escaped += static_cast<char>(c);
        } else {
            escaped += '%';
            escaped += hex[c >> 4];
            escaped += hex[c & 15];
        }
    }
    return escaped;
}

std::string DeletionDate()
{
    std::time_t now = std::time(nullptr);
    std::tm local {};
    ::localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &local);
    return text;
}

// The longest name a file system takes, in bytes.
constexpr std::size_t kNameMax = 255;
constexpr std::string_view kInfoSuffix = ".trashinfo";
// An extension longer than this is cut with the rest of a name that is too long.
constexpr std::size_t kKeptExtension = 16;

// `name` cut to at most `room` bytes, keeping its last extension where that is short: the cut
// falls before a UTF-8 character, never inside one.
std::string Shortened(const std::string& name, std::size_t room)
{
    if (name.size() <= room)
        return name;
    const std::size_t dot = name.rfind('.');
    const bool keepsExtension
        = dot != std::string::npos && dot > 0 && name.size() - dot <= kKeptExtension;
    const std::string extension = keepsExtension ? name.substr(dot) : std::string();
    std::size_t cut = room - extension.size();
    while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80)
        --cut;
    return name.substr(0, cut) + extension;
}

// Trash name number `n` of `name` ("name", "name.2", ...), shortened so that its information
// file's name fits the file system; the information file keeps the real path.
std::string Candidate(const std::string& name, int n)
{
    const std::string number = n == 1 ? std::string() : "." + std::to_string(n);
    return Shortened(name, kNameMax - kInfoSuffix.size() - number.size()) + number;
}

// Creates info/NAME.trashinfo exclusively under the first free NAME and returns NAME; the file
// reserves it.
std::string ReserveName(const std::string& trash, const std::string& name, const std::string& info)
{
    for (int n = 1; n < 10000; ++n) {
        std::string candidate = Candidate(name, n);
        std::string infoPath = trash + "/info/" + candidate + std::string(kInfoSuffix);
        int fd = ::open(infoPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            return {};
        }
        struct stat st { };
        const bool free = ::lstat((trash + "/files/" + candidate).c_str(), &st) != 0;
        const bool written
            = free && ::write(fd, info.data(), info.size()) == static_cast<ssize_t>(info.size());
        const bool closed = ::close(fd) == 0;
        if (free && written && closed)
            return candidate;
        ::unlink(infoPath.c_str());
        if (!free)
            continue;
        return {};
    }
    return {};
}

} // namespace

std::string ShownTrashDirectory(const std::string& trash)
{
    const char* home = std::getenv("HOME");
    const std::string prefix = home && *home == '/' ? home : "";
    if (prefix.size() > 1 && trash.rfind(prefix + "/", 0) == 0)
        return Cp932FromUtf8("~" + trash.substr(prefix.size()));
    return Cp932FromUtf8(trash);
}

std::string TrashDirectoryFor(const std::string& native)
{
    return TrashFor(FolderOf(AbsoluteEntryPath(native)));
}

TrashResult MoveToTrash(const std::string& native)
{
    const std::string path = AbsoluteEntryPath(native);
    if (GetNativeStatus(path, Links::DoNotFollow).kind == NativeKind::Missing)
        return TrashResult::Failed;
    const std::string trash = TrashFor(FolderOf(path));
    if (trash.empty())
        return TrashResult::NoTrash;
    // A trash on a mounted file system records the path below its top directory.
    std::string recorded = path;
    if (trash != HomeTrash()) {
        const std::string top = TopDirectory(FolderOf(path));
        if (top != "/" && path.rfind(top + "/", 0) == 0)
            recorded = path.substr(top.size() + 1);
    }
    const std::string info
        = "[Trash Info]\nPath=" + EscapedPath(recorded) + "\nDeletionDate=" + DeletionDate() + "\n";
    const std::string name = ReserveName(trash, NameOf(path), info);
    if (name.empty())
        return TrashResult::Failed;
    if (::rename(path.c_str(), (trash + "/files/" + name).c_str()) == 0)
        return TrashResult::Trashed;
    const int error = errno;
    ::unlink((trash + "/info/" + name + std::string(kInfoSuffix)).c_str());
    // Another file system after all (a bind mount on the way): the trash cannot take it.
    return error == EXDEV ? TrashResult::NoTrash : TrashResult::Failed;
}

} // namespace platform
