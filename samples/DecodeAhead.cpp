#include "samples/DecodeAhead.h"

#include "images/CDib.h"

#include <algorithm>

DecodeAhead::DecodeAhead(SampleHostWindow& host, std::vector<DecodeJob> jobs,
    platform::Size atLeast, unsigned threads, std::uint64_t budget)
    : host_(host)
    , jobs_(std::move(jobs))
    , atLeast_(atLeast)
    , budget_(budget)
    , results_(jobs_.size())
    , done_(jobs_.size(), 0)
{
    if (threads == 0)
        threads = std::max(1u, std::thread::hardware_concurrency());
    if (threads == 1 || jobs_.empty())
        return;
    threads = static_cast<unsigned>(std::min<std::size_t>(threads, jobs_.size()));
    ahead_ = 2 * std::size_t { threads };
    workers_.reserve(threads);
    for (unsigned n = 0; n < threads; ++n)
        workers_.emplace_back([this] { Work(); });
}

DecodeAhead::~DecodeAhead()
{
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    for (std::thread& worker : workers_)
        worker.join();
}

DecodedSample DecodeAhead::Decode(std::size_t index)
{
    // Everything the plug-in allocates is charged to the budget until the picture is reduced.
    const MemoryBudget::Decode charged(budget_, index);
    DecodedSample decoded { std::make_unique<CDib>() };
    const DecodeJob& job = jobs_[index];
    decoded.outcome = host_.DecodeToCube(job.extension, job.nativePath, atLeast_, *decoded.picture);
    if (decoded.outcome != SampleDecode::Made)
        decoded.picture.reset();
    return decoded;
}

void DecodeAhead::Work()
{
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        changed_.wait(lock,
            [this] { return stopping_ || next_ >= jobs_.size() || next_ <= taken_ + ahead_; });
        if (stopping_ || next_ >= jobs_.size())
            return;
        const std::size_t index = next_++;
        lock.unlock();
        DecodedSample decoded = Decode(index);
        lock.lock();
        results_[index] = std::move(decoded);
        done_[index] = 1;
        changed_.notify_all();
    }
}

DecodedSample DecodeAhead::Take(std::size_t index)
{
    if (index >= jobs_.size())
        return {};
    if (workers_.empty()) {
        taken_ = index + 1;
        return Decode(index);
    }
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [this, index] { return done_[index] != 0; });
    DecodedSample decoded = std::move(results_[index]);
    taken_ = index + 1;
    changed_.notify_all();
    return decoded;
}
