#include "platform/ReplaceFile.h"

#include "platform/ExtendedAttributes.h"
#include "platform/TemporaryNames.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace platform {
namespace {

// Linux follows at most this many links in one path; a longer chain is taken for a loop.
constexpr int kMaxLinks = 40;

bool WriteAll(int fd, std::string_view bytes)
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        ssize_t put = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (put < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        done += static_cast<std::size_t>(put);
    }
    return true;
}

std::string FolderOf(const std::string& path)
{
    std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : path.substr(0, slash == 0 ? 1 : slash);
}

std::string NameOf(const std::string& path)
{
    std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool IsReadOnly(const std::string& path, const struct stat& st)
{
    return !(st.st_mode & S_IWUSR) || ::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0;
}

// Gives the new file `to` the user extended attributes of the old file `from` (the stored DOS
// attributes among them). True when all were carried over, also when there are none or the file
// system keeps none.
bool CopyUserAttributes(const std::string& from, int to)
{
    const AttributeCopy copied = CopyExtendedAttributes({ -1, from }, to, AttributeSet::User);
    return copied == AttributeCopy::Copied || copied == AttributeCopy::Unsupported;
}

// The permission bits the new file gets: the old file's, or 0666 less the umask for a new one.
mode_t NewFileMode(const struct stat* old)
{
    if (old)
        return old->st_mode & 07777;
    mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

} // namespace

std::string RewriteTarget(const std::string& file)
{
    std::string path = file;
    for (int links = 0; links <= kMaxLinks; ++links) {
        struct stat st { };
        if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
            return path;
        // Somebody else's link (in a folder that others may write, beside a store or a sample)
        // would send our content to a file of ours that it names, anywhere.
        if (st.st_uid != ::geteuid() && st.st_uid != 0)
            return {};
        char target[PATH_MAX];
        ssize_t length = ::readlink(path.c_str(), target, sizeof target);
        if (length <= 0 || length == static_cast<ssize_t>(sizeof target))
            return {};
        std::string next(target, static_cast<std::size_t>(length));
        path = next.front() == '/' ? next : FolderOf(path) + "/" + next;
    }
    return {};
}

namespace {

// A new content written and flushed beside the file it is to replace: in a file without a name
// where the file system has them, so that a process killed while it writes or flushes leaves
// nothing behind, else in one under a temporary name (which the lists hide and a later batch in
// the folder removes once its process has ended).
struct Prepared {
    int fd = -1; // the nameless file, until Name() links it
    std::string temp; // the named temporary file
    std::string target;
};

// Makes an entry under a free temporary name in `folder` with `make(path)` (0 or -1 with errno,
// as the system calls); returns its path, or an empty one when none could be made.
template <typename Make> std::string UnderFreeName(const std::string& folder, Make make)
{
    static std::atomic<unsigned> counter = 0;
    for (int attempt = 0; attempt < 1000; ++attempt) {
        std::string path = folder + "/" + TemporaryName(kTemporaryFileStem, counter++);
        if (make(path) == 0)
            return path;
        if (errno != EEXIST)
            break;
    }
    return {};
}

// Opens the file that takes the new content of `file`. Returns the descriptor or -1.
int OpenTemporary(Prepared& file)
{
    const std::string folder = FolderOf(file.target);
    // A nameless file is named through its /proc entry, which a chroot may lack.
    static const bool nameable = ::access("/proc/self/fd", X_OK) == 0;
    if (nameable) {
        file.fd = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
        if (file.fd >= 0 || (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL))
            return file.fd;
    }
    int fd = -1;
    file.temp = UnderFreeName(folder, [&](const std::string& path) {
        fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        return fd >= 0 ? 0 : -1;
    });
    return fd;
}

// Gives a nameless file a temporary name beside its target, for the rename over it.
bool Name(Prepared& file)
{
    if (file.fd < 0)
        return !file.temp.empty();
    const std::string self = "/proc/self/fd/" + std::to_string(file.fd);
    file.temp = UnderFreeName(FolderOf(file.target), [&](const std::string& path) {
        return ::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW);
    });
    ::close(file.fd);
    file.fd = -1;
    return !file.temp.empty();
}

// Removes what was prepared and not renamed.
void Discard(Prepared& file)
{
    if (file.fd >= 0)
        ::close(file.fd);
    if (!file.temp.empty())
        ::unlink(file.temp.c_str());
    file = {};
}

// Writes `bytes` to the file that is to replace `file` (its links followed) and flushes it:
// every step of a replacement but the naming and the rename.
ReplaceResult Prepare(const std::string& file, std::string_view bytes, Prepared& prepared)
{
    if (file.empty())
        return ReplaceResult::CannotCreate;
    prepared.target = RewriteTarget(file);
    if (prepared.target.empty())
        return ReplaceResult::CannotCreate;
    // Only a regular file is replaced: a folder, a device or a pipe under that name is never
    // renamed away.
    struct stat old { };
    const bool exists = ::stat(prepared.target.c_str(), &old) == 0;
    if (exists && !S_ISREG(old.st_mode))
        return ReplaceResult::CannotCreate;
    if (exists && IsReadOnly(prepared.target, old))
        return ReplaceResult::CannotCreate;
    const int fd = OpenTemporary(prepared);
    if (fd < 0)
        return ReplaceResult::CannotCreate;
    bool written = ::fchmod(fd, NewFileMode(exists ? &old : nullptr)) == 0
        && (!exists || CopyUserAttributes(prepared.target, fd)) && WriteAll(fd, bytes)
        && ::fsync(fd) == 0;
    // A named file is closed now; a nameless one stays open until it is named.
    if (prepared.fd < 0)
        written = (::close(fd) == 0) && written;
    if (!written) {
        Discard(prepared);
        return ReplaceResult::WriteFailed;
    }
    return ReplaceResult::Replaced;
}

// Flushes a folder, so that the renames in it reach the disk.
void FlushFolder(const std::string& folder)
{
    int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
}

} // namespace

