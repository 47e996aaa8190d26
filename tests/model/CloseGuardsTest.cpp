#include "model/CloseGuards.h"

#include <gtest/gtest.h>
#include <string>

namespace {

TEST(CloseGuards, AskInOrderUntilTheFirstRefusalAndGoWithTheirWork)
{
    CloseGuards guards;
    EXPECT_TRUE(guards.MayClose());
    std::string asked;
    bool copying = true;
    ScopedCloseGuard first(guards, [&] {
        asked += "1";
        return true;
    });
    {
        ScopedCloseGuard copy(guards, [&] {
            asked += "2";
            return !copying;
        });
        ScopedCloseGuard last(guards, [&] {
            asked += "3";
            return true;
        });
        EXPECT_FALSE(guards.MayClose());
        EXPECT_EQ(asked, "12");
        copying = false;
        EXPECT_TRUE(guards.MayClose());
        EXPECT_EQ(asked, "12123");
    }
    asked.clear();
    EXPECT_TRUE(guards.MayClose());
    EXPECT_EQ(asked, "1");
}

TEST(CloseGuards, AGuardMayEndItsOwnWorkWhileItIsAsked)
{
    CloseGuards guards;
    int number = 0;
    number = guards.Add([&] {
        guards.Remove(number);
        return true;
    });
    EXPECT_TRUE(guards.MayClose());
    EXPECT_TRUE(guards.MayClose());
}

} // namespace
