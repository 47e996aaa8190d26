#include "images/MemoryBudget.h"

#include <atomic>
#include <chrono>
#include <future>
#include <gtest/gtest.h>
#include <thread>

namespace {

using namespace std::chrono_literals;

TEST(MemoryBudget, ChargesAreHeldUntilTheDecodeEndsAndOneBeyondTheBudgetIsRefused)
{
    MemoryBudget budget(100);
    EXPECT_TRUE(MemoryBudget::Charge(1000)) << "outside a decode nothing is charged";
    {
        const MemoryBudget::Decode decode(budget, 0);
        EXPECT_FALSE(MemoryBudget::Charge(101));
        EXPECT_TRUE(MemoryBudget::Charge(60));
        EXPECT_FALSE(MemoryBudget::Charge(41)) << "the decode's own charges count";
        MemoryBudget::Refund(20);
        EXPECT_EQ(budget.Used(), 40u);
    }
    EXPECT_EQ(budget.Used(), 0u);
}

// A later decode whose charge does not fit waits until the earlier one gives memory back; the
// oldest decode never waits.
TEST(MemoryBudget, ALaterDecodeWaitsAndTheOldestGoesOn)
{
    MemoryBudget budget(100);
    std::promise<void> release;
    std::promise<void> holding;
    std::thread earlier([&] {
        const MemoryBudget::Decode decode(budget, 0);
        ASSERT_TRUE(MemoryBudget::Charge(80));
        holding.set_value();
        release.get_future().wait();
    });
    holding.get_future().wait();
    std::atomic<bool> charged { false };
    std::thread later([&] {
        const MemoryBudget::Decode decode(budget, 1);
        EXPECT_TRUE(MemoryBudget::Charge(50));
        charged = true;
    });
    std::this_thread::sleep_for(100ms);
    EXPECT_FALSE(charged) << "80 + 50 do not fit in 100";
    release.set_value();
    earlier.join();
    later.join();
    EXPECT_TRUE(charged);

    // Now the later decode holds memory and the oldest comes: it is charged at once.
    std::promise<void> release2;
    std::promise<void> holding2;
    std::thread young([&] {
        const MemoryBudget::Decode decode(budget, 5);
        ASSERT_TRUE(MemoryBudget::Charge(80));
        holding2.set_value();
        release2.get_future().wait();
    });
    holding2.get_future().wait();
    {
        const MemoryBudget::Decode oldest(budget, 4);
        EXPECT_TRUE(MemoryBudget::Charge(50));
        EXPECT_EQ(budget.Used(), 130u);
    }
    release2.set_value();
    young.join();
}

// The oldest decode may wait for something else (a plug-in that takes one call at a time, held by
// a later decode) while every decode that holds memory waits for the budget: then the oldest of
// those waiting goes on, and every decode ends.
TEST(MemoryBudget, WhenEveryHolderWaitsTheOldestWaiterGoesOn)
{
    MemoryBudget budget(100);
    const MemoryBudget::Decode oldest(budget, 0); // holds nothing, charges nothing
    std::promise<void> bothHold;
    std::shared_future<void> go(bothHold.get_future().share());
    std::atomic<int> holding { 0 };
    auto decode = [&](std::size_t order, std::uint64_t first, std::uint64_t second) {
        const MemoryBudget::Decode scope(budget, order);
        EXPECT_TRUE(MemoryBudget::Charge(first));
        if (++holding == 2)
            bothHold.set_value();
        go.wait();
        EXPECT_TRUE(MemoryBudget::Charge(second));
    };
    std::thread a(decode, 1, 40, 40);
    std::thread b(decode, 2, 50, 30);
    a.join();
    b.join();
    EXPECT_EQ(budget.Used(), 0u);
}

} // namespace
