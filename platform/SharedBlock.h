#pragma once

// Shareable blocks: memory blocks that another process of the same user can take over, named by
// the same 16-bit handles as movable blocks. The old platform let any program lock and free
// another program's global memory handle; here the block lives in POSIX shared memory under a
// name that carries the user id and the handle ("/korva-<uid>-<handle>"), created exclusively
// and readable and writable by its owner only. The names lie where every local user may make
// files, so a shareable block's handle is drawn at random, a name is opened only to take a block
// and then without following links or waiting on a pipe, and freeing never opens the name again.
//
// The side that makes the block allocates it with AllocateSharedBlock and then uses LockBlock,
// UnlockBlock, BlockSize and FreeBlock on it as on any block (a shareable block cannot be
// resized). The other side hands the number to TakeSharedBlock, which checks the shared object
// (owner, permissions, size), copies it into a movable block of its own and removes the shared
// object, so that nobody can take it twice.

#include "platform/MemoryBlock.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <sys/types.h>

namespace platform {

// The largest block that TakeSharedBlock accepts; a larger object is refused unread.
inline constexpr std::size_t kMaxSharedBlockSize = 64u << 20;

// A new zero-filled shareable block of `size` bytes (at most kMaxSharedBlockSize). Returns its
// handle (drawn at random among the free ones), or 0 when no shared object can be made. A name
// that exists already (left by a program that ended without freeing, or made by somebody else)
// is never opened: another handle is drawn.
MemoryHandle AllocateSharedBlock(std::size_t size);

// Takes over the shareable block `handle` of another process of this user: the bytes are copied
// into a new movable block of this process, whose handle is returned, and the shared object is
// removed. Returns 0, touching nothing, when no such object exists, when it is no regular file
// (a pipe, a link), when it belongs to another user or others may read or write it, or when its
// size does not match what it says of itself.
MemoryHandle TakeSharedBlock(MemoryHandle handle);

// True for a handle of this process that names a shareable block.
bool IsSharedBlock(MemoryHandle handle);

// What a shared object holds before the block's bytes, so that the receiver can tell a block of
// ours from any other object under the name and knows how many bytes to expect.
inline constexpr char kSharedBlockMagic[8] = { 'K', 'O', 'R', 'V', 'A', 'B', 'L', 'K' };
struct SharedBlockHeader {
    char magic[8];
    std::uint64_t size; // bytes of the block after the header
};

// The shared-memory name of `handle` for the user `owner`.
std::string SharedBlockName(MemoryHandle handle, uid_t owner);
std::string SharedBlockName(MemoryHandle handle);

} // namespace platform
