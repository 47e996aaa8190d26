#pragma once

// Replacing a file whole without ever leaving half of it: the new content goes to a temporary
// file beside the old one, is flushed to the disk, and is then renamed over it. A failure at any
// step leaves the old file as it was and no temporary file behind.

#include <string>
#include <string_view>

namespace platform {

enum class ReplaceResult {
    Replaced,
    CannotCreate, // no new file can stand there (missing or read-only folder, or something that
                  // is not a regular file under that name)
    WriteFailed, // the content could not be written (disk full, input/output error)
};

// Replaces the native file `file` with `bytes`. A symbolic link is followed, so that the link
// stays a link and the file it names gets the content; the old file's permission bits carry
// over, and a new file gets the usual 0666 less the umask.
ReplaceResult ReplaceFile(const std::string& file, std::string_view bytes);

} // namespace platform
