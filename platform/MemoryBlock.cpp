#include "platform/MemoryBlock.h"

#include "platform/SharedBlock.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <random>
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
    int fd = -1; // kept open to tell whether our object still has its name
    std::string name;
};

struct Block {
    std::uint8_t* bytes = nullptr;
    std::size_t size = 0;
    int locks = 0;
    SharedPart* shared = nullptr;
};

// Unmaps a shareable block and removes its name while the name still stands for our object. The
// name is never opened for this: after the receiver removed our object, anybody may have put a
// pipe under the name, and opening a pipe waits for a writer for ever. Our own descriptor tells
// whether our object still has its name, as a removed object has no links left.
void ReleaseShared(SharedPart* shared)
{
    struct stat mine { };
    if (::fstat(shared->fd, &mine) == 0 && mine.st_nlink > 0)
        ::shm_unlink(shared->name.c_str());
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
    // Plug-ins decoding on worker threads allocate blocks while the user-interface thread uses
    // others, so every access to the table holds this lock.
    std::mutex lock;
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

    // A free handle drawn at random, or 0 when none was found in a few tries. Shareable blocks
    // take their names from their handles; drawn this way, nobody can tell the name of the next
    // one and put something under it first.
    MemoryHandle RandomHandle()
    {
        static std::random_device source;
        std::uniform_int_distribution<unsigned> draw(1, 0xFFFF);
        for (int tries = 0; tries < 64; ++tries) {
            auto handle = static_cast<MemoryHandle>(draw(source));
            if (!blocks.count(handle))
                return handle;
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
    std::lock_guard guard(table.lock);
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
    std::lock_guard guard(Table().lock);
    Block* block = Table().Find(handle);
    if (!block)
        return nullptr;
    ++block->locks;
    return block->bytes;
}

bool UnlockBlock(MemoryHandle handle)
{
    std::lock_guard guard(Table().lock);
    Block* block = Table().Find(handle);
    if (!block)
        return false;
    if (block->locks > 0)
        --block->locks;
    return block->locks > 0;
}

std::size_t BlockSize(MemoryHandle handle)
{
    std::lock_guard guard(Table().lock);
    Block* block = Table().Find(handle);
    return block ? block->size : 0;
}

bool ResizeBlock(MemoryHandle handle, std::size_t size)
{
    std::lock_guard guard(Table().lock);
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
    std::lock_guard guard(table.lock);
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
    std::lock_guard guard(table.lock);
    const std::size_t mappingSize = sizeof(SharedBlockHeader) + size;
    // A name that is taken (left by a program that ended without freeing, or put there by
    // somebody else) is passed over for another drawn at random; even with most names taken,
    // this many draws find a free one.
    for (int tries = 0; tries < 4096; ++tries) {
        MemoryHandle handle = table.RandomHandle();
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
    std::lock_guard guard(Table().lock);
    Block* block = Table().Find(handle);
    return block && block->shared;
}

std::size_t LiveBlockCount()
{
    std::lock_guard guard(Table().lock);
    return Table().blocks.size();
}

} // namespace platform
