#pragma once

#include <cstdint>

namespace quillora {

// The monotonic host clock. One tick is one nanosecond, so the tick-to-nanosecond timebase is 1/1.
struct HostClock {
    static uint64_t nowTicks();
    // Seconds on the same clock; the media time of frames and windows.
    static double mediaTime();
    static uint64_t uptimeNanoseconds() { return nowTicks(); }
    // Sleeps until the absolute tick deadline (returns at once when it has passed).
    static void sleepUntil(uint64_t deadlineTicks);
    static constexpr uint64_t ticksPerSecond = 1'000'000'000ull;
};

}  // namespace quillora
