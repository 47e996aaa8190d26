#pragma once

// FileIo: the file services of the copy engine, on native paths. A file is read through
// SourceFile and written through ReplacementFile, a temporary file beside the destination that is
// renamed over it only when it is complete, so that a failed or abandoned copy leaves the old
// destination as it was and no half file behind. Writes tell a full disk (or an exhausted quota)
// from every other failure, because the user is told which. The content moves by the kernel where
// it can: a reflink shares the blocks on file systems that have them, copy_file_range copies
// inside the kernel otherwise, and plain reads and writes remain for the rest.
//
// Entries are reached through open folders (FolderHandle): each folder below the ones a batch
// names is opened from its parent without following a link, and files, folders and links are
// read and made relative to it, so that nobody who swaps a folder for a link meanwhile can
// redirect a walk into another folder.
//
// Tests make writes fail through ScopedWriteFault, and reads, flushes and closes through
// ScopedStepFault, which every path here obeys.

#include "platform/FileTime.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// Which file a path names, whatever its spelling: the same device and inode are the same file.
struct FileIdentity {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    bool operator==(const FileIdentity&) const = default;
};

enum class NativeKind {
    Missing,
    File,
    Folder,
    Link,
    Fifo,
    Other, // a socket or a device
    Inaccessible, // it exists, but its folder does not let it be looked at
};

struct NativeStatus {
    NativeKind kind = NativeKind::Missing;
    std::uint64_t size = 0;
    FileIdentity identity;
    FileTime modified;
    FileTime changed; // the status change time, which every write, rename and link moves
    unsigned mode = 0; // permission bits, with the set-user, set-group and sticky bits
    std::uint64_t links = 0; // how many names the file has
    std::uint64_t allocated = 0; // the bytes its blocks take on the disk (less for a sparse file)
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

// How making an entry ended.
enum class MakeStatus {
    Made,
    Exists, // the name is taken
    DiskFull,
    Failed,
};

// An open folder, from which the entries in it are looked at, opened and made; closed by the
// destructor.
class FolderHandle {
public:
    FolderHandle() = default;
    ~FolderHandle();
    FolderHandle(const FolderHandle&) = delete;
    FolderHandle& operator=(const FolderHandle&) = delete;

    // Opens the folder at a native path, links followed: a folder is taken as the user reached
    // it. False when it is no folder or cannot be opened.
    bool Open(const std::string& native);

    // Opens the folder `name` of `parent`, never through a link. False when it is no folder, a
    // link, or cannot be read.
    bool OpenIn(const FolderHandle& parent, const std::string& name);

    // Makes the folder `name` in `parent` and opens it. Until SetMetadata gives it its own bits,
    // only its owner can enter it. Failed also when what stands under the name afterwards is not
    // the folder made (a link or somebody else's folder put in its place).
    MakeStatus MakeIn(const FolderHandle& parent, const std::string& name);

    bool IsOpen() const { return fd_ >= 0; }
    int Descriptor() const { return fd_; }

    // The status of the folder itself.
    NativeStatus Status() const;

    // The status of the entry `name` (a link as itself with Links::DoNotFollow). Missing when it
    // does not exist, Inaccessible when this folder does not let it be looked at.
    NativeStatus StatusOf(const std::string& name, Links links = Links::DoNotFollow) const;

    // The names in the folder, "." and ".." excepted, in the order of the file system. False
    // when it cannot be read.
    bool ListNames(std::vector<std::string>& names) const;

    // True when this folder or one above it (up to the root, by "..") is the folder `folder`.
    bool LiesIn(const FileIdentity& folder) const;

    // Gives the folder the permission bits (set-group and sticky bits too), the ACLs, the user
    // extended attributes and the modification time of the open folder `source`, whose status is
    // `status`. Attributes that this file system cannot keep are left out.
    WriteStatus SetMetadata(const FolderHandle& source, const NativeStatus& status);

    // Whether this folder's file system may report a failed write only when the file is closed
    // (network and user-space file systems).
    bool ReportsWritesLate() const;

    // The permission bits that a file made here may not get as asked: the umask of the process
    // when the first folder of the walk was opened, or all of them where the folder's default
    // ACL decides the bits of what is made in it.
    unsigned NewFileMask() const;

private:
    int fd_ = -1;
    mutable int late_ = -1; // ReportsWritesLate, once asked: 0 or 1
    unsigned umask_ = 0777;
    mutable int defaultAcl_ = -1; // whether the folder has a default ACL, once asked: 0 or 1
};

// A file opened for reading; closed by the destructor.
class SourceFile {
public:
    SourceFile() = default;
    ~SourceFile();
    SourceFile(const SourceFile&) = delete;
    SourceFile& operator=(const SourceFile&) = delete;

