#include "platform/TickInterval.h"

#include <cstdlib>
#include <gtest/gtest.h>

using namespace platform;

namespace {

TEST(TickInterval, TheVariableSetsItAndAnythingButAWholeNumberInRangeIsIgnored)
{
    struct Case {
        const char* value; // nullptr: the variable is not set
        int interval;
    } cases[] = {
        { nullptr, 3000 },
        { "50", 50 },
        { "1", 1 },
        { "3600000", 3600000 },
        { "0", 3000 },
        { "-5", 3000 },
        { "3600001", 3000 },
        { "", 3000 },
        { "20ms", 3000 },
        { " 20", 3000 },
        { "99999999999999999999", 3000 },
    };
    for (const Case& c : cases) {
        if (c.value)
            ::setenv(kTickIntervalVariable, c.value, 1);
        else
            ::unsetenv(kTickIntervalVariable);
        EXPECT_EQ(TickInterval(), c.interval) << (c.value ? c.value : "(unset)");
    }
    ::unsetenv(kTickIntervalVariable);
}

} // namespace
