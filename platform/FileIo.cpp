#include "platform/FileIo.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <linux/fs.h>
#include <optional>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

// The injected write fault of the tests: the failure and the bytes still allowed.
struct WriteFault {
    WriteStatus failure = WriteStatus::Failed;
    std::uint64_t allowed = 0;
};
std::optional<WriteFault>& InjectedFault()
{
    static std::optional<WriteFault> fault;
    return fault;
}

// How many of `size` bytes the injected fault lets through.
std::size_t Allowance(std::size_t size)
{
    const std::optional<WriteFault>& fault = InjectedFault();
    if (!fault)
        return size;
    return fault->allowed < size ? static_cast<std::size_t>(fault->allowed) : size;
}

void Spend(std::size_t bytes)
{
    if (std::optional<WriteFault>& fault = InjectedFault())
        fault->allowed -= bytes;
}

WriteStatus StatusOfErrno(int error)
{
    return error == ENOSPC || error == EDQUOT ? WriteStatus::DiskFull : WriteStatus::Failed;
}

NativeKind KindOf(mode_t mode)
{
    if (S_ISREG(mode))
        return NativeKind::File;
    if (S_ISDIR(mode))
        return NativeKind::Folder;
    if (S_ISLNK(mode))
        return NativeKind::Link;
    return NativeKind::Other;
}

std::string FolderOf(const std::string& path)
{
    std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : path.substr(0, slash == 0 ? 1 : slash);
}

} // namespace

NativeStatus GetNativeStatus(const std::string& native, Links links)
{
    NativeStatus status;
    struct stat st { };
    const int result
        = links == Links::Follow ? ::stat(native.c_str(), &st) : ::lstat(native.c_str(), &st);
    if (result != 0)
        return status;
    status.kind = KindOf(st.st_mode);
    status.size = S_ISREG(st.st_mode) ? static_cast<std::uint64_t>(st.st_size) : 0;
    status.identity
        = { static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino) };
    status.modified = { static_cast<std::int64_t>(st.st_mtim.tv_sec), st.st_mtim.tv_nsec };
    status.mode = st.st_mode & 07777;
    return status;
}

bool IsSameFile(const std::string& first, const std::string& second)
{
    NativeStatus a = GetNativeStatus(first);
    NativeStatus b = GetNativeStatus(second);
    return a.kind != NativeKind::Missing && b.kind != NativeKind::Missing
        && a.identity == b.identity;
}

std::string ResolvedPath(const std::string& native)
{
    char* resolved = ::realpath(native.c_str(), nullptr);
    if (!resolved)
        return native;
    std::string path = resolved;
    std::free(resolved);
    return path;
}

// --- SourceFile ---------------------------------------------------------------------------

SourceFile::~SourceFile()
{
    if (fd_ >= 0)
        ::close(fd_);
}

bool SourceFile::Open(const std::string& native)
{
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = ::open(native.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat st { };
    if (fd_ >= 0 && (::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode))) {
        ::close(fd_);
        fd_ = -1;
    }
    return fd_ >= 0;
}

long SourceFile::Read(char* buffer, std::size_t size)
{
    for (;;) {
        ssize_t got = ::read(fd_, buffer, size);
        if (got >= 0)
            return static_cast<long>(got);
        if (errno != EINTR)
            return -1;
    }
}

// --- ReplacementFile ----------------------------------------------------------------------

ReplacementFile::~ReplacementFile()
{
    Abandon();
}

