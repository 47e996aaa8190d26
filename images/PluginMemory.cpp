#include "images/PluginMemory.h"

#include "images/MemoryBudget.h"
#include "images/PluginInterface.h"

#include <algorithm>

namespace {

// The scope of the plug-in call running on this thread.
thread_local PluginAllocations* current = nullptr;

} // namespace

PluginAllocations::PluginAllocations()
    : outer_(current)
{
    current = this;
}

PluginAllocations::~PluginAllocations()
{
    for (platform::MemoryHandle handle : handles_)
        platform::FreeBlock(handle);
    current = outer_;
}

bool PluginAllocations::Take(platform::MemoryHandle handle)
{
    auto it = std::find(handles_.begin(), handles_.end(), handle);
    if (handle == 0 || it == handles_.end())
        return false;
    handles_.erase(it);
    return true;
}

bool PluginAllocations::Open()
{
    return current != nullptr;
}

bool PluginAllocations::Holds(platform::MemoryHandle handle)
{
    return current && handle != 0
        && std::find(current->handles_.begin(), current->handles_.end(), handle)
        != current->handles_.end();
}

void PluginAllocations::Record(platform::MemoryHandle handle)
{
    if (current && handle != 0)
        current->handles_.push_back(handle);
}

void PluginAllocations::Forget(platform::MemoryHandle handle)
{
    if (current)
        std::erase(current->handles_, handle);
}

// The functions every program that loads plug-ins exports to them.

extern "C" {

// Every block a plug-in allocates is charged to the memory budget of the decode that runs it,
// if any (MemoryBudget); a block the budget refuses cannot be had.
platform::MemoryHandle KorvaGlobalAlloc(std::uint32_t size)
{
    if (!PluginAllocations::Open() || !MemoryBudget::Charge(size))
        return 0;
    const platform::MemoryHandle handle = platform::AllocateBlock(size);
    if (!handle)
        MemoryBudget::Refund(size);
    PluginAllocations::Record(handle);
    return handle;
}

std::uint8_t* KorvaGlobalLock(platform::MemoryHandle handle)
{
    return PluginAllocations::Holds(handle) ? platform::LockBlock(handle) : nullptr;
}

std::int16_t KorvaGlobalUnlock(platform::MemoryHandle handle)
{
    return PluginAllocations::Holds(handle) && platform::UnlockBlock(handle) ? 1 : 0;
}

std::uint32_t KorvaGlobalSize(platform::MemoryHandle handle)
{
    return PluginAllocations::Holds(handle)
        ? static_cast<std::uint32_t>(platform::BlockSize(handle))
        : 0;
}

platform::MemoryHandle KorvaGlobalReAlloc(platform::MemoryHandle handle, std::uint32_t size)
{
    if (!PluginAllocations::Holds(handle))
        return 0;
    const std::uint64_t old = platform::BlockSize(handle);
    if (size > old && !MemoryBudget::Charge(size - old))
        return 0;
    if (!platform::ResizeBlock(handle, size)) {
        if (size > old)
            MemoryBudget::Refund(size - old);
        return 0;
    }
    if (size < old)
        MemoryBudget::Refund(old - size);
    return handle;
}

platform::MemoryHandle KorvaGlobalFree(platform::MemoryHandle handle)
{
    if (!PluginAllocations::Holds(handle))
        return handle;
    PluginAllocations::Forget(handle);
    MemoryBudget::Refund(platform::BlockSize(handle));
    return platform::FreeBlock(handle);
}

} // extern "C"
