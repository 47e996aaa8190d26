#include "platform/SharedBlock.h"

#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

std::string SharedBlockName(MemoryHandle handle, uid_t owner)
{
    return "/korva-" + std::to_string(owner) + "-" + std::to_string(handle);
}

std::string SharedBlockName(MemoryHandle handle)
{
    return SharedBlockName(handle, ::getuid());
}

MemoryHandle TakeSharedBlock(MemoryHandle handle)
{
    if (handle == 0)
        return 0;
    const std::string name = SharedBlockName(handle);
    // Anybody may have put something under the name: a symbolic link is not followed, and a
    // pipe does not make the open wait for a writer. Nothing is read before the object proves
    // to be a regular file of ours.
    int fd = ::shm_open(name.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW, 0);
    if (fd < 0)
        return 0;
    MemoryHandle local = 0;
    struct stat st { };
    bool trusted = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::getuid()
        && (st.st_mode & 077) == 0 && st.st_size >= static_cast<off_t>(sizeof(SharedBlockHeader))
        && static_cast<std::uint64_t>(st.st_size)
            <= sizeof(SharedBlockHeader) + kMaxSharedBlockSize;
    if (trusted) {
        const auto mappingSize = static_cast<std::size_t>(st.st_size);
        void* mapping = ::mmap(nullptr, mappingSize, PROT_READ, MAP_SHARED, fd, 0);
        if (mapping != MAP_FAILED) {
            SharedBlockHeader header;
            std::memcpy(&header, mapping, sizeof header);
            if (std::memcmp(header.magic, kSharedBlockMagic, sizeof header.magic) == 0
                && header.size == mappingSize - sizeof(SharedBlockHeader)) {
                local = AllocateBlock(static_cast<std::size_t>(header.size));
                if (local != 0) {
                    std::memcpy(LockBlock(local),
                        static_cast<const std::uint8_t*>(mapping) + sizeof(SharedBlockHeader),
                        static_cast<std::size_t>(header.size));
                    UnlockBlock(local);
                }
            }
            ::munmap(mapping, mappingSize);
        }
    }
    // Only a block of ours that was copied is removed; anything else under the name is left
    // as it was found.
    if (local != 0)
        ::shm_unlink(name.c_str());
    ::close(fd);
    return local;
}

} // namespace platform
