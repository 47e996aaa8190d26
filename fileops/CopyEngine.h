#pragma once

// CopyEngine: the copying and removing below every file operation: one file with the overwrite
// question, error messages and progress (CopyOneFile), whole folder trees (WalkDir, CopyTree,
// RemoveTree), and the entry points of the drop batches (CopyEntry, RemoveEntry). Paths are DOS
// paths; the engine reaches every file by its native path, so that copies carry the source's long
// native names (and letter case), not the 8.3 aliases they are listed by.
//
// What the engine guarantees, whatever fails:
// - a file is copied into a temporary file beside its destination that replaces the
//   destination only when complete, so an old destination survives every failure and no half
//   file stays behind;
// - a failure anywhere in a folder copy fails the whole entry, so that a move stops before any
//   source is deleted;
// - source and destination are compared as files (device and inode), so no spelling of a path,
//   8.3 alias, hard or symbolic link makes a copy truncate its own source;
// - a symbolic link is never copied onto the file it points to, and a folder never into itself,
//   by any path or through a link or a bind mount: the folders a copy walks and makes are
//   compared by identity with its destination;
// - walks never descend through a symbolic link: a copy recreates the link, a removal removes
//   the link itself. A copy reaches every entry from its open parent folder and never follows a
//   link below the folders it was given, and it makes its own folders, never merging into one
//   that appeared under the name meanwhile;
// - a file is copied whole or not at all: a source that ends before its size, or changes its
//   size while it is read, fails its entry, and so does an entry that cannot be read (an
//   unreadable folder or file, a socket or a device); a FIFO is made anew, never read;
// - the copy keeps the source's modification time, permission bits (whatever the umask; a
//   folder's set-group and sticky bits too, given after its contents), user extended attributes
//   (user.DOSATTRIB among them), POSIX ACLs, holes, and the hard links among the files of one
//   batch.
//
// The engine asks and tells through its CopyLoopControl and knows nothing of windows. It keeps
// a record of the sources it copied completely, which a move deletes (DeleteCopiedSources).

#include "fileops/CopyLoopControl.h"
#include "model/DragSourceKind.h"
#include "platform/FileIo.h"

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

// The ask flag of CopyOneFile: whether an existing destination is asked about first.
enum class OverwriteQuestion : std::int16_t { Never = -1, Ask = 0 };

// The operation word of a tree walk.
enum class WalkOperation { Copy, Remove };

// How one copy ended.
enum class CopyResult {
    Copied, // complete at its destination
    Skipped, // nothing to do: the source is missing, or the overwrite was declined
    Failed, // an error (shown), a cancel, or source and destination are the same file
};

// A source that was copied completely, as it was then; a move deletes it only while it is still
// that entry.
struct CopiedSource {
    std::string shown; // its path as people read it (long names)
    std::string native;
    platform::NativeStatus status; // links not followed
};

// An entry of a batch as it was resolved before the batch acted on any: its full DOS path, its
// native path and its path as people read it (every component by its long name). A batch
// resolves all its paths first, so that nothing it does on the way changes what a later path
// names.
struct BatchEntry {
    std::string dos;
    std::string native;
    std::string shown;
};

// The entry a DOS path names now; nothing when its drive is not mapped. A missing last component
// is resolved too (its native path formed from the text).
std::optional<BatchEntry> ResolveBatchEntry(std::string_view dosPath);

// The whole percent that `done` bytes are of `size` (0 for an empty file), for sizes up to
// 2^64 - 1 without overflow.
int PercentOf(std::uint64_t done, std::uint64_t size);

class CopyEngine {
public:
    // `source` is where the drag came from: CopyEntry and RemoveEntry act only for a file list
    // or a folder tree.
    CopyEngine(CopyLoopControl& control, DragSourceKind source);

    // Copies one file. The destination's folder must exist; its name is taken as it stands.
    CopyResult CopyOneFile(std::string_view source, std::string_view destination,
        OverwriteQuestion ask = OverwriteQuestion::Ask);

    // Copies the folder tree below `source` into the existing folder `destination`, or removes
    // everything below `source` and the folder itself (`destination` unused). -1 when the
    // destination is the source or lies inside it, or when anything failed (a copy stops at its
    // first failure; a removal goes on and leaves what it could not remove).
    int WalkDir(std::string_view source, std::string_view destination, WalkOperation operation);