ReplaceResult ReplaceFile(const std::string& file, std::string_view bytes)
{
    return ReplaceFiles({ { file, bytes } });
}

ReplaceResult ReplaceFiles(const std::vector<Replacement>& files)
{
    std::vector<Prepared> prepared(files.size());
    for (std::size_t n = 0; n < files.size(); ++n) {
        const ReplaceResult result = Prepare(files[n].file, files[n].bytes, prepared[n]);
        if (result != ReplaceResult::Replaced) {
            std::for_each(prepared.begin(), prepared.end(), Discard);
            return result;
        }
    }
    // Named only now that every content is on the disk, just before the renames.
    if (!std::all_of(prepared.begin(), prepared.end(), Name)) {
        std::for_each(prepared.begin(), prepared.end(), Discard);
        return ReplaceResult::CannotCreate;
    }
    // The last file vouches for the others: its old version goes before the first rename, so that
    // no new file ever stands beside it, not even between two renames.
    if (prepared.size() > 1)
        ::unlink(prepared.back().target.c_str());
    std::vector<std::string> folders;
    ReplaceResult result = ReplaceResult::Replaced;
    for (const Prepared& file : prepared) {
        if (result == ReplaceResult::Replaced
            && ::rename(file.temp.c_str(), file.target.c_str()) == 0) {
            const std::string folder = FolderOf(file.target);
            if (std::find(folders.begin(), folders.end(), folder) == folders.end())
                folders.push_back(folder);
            continue;
        }
        ::unlink(file.temp.c_str());
        result = ReplaceResult::CannotCreate;
    }
    // The renames themselves reach the disk with their folders, each flushed once.
    for (const std::string& folder : folders)
        FlushFolder(folder);
    return result;
}

RewriteLock::RewriteLock(const std::string& file)
{
    const std::string target = RewriteTarget(file);
    struct stat st { };
    if (target.empty() || (::stat(target.c_str(), &st) == 0 && !S_ISREG(st.st_mode)))
        return; // nothing that ReplaceFile would write
    // The lock file's name is cut where the file's own name is too long to take the dots and
    // ".lock"; two files that share a lock wait for each other, which costs nothing else.
    std::string name = NameOf(target);
    name.resize(std::min<std::size_t>(name.size(), NAME_MAX - 6));
    const std::string lock = FolderOf(target) + "/." + name + ".lock";
    fd_ = ::open(lock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0666);
    if (fd_ < 0)
        fd_ = ::open(lock.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd_ < 0)
        return;
    while (::flock(fd_, LOCK_EX) != 0) {
        if (errno != EINTR) {
            ::close(fd_);
            fd_ = -1;
            return;
        }
    }
}

RewriteLock::~RewriteLock()
{
    if (fd_ >= 0)
        ::close(fd_);
}

void IgnoreFileSizeLimitSignal()
{
    std::signal(SIGXFSZ, SIG_IGN);
}

} // namespace platform
