#include "platform/clock/RenderClock.h"

#include <algorithm>
#include <atomic>

#include "platform/clock/HostClock.h"

namespace quillora {
namespace {

std::atomic<bool> offline{false};
std::atomic<double> offlineStart{0};
std::atomic<double> offlineRate{30};
std::atomic<int64_t> offlineFrame{0};
std::atomic<double> fixedTime{-1};

}  // namespace

double RenderClock::now() {
    double fixed = fixedTime.load(std::memory_order_relaxed);
    if (fixed >= 0) return fixed;
    if (offline.load(std::memory_order_acquire)) {
        return offlineStart.load(std::memory_order_relaxed) +
               static_cast<double>(offlineFrame.load(std::memory_order_relaxed)) /
                   offlineRate.load(std::memory_order_relaxed);
    }
    return HostClock::mediaTime();
}

void RenderClock::beginOffline(double startMediaTime, double frameRate) {
    offlineStart.store(startMediaTime);
    offlineRate.store(std::max(1.0, frameRate));
    offlineFrame.store(0);
    offline.store(true, std::memory_order_release);
}

void RenderClock::setOfflineFrameIndex(int64_t frameIndex) { offlineFrame.store(frameIndex); }

void RenderClock::endOffline() { offline.store(false, std::memory_order_release); }

bool RenderClock::isOffline() { return offline.load(std::memory_order_acquire); }

void RenderClock::setFixedTimeForTesting(double seconds) { fixedTime.store(seconds); }

}  // namespace quillora
