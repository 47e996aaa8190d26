#include "platform/FileIo.h"

#include "platform/ExtendedAttributes.h"
#include "platform/TemporaryNames.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <optional>
#include <sys/fsuid.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <sys/xattr.h>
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

// The injected step fault of the tests, with the bytes still to be read for a short read.
struct StepFault {
    FaultStep step = FaultStep::Read;
    std::uint64_t readable = 0;
};
std::optional<StepFault>& InjectedStep()
{
    static std::optional<StepFault> fault;
    return fault;
}

bool Injected(FaultStep step)
{
    return InjectedStep() && InjectedStep()->step == step;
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

// How many of `size` bytes a read may take before an injected short read ends the source.
std::size_t Readable(std::size_t size)
{
    if (!Injected(FaultStep::Read))
        return size;
    const std::uint64_t left = InjectedStep()->readable;
    return left < size ? static_cast<std::size_t>(left) : size;
}

void SpendRead(std::size_t bytes)
{
    if (Injected(FaultStep::Read))
        InjectedStep()->readable -= bytes;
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
    if (S_ISFIFO(mode))
        return NativeKind::Fifo;
    return NativeKind::Other;
}

NativeStatus StatusFrom(const struct stat& st)
{
    NativeStatus status;
    status.kind = KindOf(st.st_mode);
    status.size = S_ISREG(st.st_mode) ? static_cast<std::uint64_t>(st.st_size) : 0;
    status.identity
        = { static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino) };
    status.modified = { static_cast<std::int64_t>(st.st_mtim.tv_sec), st.st_mtim.tv_nsec };
    status.changed = { static_cast<std::int64_t>(st.st_ctim.tv_sec), st.st_ctim.tv_nsec };
    status.mode = st.st_mode & 07777;
    status.links = static_cast<std::uint64_t>(st.st_nlink);
    status.allocated = static_cast<std::uint64_t>(st.st_blocks) * 512;
    return status;
}

WriteStatus StatusOfAttributes(AttributeCopy copied)
{
    switch (copied) {
    case AttributeCopy::Copied:
    case AttributeCopy::Unsupported:
        return WriteStatus::Written;
    case AttributeCopy::DiskFull:
        return WriteStatus::DiskFull;
    case AttributeCopy::Failed:
        break;
    }
    return WriteStatus::Failed;
}

// The user that owns what this thread makes: asking to become an invalid user answers it.
uid_t FileSystemUser()
{
    return static_cast<uid_t>(::setfsuid(static_cast<uid_t>(-1)));
}

// The umask, read where reading it changes nothing (umask() itself sets it, if only for a moment,
// for every thread); all bits when it cannot be read, so that every file gets its bits set.
unsigned ProcessUmask()
{
    const int fd = ::open("/proc/self/status", O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return 0777;
    char text[4096];
    const ssize_t size = ::read(fd, text, sizeof text - 1);
    ::close(fd);
    if (size <= 0)
        return 0777;
    text[size] = '\0';
    const char* line = std::strstr(text, "\nUmask:");
    return line ? static_cast<unsigned>(std::strtoul(line + 7, nullptr, 8)) & 0777 : 0777;
}

bool SetTimes(int fd, const FileTime& modified)
{
    const timespec times[2]
        = { { 0, UTIME_OMIT }, { static_cast<time_t>(modified.seconds), modified.nanoseconds } };
    return ::futimens(fd, times) == 0;
}

// A hidden name in the folder that is free now: the stem, the process and a counter. Short, so
// that a destination whose own name is as long as a name may be still has room beside it.
template <typename Make> WriteStatus MakeUnderFreeName(std::string_view stem, Make make)
{
    static unsigned counter = 0;
    for (int attempt = 0; attempt < 1000; ++attempt) {
        const std::string name = TemporaryName(stem, counter++);
        if (make(name) == 0)
            return WriteStatus::Written;
        if (errno != EEXIST)
            return StatusOfErrno(errno);
    }
    return WriteStatus::Failed;
}

// Places an entry that `make(name)` makes (0 or -1 with errno, like the system calls) under
// `name` in the folder: made there directly when it is new, so that a name taken meanwhile is
// kept; otherwise made under a free hidden name, readied by `ready(name)` and renamed over the
// old entry in one step.
template <typename Make, typename Ready>
WriteStatus PlaceEntry(
    int folder, const std::string& name, Placement placement, Make make, Ready ready)
{
    if (placement == Placement::NewFile) {
        if (make(name) != 0)
            return StatusOfErrno(errno);
        const WriteStatus status = ready(name);
        if (status != WriteStatus::Written)
            ::unlinkat(folder, name.c_str(), 0);
        return status;
    }
    std::string temporary;
    WriteStatus made = MakeUnderFreeName(kTemporaryLinkStem, [&](const std::string& candidate) {
        temporary = candidate;
        return make(candidate);
    });
    if (made != WriteStatus::Written)
        return made;
    WriteStatus status = ready(temporary);
    if (status == WriteStatus::Written
        && ::renameat(folder, temporary.c_str(), folder, name.c_str()) != 0)
        status = StatusOfErrno(errno);
    if (status != WriteStatus::Written)
        ::unlinkat(folder, temporary.c_str(), 0);
    return status;
}

} // namespace

