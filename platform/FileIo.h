#pragma once

// FileIo: the file services of the copy engine, on native paths. A file is read through
// SourceFile and written through ReplacementFile, a temporary file beside the destination that is
// renamed over it only when it is complete, so that a failed or abandoned copy leaves the old
// destination as it was and no half file behind. Writes tell a full disk (or an exhausted quota)
// from every other failure, because the user is told which. The content moves by the kernel where
// it can: a reflink shares the blocks on file systems that have them, copy_file_range copies
// inside the kernel otherwise, and plain reads and writes remain for the rest.
//
// Tests make writes fail through ScopedWriteFault, which every write path here obeys.

#include <cstddef>
#include <cstdint>
#include <string>

namespace platform {

// Which file a path names, whatever its spelling: the same device and inode are the same file.
struct FileIdentity {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    bool operator==(const FileIdentity&) const = default;
};

struct FileTime {
    std::int64_t seconds = 0;
    long nanoseconds = 0;
    bool operator==(const FileTime&) const = default;
};

enum class NativeKind { Missing, File, Folder, Link, Other };

struct NativeStatus {
    NativeKind kind = NativeKind::Missing;
    std::uint64_t size = 0;
    FileIdentity identity;
    FileTime modified;
    unsigned mode = 0; // permission bits
    bool operator==(const NativeStatus&) const = default;
};

enum class Links { Follow, DoNotFollow };

// The status of a native path; kind Missing when it does not exist. With Links::DoNotFollow a
// link is described as itself (kind Link).
NativeStatus GetNativeStatus(const std::string& native, Links links = Links::Follow);

// True when both paths exist and name the same file (links followed).
bool IsSameFile(const std::string& first, const std::string& second);

// The path with every link, "." and ".." resolved; the path unchanged when it does not exist.
std::string ResolvedPath(const std::string& native);

// How a write ended.
enum class WriteStatus {
    Written,
    DiskFull, // no space left on the device, or the user's quota is used up
    Failed, // any other failure: an input/output error, a file-size limit, a vanished medium
};

// A file opened for reading; closed by the destructor.
class SourceFile {
public:
    SourceFile() = default;
    ~SourceFile();
    SourceFile(const SourceFile&) = delete;
    SourceFile& operator=(const SourceFile&) = delete;

    // Opens an existing regular file (links followed). False when it cannot be read.
    bool Open(const std::string& native);
    bool IsOpen() const { return fd_ >= 0; }
    int Descriptor() const { return fd_; }

    // Reads up to `size` bytes at the current offset: the count read, 0 at the end of the file,
    // -1 on a failure.
    long Read(char* buffer, std::size_t size);

private:
    int fd_ = -1;
};

// How the temporary file takes the destination's place.
enum class Placement {
    NewFile, // the destination must still be absent: a name that appeared meanwhile is kept
    Replace, // the destination may exist and is replaced; the content is flushed to the disk
             // first, so that a crash never leaves an empty file where the old one stood
};

enum class CreateStatus { Created, CannotCreate, DiskFull };

// The temporary file beside a destination. Abandoned (removed) by the destructor unless Commit
// succeeded.
class ReplacementFile {
public:
    ReplacementFile() = default;
    ~ReplacementFile();
    ReplacementFile(const ReplacementFile&) = delete;
    ReplacementFile& operator=(const ReplacementFile&) = delete;

    // Creates the temporary file in the destination's folder with the permission bits `mode`
    // (less the umask; set-user and set-group bits are not carried over), to take its place as
    // `placement` says. For a new file it is a nameless file of the folder where the file system
    // has them, which nothing can see and which vanishes with the process; otherwise a hidden
    // ".~korva..." file.
    CreateStatus Create(const std::string& destination, unsigned mode, Placement placement);

    // Writes all `size` bytes.
    WriteStatus Write(const char* data, std::size_t size);

    // Shares all blocks of the whole source file (a reflink), where the file system can. True
    // when the file now holds the source's content; false changes nothing.
    bool Clone(const SourceFile& source);

    // Copies up to `size` bytes from the source's offset inside the kernel. `copied` is the count
    // copied (0 at the end of the source). Returns Written, a write failure, or Failed with
    // `unsupported` set when the kernel cannot copy between these files, which then copy by Read
    // and Write.
    WriteStatus CopyChunk(
        SourceFile& source, std::size_t size, std::size_t& copied, bool& unsupported);

    // Gives the file the modification time, flushes it when replacing, and links or renames it
    // to the destination. Failed also when a new file's name was taken meanwhile. After a
    // failure the temporary file is removed.
    WriteStatus Commit(const FileTime& modified);

    // Removes the temporary file now.
    void Abandon();

    // The temporary file's path; empty when there is none or it has no name.
    const std::string& TemporaryPath() const { return temporary_; }

private:
    WriteStatus Place();

    int fd_ = -1;
    std::string temporary_;
    std::string destination_;
    Placement placement_ = Placement::NewFile;
};

// Makes a link at `destination` holding what the link `source` holds, placed as a file would be.
// Failed (or DiskFull) when the source is no link or the new link cannot be made.
WriteStatus CopyLink(
    const std::string& source, const std::string& destination, Placement placement);

// Makes a folder (0777 less the umask), removes an empty folder (never through a link), and
// deletes a file or a link itself. 0 or -1.
int MakeNativeFolder(const std::string& native);
int RemoveNativeFolder(const std::string& native);
int DeleteNativeEntry(const std::string& native);

// Flushes everything written to the file system that holds the native path, so that a move
// deletes its sources only once their copies are on the disk. False on a failure.
bool FlushFileSystem(const std::string& native);

// Sets the modification time of a native path, links followed. 0 or -1.
int SetNativeModified(const std::string& native, const FileTime& modified);

// For tests: while it lives, every write of these services fails with `failure` once `bytes`
// bytes have been written in all (a write that would cross the mark writes up to it first).
// Kernel copies obey it too; reflinks are not made while it lives.
class ScopedWriteFault {
public:
    ScopedWriteFault(WriteStatus failure, std::uint64_t bytes);
    ~ScopedWriteFault();
    ScopedWriteFault(const ScopedWriteFault&) = delete;
    ScopedWriteFault& operator=(const ScopedWriteFault&) = delete;
};

} // namespace platform
