#pragma once

// The memory blocks of a plug-in call. While a PluginAllocations scope is open on a thread, the
// memory functions the host exports to plug-ins (images/PluginInterface.h) act only on blocks
// allocated through them inside that scope: a plug-in can neither free, resize nor read a block
// of the host's own, and what it allocated but did not hand back is freed when the scope
// closes. Outside a scope they refuse everything.

#include "platform/MemoryBlock.h"

#include <vector>

class PluginAllocations {
public:
    PluginAllocations();
    // Frees every block of the scope that was not taken.
    ~PluginAllocations();
    PluginAllocations(const PluginAllocations&) = delete;
    PluginAllocations& operator=(const PluginAllocations&) = delete;

    // Takes the block out of the scope, so that it outlives it: true when `handle` names a block
    // that the plug-in allocated in this scope, still holds and has not been taken already.
    bool Take(platform::MemoryHandle handle);

    // Whether `handle` is a block of the scope on the calling thread (the exported functions ask).
    static bool Holds(platform::MemoryHandle handle);
    // Adds a block a plug-in allocated, or forgets one it freed.
    static void Record(platform::MemoryHandle handle);
    static void Forget(platform::MemoryHandle handle);
    static bool Open();

private:
    std::vector<platform::MemoryHandle> handles_;
    PluginAllocations* outer_ = nullptr;
};
