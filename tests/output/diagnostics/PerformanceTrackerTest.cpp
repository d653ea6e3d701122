#include "output/diagnostics/PerformanceTracker.h"

#include <gtest/gtest.h>

namespace quillora {
namespace {

struct FakeClock {
    double now = 500;
};

TEST(PerformanceTrackerTest, FirstTickOpensTheWindowAndHasNoInterval) {
    FakeClock clock;
    PerformanceTracker tracker([&] { return clock.now; });
    tracker.beginFrame();
    clock.now += 0.004;
    tracker.endFrame();
    auto frames = tracker.history().frames(0);
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_DOUBLE_EQ(frames[0].start, 500);
    EXPECT_EQ(frames[0].intervalMs, 0.0f);
    EXPECT_NEAR(frames[0].renderMs, 4.0f, 1e-3);
    EXPECT_EQ(tracker.totalFrames(), 1);
}

TEST(PerformanceTrackerTest, MeanAndPeakCoverExactlyTheLastSixtyTicks) {
    FakeClock clock;
    PerformanceTracker tracker([&] { return clock.now; });
    // Tick 1 takes 50 ms; ticks 2..61 take 2 ms each.
    for (int i = 1; i <= 61; ++i) {
        tracker.beginFrame();
        clock.now += i == 1 ? 0.050 : 0.002;
        tracker.endFrame();
        clock.now += 0.01;
        if (i == 60) {
            EXPECT_NEAR(tracker.renderedPeakFrameTime(), 50.0, 1e-9);
        }
    }
    EXPECT_NEAR(tracker.renderedPeakFrameTime(), 2.0, 1e-9);
    EXPECT_NEAR(tracker.renderedFrameTime(), 2.0, 1e-9);
    EXPECT_NEAR(tracker.totalRenderSeconds(), 0.050 + 60 * 0.002, 1e-9);
}

TEST(PerformanceTrackerTest, RateIsCountOverElapsedOncePerSecond) {
    FakeClock clock;
    PerformanceTracker tracker([&] { return clock.now; });
    EXPECT_DOUBLE_EQ(tracker.renderedFPS(), 60);  // until the first window completes
    for (int i = 0; i < 26; ++i) {
        tracker.beginFrame();
        tracker.endFrame();
        clock.now += 0.04;
    }
    // The 26th tick is 1.0 s after the first: 26 ticks counted in that window.
    EXPECT_NEAR(tracker.renderedFPS(), 26.0, 1e-6);
}

TEST(FrameTimeHistoryTest, KeepsTheLast4096FramesOldestFirst) {
    FrameTimeHistory history;
    EXPECT_TRUE(history.frames(0).empty());
    for (int i = 0; i < 5000; ++i) history.record(i, 1.0f, 2.0f);
    auto all = history.frames(-1);
    ASSERT_EQ(all.size(), 4096u);
    EXPECT_DOUBLE_EQ(all.front().start, 5000 - 4096);
    EXPECT_DOUBLE_EQ(all.back().start, 4999);
    EXPECT_EQ(history.frames(4990).size(), 10u);
    EXPECT_TRUE(history.frames(10000).empty());
}

}  // namespace
}  // namespace quillora
