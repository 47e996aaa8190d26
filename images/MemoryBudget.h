#pragma once

// MemoryBudget: how much memory the decodes of a sample run may hold at once. A decode runs
// inside a MemoryBudget::Decode scope on its thread; the memory functions the host exports to
// plug-ins charge every block the plug-in allocates there to the budget, and the scope gives
// back what it was charged when it closes. A charge that does not fit waits until other decodes
// give theirs back. So that the run always goes on, the oldest decode of the run (the lowest
// order) never waits, and when every decode that holds memory is waiting (one may wait for a
// plug-in that takes one call at a time, held by another) the oldest of those waiting goes on. A
// charge that alone would pass the whole budget is refused (the plug-in then reports its memory
// short, and the picture is too large for a sample).

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

class MemoryBudget {
public:
    explicit MemoryBudget(std::uint64_t bytes);

    std::uint64_t Bytes() const { return bytes_; }
    // What the open decodes hold now.
    std::uint64_t Used() const;

    // One decode on the calling thread; `order` is its place in the run (earlier decodes lower).
    class Decode {
    public:
        Decode(MemoryBudget& budget, std::size_t order);
        // Gives back what the decode still holds.
        ~Decode();
        Decode(const Decode&) = delete;
        Decode& operator=(const Decode&) = delete;

    private:
        Decode* outer_;
        MemoryBudget& budget_;
        std::size_t order_;
        std::uint64_t held_ = 0;
        bool waiting_ = false;
        friend class MemoryBudget;
    };

    // Charges `bytes` to the decode open on the calling thread, waiting while they do not fit;
    // false when they alone would pass the budget. Without an open decode: true, nothing charged.
    static bool Charge(std::uint64_t bytes);
    // Gives `bytes` of the open decode's charge back (a block freed or made smaller).
    static void Refund(std::uint64_t bytes);

private:
    // Whether a charge of `bytes` by `decode` may go on now.
    bool MayGoOn(const Decode& decode, std::uint64_t bytes) const;
    void Give(Decode& decode, std::uint64_t bytes);

    const std::uint64_t bytes_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::uint64_t used_ = 0;
    std::vector<const Decode*> open_;
};
