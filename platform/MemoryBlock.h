#pragma once

// Memory blocks: movable, zero-filled blocks named by 16-bit handles, as the old platform's global
// memory gave them. Drop blocks and plug-in results travel as such handles. Locking gives the
// address; the address stays valid while the block is locked (blocks here never move, but
// callers lock and unlock as the old rules ask, so the counts are kept). Every function may be
// called from any thread.

#include <cstddef>
#include <cstdint>

namespace platform {

using MemoryHandle = std::uint16_t; // 0 names no block

// A new zero-filled block of `size` bytes (0 is allowed). Returns its handle, or 0 when the
// memory cannot be had or every handle is taken.
MemoryHandle AllocateBlock(std::size_t size);

// The block's first byte, and one more lock; nullptr for a handle that names no block.
std::uint8_t* LockBlock(MemoryHandle handle);

// One lock fewer. Returns true while the block is still locked afterwards.
bool UnlockBlock(MemoryHandle handle);

// The block's size in bytes; 0 for a handle that names no block.
std::size_t BlockSize(MemoryHandle handle);

// Gives the block a new size, keeping its bytes; bytes added are zero. Returns false (and the
// block unchanged) when the memory cannot be had or the handle names no block.
bool ResizeBlock(MemoryHandle handle, std::size_t size);

// Frees the block. Returns 0 on success, or the handle itself when it names no block.
MemoryHandle FreeBlock(MemoryHandle handle);

// How many blocks are allocated now (tests use it to see that a block was freed).
std::size_t LiveBlockCount();

} // namespace platform