CreateStatus ReplacementFile::Create(
    const std::string& destination, unsigned mode, Placement placement)
{
    Abandon();
    destination_ = destination;
    placement_ = placement;
    const std::string folder = FolderOf(destination);
    const mode_t bits = static_cast<mode_t>(mode & 0777);
    if (placement == Placement::NewFile) {
        fd_ = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, bits);
        if (fd_ >= 0)
            return CreateStatus::Created;
        if (errno == ENOSPC || errno == EDQUOT)
            return CreateStatus::DiskFull;
        // File systems without nameless files take a named one.
        if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL && errno != ENOENT)
            return CreateStatus::CannotCreate;
    }
    // A short hidden name, so that a destination whose own name is as long as a name may be still
    // has room for its temporary file; made with its permission bits at once.
    static unsigned counter = 0;
    static const std::string process = std::to_string(::getpid());
    const std::string stem = folder + "/.~korva" + process + "_";
    for (int attempt = 0; attempt < 1000; ++attempt) {
        std::string temporary = stem + std::to_string(counter++);
        fd_ = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, bits);
        if (fd_ >= 0) {
            temporary_ = temporary;
            return CreateStatus::Created;
        }
        if (errno != EEXIST)
            return errno == ENOSPC || errno == EDQUOT ? CreateStatus::DiskFull
                                                      : CreateStatus::CannotCreate;
    }
    return CreateStatus::CannotCreate;
}

WriteStatus ReplacementFile::Write(const char* data, std::size_t size)
{
    std::size_t done = 0;
    while (done < size) {
        const std::size_t allowed = Allowance(size - done);
        if (allowed == 0)
            return InjectedFault()->failure;
        ssize_t put = ::write(fd_, data + done, allowed);
        if (put < 0) {
            if (errno == EINTR)
                continue;
            return StatusOfErrno(errno);
        }
        // A write that makes no progress has found the disk full.
        if (put == 0)
            return WriteStatus::DiskFull;
        Spend(static_cast<std::size_t>(put));
        done += static_cast<std::size_t>(put);
    }
    return WriteStatus::Written;
}

bool ReplacementFile::Clone(const SourceFile& source)
{
    if (InjectedFault())
        return false;
    return ::ioctl(fd_, FICLONE, source.Descriptor()) == 0;
}

WriteStatus ReplacementFile::CopyChunk(
    SourceFile& source, std::size_t size, std::size_t& copied, bool& unsupported)
{
    copied = 0;
    unsupported = false;
    const std::size_t allowed = Allowance(size);
    if (allowed == 0 && size > 0)
        return InjectedFault()->failure;
    for (;;) {
        ssize_t moved = ::copy_file_range(source.Descriptor(), nullptr, fd_, nullptr, allowed, 0);
        if (moved >= 0) {
            copied = static_cast<std::size_t>(moved);
            Spend(copied);
            return WriteStatus::Written;
        }
        if (errno == EINTR)
            continue;
        // Between file systems on old kernels, on special files and where the file system
        // declines, the copy goes through the program's own buffer.
        if (errno == EXDEV || errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP
            || errno == ENOTSUP || errno == EBADF) {
            unsupported = true;
            return WriteStatus::Failed;
        }
        return StatusOfErrno(errno);
    }
}

WriteStatus ReplacementFile::Commit(const FileTime& modified)
{
    const timespec times[2]
        = { { 0, UTIME_OMIT }, { static_cast<time_t>(modified.seconds), modified.nanoseconds } };
    WriteStatus status = WriteStatus::Written;
    if (::futimens(fd_, times) != 0)
        status = WriteStatus::Failed;
    if (status == WriteStatus::Written && placement_ == Placement::Replace && ::fdatasync(fd_) != 0)
        status = StatusOfErrno(errno);
    if (status == WriteStatus::Written)
        status = Place();
    // A network file system may report a failed write only when the file is closed; a named file
    // is closed before it takes the destination's place, a nameless one needs its descriptor to
    // be linked.
    if (fd_ >= 0) {
        const int closed = ::close(fd_);
        fd_ = -1;
        if (status == WriteStatus::Written && closed != 0 && errno != EINTR)
            status = StatusOfErrno(errno);
    }
    if (status == WriteStatus::Written) {
        temporary_.clear();
        return status;
    }
    Abandon();
    return status;
}

