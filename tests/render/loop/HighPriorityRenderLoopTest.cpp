#include "render/loop/HighPriorityRenderLoop.h"

#include <gtest/gtest.h>
#include <pthread.h>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

namespace quillora {
namespace {

// Virtual time: sleeping jumps to the deadline, so the loop's schedule is exact and instant.
class VirtualClock : public RenderLoopClock {
public:
    uint64_t now() override { return time.load(); }
    void sleepUntil(uint64_t deadline) override {
        sleeps.push_back(deadline);
        if (deadline > time.load()) time.store(deadline);
        if (onSleep) onSleep(sleeps.size());
    }
    void advance(uint64_t ticks) { time += ticks; }

    std::atomic<uint64_t> time{1'000'000'000};
    std::vector<uint64_t> sleeps;  // touched only by the loop thread until it finished
    std::function<void(size_t)> onSleep;
};

struct LoopRun {
    std::shared_ptr<VirtualClock> clock = std::make_shared<VirtualClock>();
    std::shared_ptr<HighPriorityRenderLoop> loop;
    std::vector<uint64_t> callbacks;  // clock time of each callback

    // Runs the loop until the callback returns false (it stops the loop from inside itself).
    void run(double interval, std::function<bool(size_t index, LoopRun&)> turn) {
        HighPriorityRenderLoop::Options options;
        options.clock = clock;
        options.elevatePriority = false;
        loop = HighPriorityRenderLoop::make(
            interval,
            [this, turn] {
                callbacks.push_back(clock->now());
                if (!turn(callbacks.size() - 1, *this)) loop->setRunning(false);
            },
            options);
        loop->start();
        ASSERT_TRUE(loop->waitUntilFinished(10));
    }
};

constexpr uint64_t sixtieth = 16'666'666;  // 1/60 s truncated to ticks

TEST(HighPriorityRenderLoopTest, CallbacksFallOnWholeIntervalsWithoutDrift) {
    LoopRun r;
    uint64_t start = r.clock->now();
    r.run(1.0 / 60, [](size_t index, LoopRun& run) {
        run.clock->advance(1'000'000);  // cheap work: 1 ms of a 16.7 ms frame
        return index < 119;
    });
    ASSERT_EQ(r.callbacks.size(), 120u);
    for (size_t i = 0; i < r.callbacks.size(); ++i) EXPECT_EQ(r.callbacks[i], start + i * sixtieth) << i;
    EXPECT_TRUE(r.loop->finished());
    EXPECT_FALSE(r.loop->running());
}

TEST(HighPriorityRenderLoopTest, OverrunWaitsShortlyThenReanchorsWithoutCatchUpBurst) {
    LoopRun r;
    uint64_t start = r.clock->now();
    r.run(1.0 / 60, [](size_t index, LoopRun& run) {
        if (index == 1) run.clock->advance(5 * sixtieth);  // overruns by several intervals
        return index < 4;
    });
    ASSERT_EQ(r.callbacks.size(), 5u);
    uint64_t noticed = start + 6 * sixtieth;  // end of the long callback
    EXPECT_EQ(r.callbacks[0], start);
    EXPECT_EQ(r.callbacks[1], start + sixtieth);
    EXPECT_EQ(r.callbacks[2], noticed + HighPriorityRenderLoop::shortWaitNanoseconds);
    EXPECT_EQ(r.callbacks[3], noticed + 2 * sixtieth);
    EXPECT_EQ(r.callbacks[4], noticed + 3 * sixtieth);
}

TEST(HighPriorityRenderLoopTest, ZeroIntervalRunsTurnsSeparatedByTheShortWait) {
    LoopRun r;
    uint64_t start = r.clock->now();
    r.run(0, [](size_t index, LoopRun&) { return index < 3; });
    ASSERT_EQ(r.callbacks.size(), 4u);
    for (size_t i = 0; i < 4; ++i) EXPECT_EQ(r.callbacks[i], start + i * HighPriorityRenderLoop::shortWaitNanoseconds);
}

TEST(HighPriorityRenderLoopTest, IntervalChangeAppliesFromTheNextDeadline) {
    LoopRun r;
    uint64_t start = r.clock->now();
    constexpr uint64_t thirtieth = 33'333'333;
    r.run(1.0 / 60, [](size_t index, LoopRun& run) {
        if (index == 2) run.loop->setInterval(1.0 / 30);
        return index < 5;
    });
    ASSERT_EQ(r.callbacks.size(), 6u);
    EXPECT_EQ(r.callbacks[2], start + 2 * sixtieth);
    EXPECT_EQ(r.callbacks[3], start + 3 * sixtieth);  // this turn's deadline was already set
    EXPECT_EQ(r.callbacks[4], start + 3 * sixtieth + thirtieth);
    EXPECT_EQ(r.callbacks[5], start + 3 * sixtieth + 2 * thirtieth);
}

TEST(HighPriorityRenderLoopTest, PausedLoopKeepsWakingButNeverCallsBack) {
    LoopRun r;
    uint64_t start = r.clock->now();
    r.clock->onSleep = [&r](size_t sleepCount) {
        if (sleepCount == 10) r.loop->setRunning(false);
    };
    r.run(1.0 / 60, [](size_t, LoopRun& run) {
        run.loop->setPaused(true);
        return true;
    });
    EXPECT_EQ(r.callbacks.size(), 1u);
    ASSERT_EQ(r.clock->sleeps.size(), 10u);
    for (size_t i = 0; i < 10; ++i) EXPECT_EQ(r.clock->sleeps[i], start + (i + 1) * sixtieth);
}

TEST(HighPriorityRenderLoopTest, StoppingDuringASleepEndsWithoutAnotherCallback) {
    LoopRun r;
    r.clock->onSleep = [&r](size_t sleepCount) {
        if (sleepCount == 3) r.loop->setRunning(false);
    };
    r.run(1.0 / 60, [](size_t, LoopRun&) { return true; });
    EXPECT_EQ(r.callbacks.size(), 3u);
    EXPECT_TRUE(r.loop->finished());
}

TEST(HighPriorityRenderLoopTest, RealThreadIsNamedAndStartsOnlyOnce) {
    std::mutex mutex;
    std::condition_variable signal;
    std::set<std::thread::id> threads;
    std::string name;
    int calls = 0;
    auto loop = HighPriorityRenderLoop::make(0.001, [&] {
        std::lock_guard guard(mutex);
        threads.insert(std::this_thread::get_id());
        char buffer[32] = {};
        pthread_getname_np(pthread_self(), buffer, sizeof buffer);
        name = buffer;
        ++calls;
        signal.notify_all();
    });
    loop->start();
    loop->start();
    {
        std::unique_lock guard(mutex);
        ASSERT_TRUE(signal.wait_for(guard, std::chrono::seconds(10), [&] { return calls >= 5; }));
    }
    loop->setRunning(false);
    ASSERT_TRUE(loop->waitUntilFinished(10));
    EXPECT_EQ(threads.size(), 1u);
    EXPECT_EQ(name, "render-loop");
    EXPECT_TRUE(loop->hasThread());
}

TEST(HighPriorityRenderLoopTest, RejectsIntervalsItCannotPace) {
    auto loop = HighPriorityRenderLoop::make(1.0 / 60, [] {});
    for (double bad : {-1.0, std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN()}) {
        loop->setInterval(bad);
        EXPECT_DOUBLE_EQ(loop->interval(), 1.0 / 60);
    }
    loop->setInterval(0);
    EXPECT_EQ(loop->interval(), 0);
}

}  // namespace
}  // namespace quillora