    // Opens the regular file `name` of `folder` without following a link and without waiting
    // (a FIFO or a device is never opened for reading). False when it cannot be read, or when it
    // is not the file `expected` (changed for another meanwhile).
    bool Open(const FolderHandle& folder, const std::string& name, const FileIdentity& expected);
    bool IsOpen() const { return fd_ >= 0; }
    int Descriptor() const { return fd_; }

    // The status of the open file now.
    NativeStatus Status() const;

    // Reads up to `size` bytes at the current offset: the count read, 0 at the end of the file,
    // -1 on a failure.
    long Read(char* buffer, std::size_t size);

    // Where the next data of the file begins at `offset` or after it, and where the hole after it
    // begins; `size` for both when only a hole follows. The next read starts at the data.
    struct Extent {
        std::uint64_t data = 0;
        std::uint64_t hole = 0;
    };
    Extent NextData(std::uint64_t offset, std::uint64_t size);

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

    // Creates the temporary file in `folder` that is to become its entry `name`, with the
    // permission bits `mode` whatever the umask (set-user and set-group bits are not carried
    // over), to take its place as `placement` says. For a new file it is a nameless file of the
    // folder where the file system has them, which nothing can see and which vanishes with the
    // process; otherwise a hidden ".~korva..." file. The folder must stay open until Commit.
    CreateStatus Create(
        const FolderHandle& folder, const std::string& name, unsigned mode, Placement placement);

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

    // Moves the write offset to `offset`, leaving a hole up to it.
    bool Seek(std::uint64_t offset);

    // Gives the file the size `size` (a hole at its end when it grows).
    WriteStatus SetSize(std::uint64_t size);

    // Gives the file the ACLs and the user extended attributes of the source; those that the
    // destination's file system cannot keep are left out.
    WriteStatus KeepAttributesOf(const SourceFile& source);

    // Gives the file the modification time, flushes it where a failure could otherwise show
    // only later (when replacing, and on file systems that report writes late) and checks it,
    // and then links or renames it to the destination. Failed also when a new file's name was
    // taken meanwhile; after a failure the temporary file is removed. Once the file stands
    // under its name it is written: a late failure to close it changes nothing.
    WriteStatus Commit(const FileTime& modified);

    // The copy's identity once it was committed.
    const FileIdentity& Identity() const { return identity_; }

    // Removes the temporary file now.
    void Abandon();

    // The temporary file's name in the folder; empty when there is none or it has no name.
    const std::string& TemporaryPath() const { return temporary_; }

private:
    WriteStatus Place();

    int fd_ = -1;
    int folder_ = -1;
    bool late_ = false;
    std::string temporary_; // the name in the folder; empty for a nameless file
    std::string name_;
    Placement placement_ = Placement::NewFile;
    FileIdentity identity_;
};

// Makes the entry `name` in `to` holding what the link `name` of `from` holds, placed as a file
// would be. Failed (or DiskFull) when the source is no link or the new link cannot be made.
WriteStatus CopyLink(const FolderHandle& from, const std::string& name, const FolderHandle& to,
    const std::string& toName, Placement placement);

// Makes the entry `name` in `folder` a new FIFO with the permission bits `mode` and the
// modification time `modified`, placed as a file would be.
WriteStatus MakeFifo(const FolderHandle& folder, const std::string& name, unsigned mode,
    const FileTime& modified, Placement placement);

// Gives the file at the native path `existing` the further name `name` in `folder`, placed as a
// file would be. Failed also when the name then names another file than `identity`.
WriteStatus AddHardLink(const std::string& existing, const FileIdentity& identity,
    const FolderHandle& folder, const std::string& name, Placement placement);

// Removes an empty folder (never through a link), and deletes a file or a link itself. 0 or -1.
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

// The steps that ScopedStepFault makes fail.
enum class FaultStep {
    Read, // every source ends early, after `bytes` bytes read in all (a short read)
    Flush, // the flush of a replacement fails with an input/output error
    Close, // closing a replacement's file fails with an input/output error
};

// For tests: while it lives, the step fails as a network file system or a failing disk can make
// it fail. Reflinks are not made while it lives.
class ScopedStepFault {
public:
    explicit ScopedStepFault(FaultStep step, std::uint64_t bytes = 0);
    ~ScopedStepFault();
    ScopedStepFault(const ScopedStepFault&) = delete;
    ScopedStepFault& operator=(const ScopedStepFault&) = delete;
};

} // namespace platform
