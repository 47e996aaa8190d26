#include "platform/TickInterval.h"

#include <charconv>
#include <cstdlib>
#include <cstring>

namespace platform {

int TickInterval()
{
    const char* text = std::getenv(kTickIntervalVariable);
    if (!text)
        return kDefaultTickInterval;
    int value = 0;
    const char* end = text + std::strlen(text);
    const auto [stop, error] = std::from_chars(text, end, value);
    if (error != std::errc() || stop != end || value < 1 || value > 3600000)
        return kDefaultTickInterval;
    return value;
}

} // namespace platform