// Gives the content the destination's name: a nameless file is linked there (which fails when
// the name exists), a named one is closed and renamed over it, or to it only while it is free.
WriteStatus ReplacementFile::Place()
{
    if (temporary_.empty()) {
        const std::string self = "/proc/self/fd/" + std::to_string(fd_);
        return ::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, destination_.c_str(), AT_SYMLINK_FOLLOW)
                == 0
            ? WriteStatus::Written
            : StatusOfErrno(errno);
    }
    const int closed = ::close(fd_);
    fd_ = -1;
    if (closed != 0 && errno != EINTR)
        return StatusOfErrno(errno);
    int renamed = 0;
    if (placement_ == Placement::NewFile) {
        renamed = ::renameat2(
            AT_FDCWD, temporary_.c_str(), AT_FDCWD, destination_.c_str(), RENAME_NOREPLACE);
        // File systems without the flag: the name is checked just before instead.
        if (renamed != 0 && (errno == EINVAL || errno == ENOSYS)) {
            struct stat st { };
            renamed = ::lstat(destination_.c_str(), &st) == 0
                ? -1
                : ::rename(temporary_.c_str(), destination_.c_str());
        }
    } else {
        renamed = ::rename(temporary_.c_str(), destination_.c_str());
    }
    return renamed == 0 ? WriteStatus::Written : StatusOfErrno(errno);
}

void ReplacementFile::Abandon()
{
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    if (!temporary_.empty()) {
        ::unlink(temporary_.c_str());
        temporary_.clear();
    }
}

WriteStatus CopyLink(const std::string& source, const std::string& destination, Placement placement)
{
    std::string target(PATH_MAX, '\0');
    ssize_t length = ::readlink(source.c_str(), target.data(), target.size());
    if (length < 0 || static_cast<std::size_t>(length) >= target.size())
        return WriteStatus::Failed;
    target.resize(static_cast<std::size_t>(length));
    if (placement == Placement::NewFile)
        return ::symlink(target.c_str(), destination.c_str()) == 0 ? WriteStatus::Written
                                                                   : StatusOfErrno(errno);
    // A link replaces the old entry in one rename, as a file does.
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string temporary = FolderOf(destination) + "/.~korvalink" + std::to_string(::getpid())
            + "_" + std::to_string(attempt);
        if (::symlink(target.c_str(), temporary.c_str()) != 0) {
            if (errno == EEXIST)
                continue;
            return StatusOfErrno(errno);
        }
        if (::rename(temporary.c_str(), destination.c_str()) == 0)
            return WriteStatus::Written;
        const int error = errno;
        ::unlink(temporary.c_str());
        return StatusOfErrno(error);
    }
    return WriteStatus::Failed;
}

int MakeNativeFolder(const std::string& native)
{
    return ::mkdir(native.c_str(), 0777) == 0 ? 0 : -1;
}

int RemoveNativeFolder(const std::string& native)
{
    struct stat st { };
    if (::lstat(native.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return -1;
    return ::rmdir(native.c_str()) == 0 ? 0 : -1;
}

int DeleteNativeEntry(const std::string& native)
{
    struct stat st { };
    if (::lstat(native.c_str(), &st) != 0 || S_ISDIR(st.st_mode))
        return -1;
    return ::unlink(native.c_str()) == 0 ? 0 : -1;
}

bool FlushFileSystem(const std::string& native)
{
    int fd = ::open(native.c_str(), O_RDONLY | O_CLOEXEC | O_DIRECTORY);
    if (fd < 0)
        fd = ::open(native.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool flushed = ::syncfs(fd) == 0;
    ::close(fd);
    return flushed;
}

int SetNativeModified(const std::string& native, const FileTime& modified)
{
    const timespec times[2]
        = { { 0, UTIME_OMIT }, { static_cast<time_t>(modified.seconds), modified.nanoseconds } };
    return ::utimensat(AT_FDCWD, native.c_str(), times, 0) == 0 ? 0 : -1;
}

// --- ScopedWriteFault ---------------------------------------------------------------------

ScopedWriteFault::ScopedWriteFault(WriteStatus failure, std::uint64_t bytes)
{
    InjectedFault() = WriteFault { failure, bytes };
}

ScopedWriteFault::~ScopedWriteFault()
{
    InjectedFault().reset();
}

} // namespace platform
