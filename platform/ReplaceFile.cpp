#include "platform/ReplaceFile.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace platform {
namespace {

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

// The path that a rewrite replaces: a symbolic link is followed, so that the link stays a link
// and the file it names gets the new content.
std::string RewriteTarget(const std::string& file)
{
    struct stat st { };
    if (::lstat(file.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
        if (char* real = ::realpath(file.c_str(), nullptr)) {
            std::string target = real;
            std::free(real);
            return target;
        }
    }
    return file;
}

} // namespace

ReplaceResult ReplaceFile(const std::string& file, std::string_view bytes)
{
    if (file.empty())
        return ReplaceResult::CannotCreate;
    std::string target = RewriteTarget(file);
    std::size_t slash = target.rfind('/');
    std::string folder
        = slash == std::string::npos ? "." : target.substr(0, slash == 0 ? 1 : slash);
    // Only a regular file is replaced: a folder, a device or a pipe under that name is never
    // renamed away.
    struct stat old { };
    if (::stat(target.c_str(), &old) == 0 && !S_ISREG(old.st_mode))
        return ReplaceResult::CannotCreate;
    std::string temp = target + ".XXXXXX";
    std::vector<char> name(temp.begin(), temp.end());
    name.push_back('\0');
    int fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0)
        return ReplaceResult::CannotCreate;
    mode_t mode;
    if (::stat(target.c_str(), &old) == 0) {
        mode = old.st_mode & 07777;
    } else {
        mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    bool written = ::fchmod(fd, mode) == 0 && WriteAll(fd, bytes) && ::fsync(fd) == 0;
    written = (::close(fd) == 0) && written;
    if (!written) {
        ::unlink(name.data());
        return ReplaceResult::WriteFailed;
    }
    if (::rename(name.data(), target.c_str()) != 0) {
        ::unlink(name.data());
        return ReplaceResult::CannotCreate;
    }
    // The rename itself reaches the disk with the folder.
    int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return ReplaceResult::Replaced;
}

} // namespace platform