    // Copies the file or folder `source` into the folder `folder` under the source's own native
    // name; the overwrite question and the messages name the destination entry by its long names.
    CopyResult CopyEntry(const BatchEntry& source, const BatchEntry& folder);
    // The same for DOS paths, resolved first.
    CopyResult CopyEntry(std::string_view source, std::string_view folder);

    // Removes a file, link or folder tree for good. 0, or -1 when it does not exist or
    // something stayed (a read-only file, and the folders above it).
    int RemoveEntry(const BatchEntry& entry);
    int RemoveEntry(std::string_view path);

    // The sources copied completely so far, each folder after its contents.
    const std::vector<CopiedSource>& Copied() const { return copied_; }

    // Deletes the copied sources from `first` on that are still what was copied: files and
    // links, then each folder once it is empty. The copies are flushed to their disks first.
    // Returns the DOS paths of the sources that stayed (changed since, read-only, busy).
    std::vector<std::string> DeleteCopiedSources(std::size_t first = 0);

private:
    struct Place {
        std::string dos; // the DOS path the removal walk lists it by; empty within a copy
        std::string native;
        std::string shown = {}; // as shown to the user: every component by its long name
        const platform::FolderHandle* folder = nullptr; // the open folder that holds the entry
        std::string name = {}; // its native name there
    };
    // Whether the destination of an entry may exist already: not in a folder that this copy has
    // just made, where nothing stands but what the copy put there (a name that appeared
    // meanwhile is still never replaced).
    enum class Destination { MayExist, Absent };
    static platform::NativeStatus ExistingAt(const Place& destination, Destination known);
    CopyResult CopyOneAt(const Place& source, const platform::NativeStatus& from,
        const Place& destination, Destination known);
    CopyResult CopyFileAt(const Place& source, const platform::NativeStatus& from,
        const Place& destination, OverwriteQuestion ask, Destination known);
    CopyResult CopyLinkAt(const Place& source, const Place& destination, Destination known);
    CopyResult CopySpecialAt(const Place& source, const platform::NativeStatus& from,
        const Place& destination, Destination known);
    CopyResult CopyFolderAt(const Place& source, const platform::NativeStatus& from,
        const Place& target, Destination known);
    CopyResult CopyTree(const Place& source, const platform::FolderHandle& from,
        const Place& target, const platform::FolderHandle& to, Destination known);
    CopyResult CopyContent(platform::SourceFile& in, platform::ReplacementFile& out,
        const platform::NativeStatus& from, const std::string& shownSource,
        const std::string& shownDestination);
    CopyResult CopyExtent(platform::SourceFile& in, platform::ReplacementFile& out,
        std::uint64_t start, std::uint64_t end, std::uint64_t size, int& shown,
        const std::string& shownSource, const std::string& shownDestination);
    CopyResult HardLinkAt(const Place& source, const platform::NativeStatus& from,
        const Place& destination, platform::Placement placement);
    CopyResult Refuse(CopyError error, const Place& source, const Place& destination);
    CopyResult RemoveTree(const Place& source);
    bool RemoveOne(const Place& entry, bool isFolder, bool isLink);
    void Record(const Place& source);
    void Record(const Place& source, const platform::NativeStatus& status);
    bool ActsForDragSource() const;

    using Identity = std::pair<std::uint64_t, std::uint64_t>;
    static Identity KeyOf(const platform::FileIdentity& identity);

    // A copy of a source file that has further names, which the batch links to again.
    struct LinkedCopy {
        std::string native;
        platform::FileIdentity identity;
    };

    CopyLoopControl& control_;
    DragSourceKind source_ = DragSourceKind::None;
    std::vector<CopiedSource> copied_;
    // The folders copied into, flushed before sources are deleted.
    std::vector<std::string> destinations_;
    // The folders copied into and made: a walk that meets one of them in its source would copy
    // into its own copy.
    std::set<Identity> targets_;
    std::map<Identity, LinkedCopy> linkedCopies_;
    std::vector<char> buffer_;
    bool reflinks_ = true; // false once the file system refused one
};
