#include "platform/MemoryBlock.h"

#include <cstdlib>
#include <cstring>
#include <unordered_map>

namespace platform {
namespace {

struct Block {
    std::uint8_t* bytes = nullptr;
    std::size_t size = 0;
    int locks = 0;
};

struct BlockTable {
    std::unordered_map<MemoryHandle, Block> blocks;
    MemoryHandle last = 0;

    ~BlockTable()
    {
        for (auto& [handle, block] : blocks)
            std::free(block.bytes);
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
    table.blocks.emplace(handle, Block{bytes, size, 0});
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
    if (!block)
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
    std::free(it->second.bytes);
    table.blocks.erase(it);
    return 0;
}

std::size_t LiveBlockCount() { return Table().blocks.size(); }

} // namespace platform
