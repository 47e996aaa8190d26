#pragma once

// The interval of the timers that wait for another program or device: KORVA's watch for the
// sample maker's completion caption, and the sample maker's waits for the picture viewer and for
// the video frames. Both programs read it from here, so that they always tick alike.

namespace platform {

// The old programs' 3000 ms.
inline constexpr int kDefaultTickInterval = 3000;

// The environment variable that shortens (or lengthens) the interval, in milliseconds; tests
// and the developer's tool set it so that a run takes a fraction of a second.
inline constexpr const char* kTickIntervalVariable = "KORVA_TICK_MS";

// The interval in milliseconds: $KORVA_TICK_MS when it holds a whole number from 1 to 3600000,
// else kDefaultTickInterval.
int TickInterval();

} // namespace platform
