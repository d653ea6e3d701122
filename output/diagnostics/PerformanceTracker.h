#pragma once

#include <atomic>
#include <functional>

#include "output/diagnostics/FrameTimeHistory.h"
#include "platform/observe/ObservableObject.h"
#include "platform/observe/Published.h"

namespace quillora {

// Measures every render tick: delivered frame rate, mean and peak render time of the last 60
// ticks, totals and a 4096-tick history. beginFrame/endFrame run on the render thread only.
class PerformanceTracker : public ObservableObject {
public:
    static PerformanceTracker& shared();

    // The clock is the host media clock; tests give their own. The shared tracker refreshes its
    // display values every 2 s on the main thread.
    explicit PerformanceTracker(std::function<double()> mediaClock, bool scheduleDisplayRefresh = false);

    void beginFrame();
    void endFrame();

    // Copies the plain values into the published display values (main thread).
    void refreshDisplay();

    Published<int> displayFPS{0, this};
    Published<double> displayFrameTimeMs{0, this};
    Published<double> displayPeakFrameTimeMs{0, this};

    // Plain values written on the render thread; any thread may read them.
    double renderedFPS() const { return renderedFPS_.load(std::memory_order_relaxed); }
    double renderedFrameTime() const { return renderedFrameTime_.load(std::memory_order_relaxed); }
    double renderedPeakFrameTime() const { return renderedPeakFrameTime_.load(std::memory_order_relaxed); }
    long long totalFrames() const { return totalFrames_.load(std::memory_order_relaxed); }
    double totalRenderSeconds() const { return totalRenderSeconds_.load(std::memory_order_relaxed); }
    const FrameTimeHistory& history() const { return history_; }

private:
    void scheduleRefresh();

    std::function<double()> mediaClock_;
    double lastFrameTime_ = 0;
    double previousFrameStart_ = 0;
    FrameTimeHistory history_;
    // The last 60 render times in a fixed ring, so the render thread never allocates.
    double frameTimes_[60] = {};
    int frameTimesCount_ = 0;
    int frameTimesNext_ = 0;
    int frameCount_ = 0;
    double fpsWindowStart_ = 0;
    int uiUpdateCounter_ = 0;
    std::atomic<double> renderedFPS_{60};
    std::atomic<double> renderedFrameTime_{16.67};
    std::atomic<double> renderedPeakFrameTime_{16.67};
    std::atomic<long long> totalFrames_{0};
    std::atomic<double> totalRenderSeconds_{0};
};

}  // namespace quillora
