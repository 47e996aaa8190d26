#include "samples/ReadOnlyFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

ReadOnlyFile::ReadOnlyFile(const std::string& native)
    : fd_(::open(native.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK))
{
}

ReadOnlyFile::~ReadOnlyFile()
{
    if (fd_ >= 0)
        ::close(fd_);
}

bool ReadOnlyFile::Status(struct stat& status) const
{
    return fd_ >= 0 && ::fstat(fd_, &status) == 0;
}

bool ReadOnlyFile::ReadAt(void* to, std::size_t size, std::uint64_t offset) const
{
    auto* bytes = static_cast<std::uint8_t*>(to);
    while (size > 0) {
        const ssize_t got = ::pread(fd_, bytes, size, static_cast<off_t>(offset));
        if (got <= 0)
            return false;
        bytes += got;
        size -= static_cast<std::size_t>(got);
        offset += static_cast<std::uint64_t>(got);
    }
    return true;
}
