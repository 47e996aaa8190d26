#pragma once

// DecodeAhead: decoding is the cost of making samples, so the pictures of a run are decoded and
// reduced on worker threads ahead of the user-interface thread, which draws, captures and saves
// them in list order. At most a bounded number of pictures lie decoded and not yet taken, and
// the decodes share a memory budget (MemoryBudget: a decode waits while others hold it), so the
// memory of a run stays bounded however large the folder and its pictures. Dropping the object
// stops the workers after the picture each is decoding (a cancelled run); nothing they did is
// ever saved.

#include "images/MemoryBudget.h"
#include "platform/Dc.h"
#include "samples/SampleHostWindow.h"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class CDib;

struct DecodeJob {
    std::string extension; // ".JPG"
    std::string nativePath;
};

// A decoded picture, reduced to the cube, or why there is none.
struct DecodedSample {
    std::unique_ptr<CDib> picture;
    SampleDecode outcome = SampleDecode::Failed;
};

// The memory the decodes of a run may hold at once unless the run says otherwise.
inline constexpr std::uint64_t kDefaultDecodeBudget = std::uint64_t { 1 } << 30;

class DecodeAhead {
public:
    // Starts `threads` workers on `jobs` (0 threads: as many as the machine has cores; 1: no
    // worker, Take decodes on the calling thread), the decodes holding at most `budget` bytes
    // of plug-in memory at once.
    DecodeAhead(SampleHostWindow& host, std::vector<DecodeJob> jobs, platform::Size atLeast,
        unsigned threads, std::uint64_t budget = kDefaultDecodeBudget);
    ~DecodeAhead();
    DecodeAhead(const DecodeAhead&) = delete;
    DecodeAhead& operator=(const DecodeAhead&) = delete;

    // The reduced picture of job `index`, waiting until it is done. Jobs are taken in increasing
    // order, each once.
    DecodedSample Take(std::size_t index);

    unsigned Threads() const { return static_cast<unsigned>(workers_.size()); }

private:
    void Work();
    DecodedSample Decode(std::size_t index);

    SampleHostWindow& host_;
    const std::vector<DecodeJob> jobs_;
    const platform::Size atLeast_;
    MemoryBudget budget_;
    std::size_t ahead_ = 0; // how many pictures may wait decoded beyond the one taken next

    std::mutex mutex_;
    std::condition_variable changed_;
    std::size_t next_ = 0; // the next job a worker starts
    std::size_t taken_ = 0; // the jobs taken so far
    bool stopping_ = false;
    std::vector<DecodedSample> results_;
    std::vector<char> done_;
    std::vector<std::thread> workers_;
};
