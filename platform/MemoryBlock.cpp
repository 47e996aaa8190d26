#include "platform/MemoryBlock.h"

#include "platform/SharedBlock.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>

namespace platform {
namespace {

// A shareable block: the mapping of its shared object, which starts with a SharedBlockHeader.
struct SharedPart {
    void* mapping = nullptr;
    std::size_t mappingSize = 0;
    int fd = -1; // kept open to tell our object from one made later under the same name
    std::string name;
};

struct Block {
    std::uint8_t* bytes = nullptr;
    std::size_t size = 0;
    int locks = 0;
    SharedPart* shared = nullptr;
};

// Unmaps a shareable block and removes its name, unless the name now stands for another object
// (the receiver removed ours and somebody made a new one).
void ReleaseShared(SharedPart* shared)
{
    int now = ::shm_open(shared->name.c_str(), O_RDONLY, 0);
    if (now >= 0) {
        struct stat mine { };
        struct stat theirs { };
        if (::fstat(shared->fd, &mine) == 0 && ::fstat(now, &theirs) == 0
            && mine.st_dev == theirs.st_dev && mine.st_ino == theirs.st_ino)
            ::shm_unlink(shared->name.c_str());
        ::close(now);
    }
    ::munmap(shared->mapping, shared->mappingSize);
    ::close(shared->fd);
    delete shared;
}

void Release(Block& block)
{
    if (block.shared)
        ReleaseShared(block.shared);
    else
        std::free(block.bytes);
}

struct BlockTable {
    std::unordered_map<MemoryHandle, Block> blocks;
    MemoryHandle last = 0;

    // At the end of the program its shareable blocks go too, so that none is left behind in
    // shared memory for good.
    ~BlockTable()
    {
        for (auto& [handle, block] : blocks)
            Release(block);
    }

    // The next free handle after the last one given, so that a freed handle is not given out
    // again at once (a stale handle then names nothing rather than somebody else's block).
    MemoryHandle NextHandle()
    {
        for (int tries = 0; tries < 0xFFFF; ++tries) {
            last = static_cast<MemoryHandle>(last == 0xFFFF ? 1 : last + 1);
            if (!blocks.count(last))
                return last;
        }
        return 0;
    }

    Block* Find(MemoryHandle handle)
    {
        auto it = blocks.find(handle);
        return it == blocks.end() ? nullptr : &it->second;
    }
};

BlockTable& Table()
{
    static BlockTable table;
    return table;
}

} // namespace

MemoryHandle AllocateBlock(std::size_t size)
{
    BlockTable& table = Table();
    MemoryHandle handle = table.NextHandle();
    if (handle == 0)
        return 0;
    // calloc gives zero-filled memory and checks the size itself; one byte at least, so that
    // an empty block still has an address.
    auto* bytes = static_cast<std::uint8_t*>(std::calloc(size == 0 ? 1 : size, 1));
    if (!bytes)
        return 0;
    table.blocks.emplace(handle, Block { bytes, size, 0 });
    return handle;
}

std::uint8_t* LockBlock(MemoryHandle handle)
{
    Block* block = Table().Find(handle);
    if (!block)
        return nullptr;
    ++block->locks;
    return block->bytes;
}

bool UnlockBlock(MemoryHandle handle)
{
    Block* block = Table().Find(handle);
    if (!block)
        return false;
    if (block->locks > 0)
        --block->locks;
    return block->locks > 0;
}

std::size_t BlockSize(MemoryHandle handle)
{
    Block* block = Table().Find(handle);
    return block ? block->size : 0;
}

bool ResizeBlock(MemoryHandle handle, std::size_t size)
{
    Block* block = Table().Find(handle);
    if (!block || block->shared)
        return false;
    auto* bytes = static_cast<std::uint8_t*>(std::realloc(block->bytes, size == 0 ? 1 : size));
    if (!bytes)
        return false;
    if (size > block->size)
        std::memset(bytes + block->size, 0, size - block->size);
    block->bytes = bytes;
    block->size = size;
    return true;
}

MemoryHandle FreeBlock(MemoryHandle handle)
{
    BlockTable& table = Table();
    auto it = table.blocks.find(handle);
    if (it == table.blocks.end())
        return handle;
    Release(it->second);
    table.blocks.erase(it);
    return 0;
}

MemoryHandle AllocateSharedBlock(std::size_t size)
{
    if (size > kMaxSharedBlockSize)
        return 0;
    BlockTable& table = Table();
    const std::size_t mappingSize = sizeof(SharedBlockHeader) + size;
    // A name that is taken is passed over; a few tries are enough unless shared memory is
    // unusable altogether.
    for (int tries = 0; tries < 64; ++tries) {
        MemoryHandle handle = table.NextHandle();
        if (handle == 0)
            return 0;
        std::string name = SharedBlockName(handle);
        int fd = ::shm_open(name.c_str(), O_RDWR | O_CREAT | O_EXCL, 0600);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            return 0;
        }
        void* mapping = MAP_FAILED;
        if (::fchmod(fd, 0600) == 0 && ::ftruncate(fd, static_cast<off_t>(mappingSize)) == 0)
            mapping = ::mmap(nullptr, mappingSize, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
        if (mapping == MAP_FAILED) {
            ::shm_unlink(name.c_str());
            ::close(fd);
            return 0;
        }
        // A new object reads as zeros; only the header needs writing.
        auto* header = static_cast<SharedBlockHeader*>(mapping);
        std::memcpy(header->magic, kSharedBlockMagic, sizeof header->magic);
        header->size = size;
        auto* shared = new SharedPart { mapping, mappingSize, fd, std::move(name) };
        auto* bytes = static_cast<std::uint8_t*>(mapping) + sizeof(SharedBlockHeader);
        table.blocks.emplace(handle, Block { bytes, size, 0, shared });
        return handle;
    }
    return 0;
}

bool IsSharedBlock(MemoryHandle handle)
{
    Block* block = Table().Find(handle);
    return block && block->shared;
}

std::size_t LiveBlockCount()
{
    return Table().blocks.size();
}

} // namespace platform