NativeStatus GetNativeStatus(const std::string& native, Links links)
{
    struct stat st { };
    const int result
        = links == Links::Follow ? ::stat(native.c_str(), &st) : ::lstat(native.c_str(), &st);
    return result == 0 ? StatusFrom(st) : NativeStatus {};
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

// --- FolderHandle -------------------------------------------------------------------------

FolderHandle::~FolderHandle()
{
    if (fd_ >= 0)
        ::close(fd_);
}

bool FolderHandle::Open(const std::string& native)
{
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = ::open(native.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    umask_ = ProcessUmask();
    return fd_ >= 0;
}

bool FolderHandle::OpenIn(const FolderHandle& parent, const std::string& name)
{
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = ::openat(parent.fd_, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    late_ = -1;
    umask_ = parent.umask_;
    defaultAcl_ = -1;
    return fd_ >= 0;
}

MakeStatus FolderHandle::MakeIn(const FolderHandle& parent, const std::string& name)
{
    if (::mkdirat(parent.fd_, name.c_str(), 0700) != 0) {
        if (errno == EEXIST)
            return MakeStatus::Exists;
        return errno == ENOSPC || errno == EDQUOT ? MakeStatus::DiskFull : MakeStatus::Failed;
    }
    // Whoever may write the parent could have put something else under the name meanwhile: a
    // link is never entered, and a folder of another owner is not the one made.
    struct stat st { };
    if (!OpenIn(parent, name) || ::fstat(fd_, &st) != 0 || st.st_uid != FileSystemUser()) {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = -1;
        return MakeStatus::Failed;
    }
    late_ = parent.late_;
    return MakeStatus::Made;
}

NativeStatus FolderHandle::Status() const
{
    struct stat st { };
    return ::fstat(fd_, &st) == 0 ? StatusFrom(st) : NativeStatus {};
}

NativeStatus FolderHandle::StatusOf(const std::string& name, Links links) const
{
    struct stat st { };
    if (::fstatat(fd_, name.c_str(), &st, links == Links::Follow ? 0 : AT_SYMLINK_NOFOLLOW) == 0)
        return StatusFrom(st);
    NativeStatus status;
    if (errno != ENOENT && errno != ENOTDIR)
        status.kind = NativeKind::Inaccessible;
    return status;
}

bool FolderHandle::ListNames(std::vector<std::string>& names) const
{
    names.clear();
    // A descriptor of its own, so that the listing starts at the beginning whatever read before.
    const int fd = ::openat(fd_, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    DIR* dir = ::fdopendir(fd);
    if (!dir) {
        ::close(fd);
        return false;
    }
    bool complete = true;
    for (;;) {
        errno = 0;
        const dirent* entry = ::readdir(dir);
        if (!entry) {
            complete = errno == 0;
            break;
        }
        const std::string_view name = entry->d_name;
        if (name != "." && name != "..")
            names.emplace_back(name);
    }
    ::closedir(dir);
    return complete;
}

bool FolderHandle::LiesIn(const FileIdentity& folder) const
{
    int current = ::openat(fd_, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    bool found = false;
    NativeStatus status;
    for (struct stat st {}; current >= 0 && ::fstat(current, &st) == 0;) {
        const NativeStatus here = StatusFrom(st);
        if (here.identity == folder) {
            found = true;
            break;
        }
        // The root is its own parent.
        if (here.identity == status.identity)
            break;
        status = here;
        const int parent = ::openat(current, "..", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ::close(current);
        current = parent;
    }
    if (current >= 0)
        ::close(current);
    return found;
}

WriteStatus FolderHandle::SetMetadata(const FolderHandle& source, const NativeStatus& status)
{
    if (::fchmod(fd_, static_cast<mode_t>(status.mode & 07777)) != 0)
        return StatusOfErrno(errno);
    const WriteStatus attributes = StatusOfAttributes(
        CopyExtendedAttributes({ source.fd_, {} }, fd_, AttributeSet::UserAndAcls));
    if (attributes != WriteStatus::Written)
        return attributes;
    return SetTimes(fd_, status.modified) ? WriteStatus::Written : WriteStatus::Failed;
}

unsigned FolderHandle::NewFileMask() const
{
    if (defaultAcl_ < 0) {
        const ssize_t size = ::fgetxattr(fd_, "system.posix_acl_default", nullptr, 0);
        defaultAcl_ = size > 0 || (size < 0 && errno != ENODATA && errno != ENOTSUP) ? 1 : 0;
    }
    return defaultAcl_ == 1 ? 0777 : umask_;
}

bool FolderHandle::ReportsWritesLate() const
{
    if (late_ < 0) {
        // NFS, SMB and CIFS, FUSE, 9p, Ceph and AFS.
        constexpr unsigned long kLate[] = { 0x6969, 0x517B, 0xFF534D42, 0xFE534D42, 0x65735546,
            0x01021997, 0x00C36400, 0x5346414F };
        struct statfs fs { };
        late_ = 0;
        if (::fstatfs(fd_, &fs) == 0) {
            for (unsigned long type : kLate)
                late_ = late_ || static_cast<unsigned long>(fs.f_type) == type;
        }
    }
    return late_ == 1;
}

// --- SourceFile ---------------------------------------------------------------------------

SourceFile::~SourceFile()
{
    if (fd_ >= 0)
        ::close(fd_);
}

bool SourceFile::Open(
    const FolderHandle& folder, const std::string& name, const FileIdentity& expected)
{
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = ::openat(
        folder.Descriptor(), name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    struct stat st { };
    if (fd_ >= 0
        && (::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)
            || StatusFrom(st).identity != expected)) {
        ::close(fd_);
        fd_ = -1;
    }
    return fd_ >= 0;
}

NativeStatus SourceFile::Status() const
{
    struct stat st { };
    return ::fstat(fd_, &st) == 0 ? StatusFrom(st) : NativeStatus {};
}

long SourceFile::Read(char* buffer, std::size_t size)
{
    const std::size_t readable = Readable(size);
    if (readable == 0 && size > 0)
        return 0;
    for (;;) {
        ssize_t got = ::read(fd_, buffer, readable);
        if (got >= 0) {
            SpendRead(static_cast<std::size_t>(got));
            return static_cast<long>(got);
        }
        if (errno != EINTR)
            return -1;
    }
}

SourceFile::Extent SourceFile::NextData(std::uint64_t offset, std::uint64_t size)
{
    const off_t data = ::lseek(fd_, static_cast<off_t>(offset), SEEK_DATA);
    if (data < 0) {
        // Only a hole is left; or the file system cannot tell holes, and all of it is data.
        if (errno == ENXIO)
            return { size, size };
        ::lseek(fd_, static_cast<off_t>(offset), SEEK_SET);
        return { offset, size };
    }
    const off_t hole = ::lseek(fd_, data, SEEK_HOLE);
    ::lseek(fd_, data, SEEK_SET);
    const auto end
        = hole < 0 ? size : std::min<std::uint64_t>(static_cast<std::uint64_t>(hole), size);
    return { std::min<std::uint64_t>(static_cast<std::uint64_t>(data), size), end };
}

// --- ReplacementFile ----------------------------------------------------------------------

ReplacementFile::~ReplacementFile()
{
    Abandon();
}

CreateStatus ReplacementFile::Create(
    const FolderHandle& folder, const std::string& name, unsigned mode, Placement placement)
{
    Abandon();
    folder_ = folder.Descriptor();
    name_ = name;
    placement_ = placement;
    late_ = folder.ReportsWritesLate();
    const mode_t bits = static_cast<mode_t>(mode & 0777);
    if (placement == Placement::NewFile) {
        fd_ = ::openat(folder_, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, bits);
        if (fd_ < 0 && (errno == ENOSPC || errno == EDQUOT))
            return CreateStatus::DiskFull;
        // File systems without nameless files take a named one.
        if (fd_ < 0 && errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL && errno != ENOENT)
            return CreateStatus::CannotCreate;
    }
    if (fd_ < 0) {
        const WriteStatus made
            = MakeUnderFreeName(kTemporaryFileStem, [&](const std::string& candidate) {
                  fd_ = ::openat(
                      folder_, candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, bits);
                  if (fd_ >= 0)
                      temporary_ = candidate;
                  return fd_ >= 0 ? 0 : -1;
              });
        if (made != WriteStatus::Written)
            return made == WriteStatus::DiskFull ? CreateStatus::DiskFull
                                                 : CreateStatus::CannotCreate;
    }
    // The umask (or a default ACL) takes bits off a new file; the copy keeps the source's.
    if ((bits & folder.NewFileMask()) != 0 && ::fchmod(fd_, bits) != 0) {
        Abandon();
        return CreateStatus::CannotCreate;
    }
    return CreateStatus::Created;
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
    if (InjectedFault() || InjectedStep())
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
    const std::size_t readable = Readable(allowed);
    if (readable == 0 && allowed > 0)
        return WriteStatus::Written;
    for (;;) {
        ssize_t moved = ::copy_file_range(source.Descriptor(), nullptr, fd_, nullptr, readable, 0);
        if (moved >= 0) {
            copied = static_cast<std::size_t>(moved);
            Spend(copied);
            SpendRead(copied);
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

bool ReplacementFile::Seek(std::uint64_t offset)
{
    return ::lseek(fd_, static_cast<off_t>(offset), SEEK_SET) >= 0;
}

WriteStatus ReplacementFile::SetSize(std::uint64_t size)
{
    return ::ftruncate(fd_, static_cast<off_t>(size)) == 0 ? WriteStatus::Written
                                                           : StatusOfErrno(errno);
}

WriteStatus ReplacementFile::KeepAttributesOf(const SourceFile& source)
{
    return StatusOfAttributes(
        CopyExtendedAttributes({ source.Descriptor(), {} }, fd_, AttributeSet::UserAndAcls));
}

WriteStatus ReplacementFile::Commit(const FileTime& modified)
{
    WriteStatus status = SetTimes(fd_, modified) ? WriteStatus::Written : WriteStatus::Failed;
    // Flushed and checked before it takes the name: a failure told only later would leave a
    // torn file under it, or one that the user was told is missing.
    if (status == WriteStatus::Written && (placement_ == Placement::Replace || late_)) {
        if (Injected(FaultStep::Flush))
            status = WriteStatus::Failed;
        else if (::fdatasync(fd_) != 0)
            status = StatusOfErrno(errno);
    }
    // A named file is closed (and its failures heard) before it takes the destination's place;
    // a nameless one needs its descriptor to be linked.
    if (status == WriteStatus::Written && !temporary_.empty()) {
        const bool failing = Injected(FaultStep::Close);
        const int closed = ::close(fd_);
        const int error = failing ? EIO : errno;
        fd_ = -1;
        if ((failing || closed != 0) && error != EINTR)
            status = StatusOfErrno(error);
    }
    if (status == WriteStatus::Written)
        status = Place();
    if (fd_ >= 0) {
        // The file stands under its name, flushed where that could fail: a failure to close it
        // now says nothing of its content.
        ::close(fd_);
        fd_ = -1;
    }
    if (status == WriteStatus::Written) {
        temporary_.clear();
        return status;
    }
    Abandon();
    return status;
}

// Gives the content the destination's name: a nameless file is linked there (which fails when
// the name exists), a named one is renamed over it, or to it only while it is free.
WriteStatus ReplacementFile::Place()
{
    if (temporary_.empty()) {
        // By the descriptor itself where the kernel lets the opener of a nameless file do that
        // (6.10 on), which spares the look-up of its /proc name; by that name otherwise.
        static bool byDescriptor = true;
        if (byDescriptor) {
            if (::linkat(fd_, "", folder_, name_.c_str(), AT_EMPTY_PATH) == 0)
                return WriteStatus::Written;
            if (errno != ENOENT && errno != EPERM && errno != EINVAL)
                return StatusOfErrno(errno);
            byDescriptor = false;
        }
        const std::string self = "/proc/self/fd/" + std::to_string(fd_);
        return ::linkat(AT_FDCWD, self.c_str(), folder_, name_.c_str(), AT_SYMLINK_FOLLOW) == 0
            ? WriteStatus::Written
            : StatusOfErrno(errno);
    }
    int renamed = 0;
    if (placement_ == Placement::NewFile) {
        renamed
            = ::renameat2(folder_, temporary_.c_str(), folder_, name_.c_str(), RENAME_NOREPLACE);
        // File systems without the flag: the name is checked just before instead.
        if (renamed != 0 && (errno == EINVAL || errno == ENOSYS)) {
            struct stat st { };
            renamed = ::fstatat(folder_, name_.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0
                ? -1
                : ::renameat(folder_, temporary_.c_str(), folder_, name_.c_str());
        }
    } else {
        renamed = ::renameat(folder_, temporary_.c_str(), folder_, name_.c_str());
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
        ::unlinkat(folder_, temporary_.c_str(), 0);
        temporary_.clear();
    }
}

// --- links, FIFOs and folders -------------------------------------------------------------

WriteStatus CopyLink(const FolderHandle& from, const std::string& name, const FolderHandle& to,
    const std::string& toName, Placement placement)
{
    std::string target(PATH_MAX, '\0');
    ssize_t length = ::readlinkat(from.Descriptor(), name.c_str(), target.data(), target.size());
    if (length < 0 || static_cast<std::size_t>(length) >= target.size())
        return WriteStatus::Failed;
    target.resize(static_cast<std::size_t>(length));
    const int folder = to.Descriptor();
    return PlaceEntry(
        folder, toName, placement,
        [&](const std::string& entry) {
            return ::symlinkat(target.c_str(), folder, entry.c_str());
        },
        [](const std::string&) { return WriteStatus::Written; });
}

WriteStatus MakeFifo(const FolderHandle& folder, const std::string& name, unsigned mode,
    const FileTime& modified, Placement placement)
{
    const int at = folder.Descriptor();
    const mode_t bits = static_cast<mode_t>(mode & 0777);
    return PlaceEntry(
        at, name, placement,
        [&](const std::string& entry) { return ::mkfifoat(at, entry.c_str(), bits); },
        [&](const std::string& entry) {
            // Opened without waiting for a writer, and never through a link put in its place.
            const int fd
                = ::openat(at, entry.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
            struct stat st { };
            const bool ready = fd >= 0 && ::fstat(fd, &st) == 0 && S_ISFIFO(st.st_mode)
                && ::fchmod(fd, bits) == 0 && SetTimes(fd, modified);
            if (fd >= 0)
                ::close(fd);
            return ready ? WriteStatus::Written : WriteStatus::Failed;
        });
}

WriteStatus AddHardLink(const std::string& existing, const FileIdentity& identity,
    const FolderHandle& folder, const std::string& name, Placement placement)
{
    const int at = folder.Descriptor();
    return PlaceEntry(
        at, name, placement,
        [&](const std::string& entry) {
            return ::linkat(AT_FDCWD, existing.c_str(), at, entry.c_str(), 0);
        },
        [&](const std::string& entry) {
            return folder.StatusOf(entry).identity == identity ? WriteStatus::Written
                                                               : WriteStatus::Failed;
        });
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

ScopedStepFault::ScopedStepFault(FaultStep step, std::uint64_t bytes)
{
    InjectedStep() = StepFault { step, bytes };
}

ScopedStepFault::~ScopedStepFault()
{
    InjectedStep().reset();
}

} // namespace platform
