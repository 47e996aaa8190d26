#include "images/MemoryBudget.h"

#include <algorithm>

namespace {

// The decode open on this thread.
thread_local MemoryBudget::Decode* current = nullptr;

} // namespace

MemoryBudget::MemoryBudget(std::uint64_t bytes)
    : bytes_(bytes)
{
}

std::uint64_t MemoryBudget::Used() const
{
    const std::lock_guard<std::mutex> lock(mutex_);
    return used_;
}

MemoryBudget::Decode::Decode(MemoryBudget& budget, std::size_t order)
    : outer_(current)
    , budget_(budget)
    , order_(order)
{
    {
        const std::lock_guard<std::mutex> lock(budget.mutex_);
        budget.open_.push_back(this);
    }
    current = this;
}

MemoryBudget::Decode::~Decode()
{
    current = outer_;
    {
        const std::lock_guard<std::mutex> lock(budget_.mutex_);
        budget_.used_ -= std::min(budget_.used_, held_);
        budget_.open_.erase(std::find(budget_.open_.begin(), budget_.open_.end(), this));
    }
    budget_.changed_.notify_all();
}

bool MemoryBudget::MayGoOn(const Decode& decode, std::uint64_t bytes) const
{
    if (used_ + bytes <= bytes_)
        return true;
    bool oldest = true;
    bool holdersWait = true;
    bool oldestWaiting = true;
    for (const Decode* other : open_) {
        if (other == &decode)
            continue;
        oldest = oldest && other->order_ > decode.order_;
        holdersWait = holdersWait && (other->held_ == 0 || other->waiting_);
        oldestWaiting = oldestWaiting && !(other->waiting_ && other->order_ < decode.order_);
    }
    return oldest || (holdersWait && oldestWaiting);
}

bool MemoryBudget::Charge(std::uint64_t bytes)
{
    Decode* decode = current;
    if (!decode)
        return true;
    MemoryBudget& budget = decode->budget_;
    if (decode->held_ + bytes > budget.bytes_)
        return false;
    std::unique_lock<std::mutex> lock(budget.mutex_);
    if (!budget.MayGoOn(*decode, bytes)) {
        // The others see this decode waiting: if all that hold memory wait, one goes on.
        decode->waiting_ = true;
        budget.changed_.notify_all();
        budget.changed_.wait(lock, [&] { return budget.MayGoOn(*decode, bytes); });
        decode->waiting_ = false;
    }
    budget.used_ += bytes;
    decode->held_ += bytes;
    return true;
}

void MemoryBudget::Refund(std::uint64_t bytes)
{
    if (Decode* decode = current)
        decode->budget_.Give(*decode, bytes);
}

void MemoryBudget::Give(Decode& decode, std::uint64_t bytes)
{
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        bytes = std::min(bytes, decode.held_);
        decode.held_ -= bytes;
        used_ -= std::min(used_, bytes);
    }
    changed_.notify_all();
}
