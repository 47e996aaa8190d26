#pragma once

// Replacing a file whole without ever leaving half of it: the new content goes to a temporary
// file beside the old one, is flushed to the disk, and is then renamed over it. A failure at any
// step leaves the old file as it was and no temporary file behind. The temporary file has no name
// until the content is on the disk (where the file system allows), so that a process killed while
// it writes leaves nothing either; it is then named as the copy engine names its own
// (TemporaryNames.h), which the lists hide.

#include <string>
#include <string_view>
#include <vector>

namespace platform {

enum class ReplaceResult {
    Replaced,
    CannotCreate, // no new file can stand there (missing or read-only folder, a read-only file:
                  // its owner may not write it, or this process may not; or something that is
                  // not a regular file under that name)
    WriteFailed, // the content could not be written (disk full, input/output error, file-size
                 // limit, extended attributes that cannot be carried over)
};

// Replaces the native file `file` with `bytes`. Symbolic links are followed, a dangling one
// too, so that the link stays a link and the file it names gets the content; a link of another
// user is not (CannotCreate). The old file's
// permission bits and its user extended attributes (user.DOSATTRIB among them) carry over; a new
// file gets the usual 0666 less the umask. A read-only file is left alone, although the rename
// could replace it.
ReplaceResult ReplaceFile(const std::string& file, std::string_view bytes);

// One file of ReplaceFiles and its new content.
struct Replacement {
    std::string file;
    std::string_view bytes;
};

// Replaces each file as ReplaceFile does, all of them at once: every new content is written and
// flushed before the first rename, the old version of the last file is then removed, the renames
// follow one another in the order given, and each folder is flushed once after them. Files that
// belong together (a strip and the index that tells it valid, last) are so never left the one new
// and the other old: a process killed at any step leaves the old files, the new ones, or some new
// ones without the last file. A failure before the renames replaces nothing; a rename that fails
// (CannotCreate) stops them, the files before it staying replaced and the last one missing.
ReplaceResult ReplaceFiles(const std::vector<Replacement>& files);

// The path that ReplaceFile(file) writes: `file` with its symbolic links followed. Empty when
// the links go round in a loop, or when a link belongs to another user (root's links aside), whose
// link is never followed.
std::string RewriteTarget(const std::string& file);

// An advisory lock around a read, change and ReplaceFile of one file, so that two processes
// changing it at the same time each see the other's change. The lock is held on a hidden lock
// file beside the file that ReplaceFile writes (".NAME.lock"), which stays there; the file
// itself cannot carry the lock, as every rewrite puts a new file in its place. Processes that
// do not take the lock are not held up.
class RewriteLock {
public:
    explicit RewriteLock(const std::string& file);
    ~RewriteLock();
    RewriteLock(const RewriteLock&) = delete;
    RewriteLock& operator=(const RewriteLock&) = delete;

    // False when no lock file could be opened there (a missing or read-only folder), or when
    // something other than a regular file stands under the name: where no rewrite can succeed.
    bool Held() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};

// Makes a write past the file-size limit (ulimit -f) fail with an error, which the writers here
// report and clean up after, instead of ending the program with SIGXFSZ. Every program of ours
// calls it first.
void IgnoreFileSizeLimitSignal();

} // namespace platform
