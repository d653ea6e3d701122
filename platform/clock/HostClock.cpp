#include "platform/clock/HostClock.h"

#include <cerrno>
#include <ctime>

namespace quillora {

uint64_t HostClock::nowTicks() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<uint64_t>(ts.tv_sec) * ticksPerSecond + static_cast<uint64_t>(ts.tv_nsec);
}

double HostClock::mediaTime() {
    return static_cast<double>(nowTicks()) / static_cast<double>(ticksPerSecond);
}

void HostClock::sleepUntil(uint64_t deadlineTicks) {
    timespec ts{};
    ts.tv_sec = static_cast<time_t>(deadlineTicks / ticksPerSecond);
    ts.tv_nsec = static_cast<long>(deadlineTicks % ticksPerSecond);
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr) == EINTR) {
    }
}

}  // namespace quillora
