#include "output/diagnostics/PerformanceTracker.h"

#include <algorithm>
#include <cmath>

#include "platform/clock/HostClock.h"
#include "platform/dispatch/MainQueue.h"

namespace quillora {

PerformanceTracker& PerformanceTracker::shared() {
    static auto* tracker = new PerformanceTracker([] { return HostClock::mediaTime(); }, true);
    return *tracker;
}

PerformanceTracker::PerformanceTracker(std::function<double()> mediaClock, bool scheduleDisplayRefresh)
    : mediaClock_(std::move(mediaClock)) {
    if (scheduleDisplayRefresh) MainQueue::async([this] { scheduleRefresh(); });
}

void PerformanceTracker::scheduleRefresh() {
    MainQueue::after(2.0, [this] {
        refreshDisplay();
        scheduleRefresh();
    });
}

void PerformanceTracker::refreshDisplay() {
    displayFPS = static_cast<int>(std::round(renderedFPS()));
    displayFrameTimeMs = renderedFrameTime();
    displayPeakFrameTimeMs = renderedPeakFrameTime();
}

void PerformanceTracker::beginFrame() {
    double now = mediaClock_();
    if (fpsWindowStart_ == 0) fpsWindowStart_ = now;
    frameCount_ += 1;
    totalFrames_.fetch_add(1, std::memory_order_relaxed);
    if (now - fpsWindowStart_ >= 1.0) {
        renderedFPS_.store(frameCount_ / (now - fpsWindowStart_), std::memory_order_relaxed);
        frameCount_ = 0;
        fpsWindowStart_ = now;
    }
    lastFrameTime_ = now;
}

void PerformanceTracker::endFrame() {
    double now = mediaClock_();
    double render = now - lastFrameTime_;
    totalRenderSeconds_.store(totalRenderSeconds() + render, std::memory_order_relaxed);

    double previous = previousFrameStart_;
    previousFrameStart_ = lastFrameTime_;
    history_.record(lastFrameTime_, previous > 0 ? static_cast<float>((lastFrameTime_ - previous) * 1000) : 0.0f,
                    static_cast<float>(render * 1000));

    frameTimes_[frameTimesNext_] = render;
    frameTimesNext_ = (frameTimesNext_ + 1) % 60;
    frameTimesCount_ = std::min(frameTimesCount_ + 1, 60);
    double sum = 0, peak = 0;
    for (int i = 0; i < frameTimesCount_; ++i) {
        sum += frameTimes_[i];
        peak = std::max(peak, frameTimes_[i]);
    }
    renderedFrameTime_.store(sum / frameTimesCount_ * 1000, std::memory_order_relaxed);
    renderedPeakFrameTime_.store(peak * 1000, std::memory_order_relaxed);

    if (++uiUpdateCounter_ >= 600) {
        uiUpdateCounter_ = 0;
        MainQueue::async([this] { objectWillChange.emit(); });
    }
}

}  // namespace quillora
