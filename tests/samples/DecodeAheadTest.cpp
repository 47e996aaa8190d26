#include "samples/DecodeAhead.h"

#include "images/CDib.h"
#include "platform/Window.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <mutex>
#include <thread>

namespace {

using namespace std::chrono_literals;

// A host whose decode of "Cn" charges n bytes to the run's budget, as a plug-in's blocks are
// charged, keeps them a moment and makes a 2 x 2 picture; it notes the most charged at once.
class ChargingHost : public SampleHostWindow {
public:
    platform::Window& Window() override { return window_; }
    platform::Rect PictureFrame() const override { return { 50, 20, 200, 110 }; }
    void ShowForRun() override { }
    void HideAfterRun() override { }
    bool CancelFlag() const override { return false; }
    void ClearCancelFlag() override { }
    bool HasDecoder(std::string_view) const override { return true; }
    SampleDecode DecodeToCube(
        std::string_view, const std::string& path, platform::Size, CDib& reduced) override
    {
        const std::uint64_t bytes = std::stoull(path.substr(1));
        if (!MemoryBudget::Charge(bytes))
            return SampleDecode::TooLarge;
        const std::uint64_t now = charged_ += bytes;
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            most_ = std::max(most_, now);
        }
        std::this_thread::sleep_for(5ms);
        charged_ -= bytes;
        return reduced.InitCubePicture(2, 2) ? SampleDecode::Made : SampleDecode::Failed;
    }

    std::uint64_t Most()
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        return most_;
    }

private:
    platform::Window window_;
    std::atomic<std::uint64_t> charged_ { 0 };
    std::mutex mutex_;
    std::uint64_t most_ = 0;
};

// Twelve decodes of 60 bytes on four threads under a budget of 100: a decode waits while the
// others hold the budget, so at most one more than fits is charged at once (the oldest decode
// never waits); a decode of 200 bytes can never fit and is too large, and the run goes on.
TEST(DecodeAhead, DecodesWaitWhileTheBudgetIsUsedAndOneBeyondItIsTooLarge)
{
    ChargingHost host;
    std::vector<DecodeJob> jobs;
    for (int i = 0; i < 12; ++i)
        jobs.push_back({ ".PNG", i == 5 ? "C200" : "C60" });
    DecodeAhead decoded(host, jobs, { 150, 90 }, 4, 100);
    ASSERT_EQ(decoded.Threads(), 4u);
    for (std::size_t i = 0; i < jobs.size(); ++i) {
        SCOPED_TRACE(i);
        const DecodedSample sample = decoded.Take(i);
        if (i == 5) {
            EXPECT_EQ(sample.outcome, SampleDecode::TooLarge);
            EXPECT_EQ(sample.picture, nullptr);
        } else {
            EXPECT_EQ(sample.outcome, SampleDecode::Made);
            EXPECT_NE(sample.picture, nullptr);
        }
    }
    EXPECT_LE(host.Most(), 120u);
    EXPECT_GE(host.Most(), 60u);
}

} // namespace
