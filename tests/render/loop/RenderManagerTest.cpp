#include "render/loop/RenderManager.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "model/global/RenderMutex.h"
#include "model/project/RenderSettings.h"
#include "output/diagnostics/PerformanceTracker.h"
#include "platform/clock/HostClock.h"
#include "platform/dispatch/SerialQueue.h"
#include "tests/support/LogCapture.h"

namespace quillora {
namespace {

// Holds every loop thread in its first sleep until the test ends, so frames run only when a test
// calls renderFrame itself.
class GateClock : public RenderLoopClock {
public:
    uint64_t now() override { return HostClock::nowTicks(); }
    void sleepUntil(uint64_t) override {
        std::unique_lock guard(mutex_);
        open_.wait(guard, [this] { return isOpen_; });
    }
    void openForever() {
        std::lock_guard guard(mutex_);
        isOpen_ = true;
        open_.notify_all();
    }

private:
    std::mutex mutex_;
    std::condition_variable open_;
    bool isOpen_ = false;
};

class Recorder : public RenderSubscriber {
public:
    explicit Recorder(std::function<void()> work = {}) : work_(std::move(work)) {}
    void renderFrame() override {
        calls++;
        heldMutexAndInPass = isInRenderPass() && !renderMutex().try_lock();
        if (work_) work_();
    }
    std::atomic<int> calls{0};
    bool heldMutexAndInPass = false;

private:
    std::function<void()> work_;
};

class RenderManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        clock = std::make_shared<GateClock>();
        HighPriorityRenderLoop::Options options;
        options.clock = clock;
        options.elevatePriority = false;
        manager = RenderManager::make(options);
        manager->setPaused(true);  // the loop's own ticks do nothing; tests drive frames
        RenderSettings::setCurrentFPS(RenderSettings::FPS::thirty);
    }
    void TearDown() override {
        clock->openForever();
        manager->teardown();
        manager.reset();
        settle();
    }
    static void settle() { renderQueue().sync([] {}); }
    void frameOnRenderThread() {
        std::thread([this] { manager->renderFrame(); }).join();
    }
    std::vector<UUID> ids() {
        std::vector<UUID> result;
        for (auto& c : manager->consumers()) result.push_back(c->id);
        return result;
    }

    std::shared_ptr<GateClock> clock;
    std::shared_ptr<RenderManager> manager;
};

TEST_F(RenderManagerTest, ConsumersAreKeptOncePerIdInSubscriptionOrder) {
    auto a = std::make_shared<Recorder>(), b = std::make_shared<Recorder>(), c = std::make_shared<Recorder>();
    auto aTwin = std::make_shared<Recorder>();
    aTwin->id = a->id;
    manager->addConsumer(a);
    manager->addConsumer(b);
    manager->addConsumer(c);
    manager->addConsumer(aTwin);
    settle();
    EXPECT_EQ(ids(), (std::vector<UUID>{a->id, b->id, c->id}));

    manager->removeConsumer(UUID::random());  // unknown: nothing changes
    settle();
    EXPECT_EQ(ids(), (std::vector<UUID>{a->id, b->id, c->id}));

    manager->removeConsumer(a);
    manager->addConsumer(a);  // removed and added again: called last
    settle();
    EXPECT_EQ(ids(), (std::vector<UUID>{b->id, c->id, a->id}));
}

TEST_F(RenderManagerTest, LoopRunsOnlyWhileConsumersAreSubscribed) {
    EXPECT_TRUE(manager->isStopped());
    auto a = std::make_shared<Recorder>();
    manager->addConsumer(a);
    settle();
    auto firstLoop = manager->renderLoop();
    ASSERT_TRUE(firstLoop);
    EXPECT_FALSE(manager->isStopped());
    EXPECT_DOUBLE_EQ(firstLoop->interval(), 1.0 / 30);

    manager->removeConsumer(a);
    settle();
    EXPECT_TRUE(manager->isStopped());
    EXPECT_FALSE(manager->renderLoop());
    EXPECT_FALSE(firstLoop->running());

    manager->addConsumer(a);
    settle();
    auto secondLoop = manager->renderLoop();
    ASSERT_TRUE(secondLoop);
    EXPECT_NE(secondLoop, firstLoop);
}

TEST_F(RenderManagerTest, FrameRateChangeLogsRunningStateAndRetimesTheLoop) {
    {
        testing::LogCapture capture;
        RenderSettings::setCurrentFPS(RenderSettings::FPS::sixty);
        EXPECT_EQ(capture.linesStartingWith("[FPS-DEBUG-APPLY]"),
                  std::vector<std::string>{"[FPS-DEBUG-APPLY] render loop -> 60 fps (running: false)"});
    }
    manager->addConsumer(std::make_shared<Recorder>());
    settle();
    EXPECT_DOUBLE_EQ(manager->renderLoop()->interval(), 1.0 / 60);  // a new loop takes the active rate
    {
        testing::LogCapture capture;
        RenderSettings::setCurrentFPS(RenderSettings::FPS::hundredTwenty);
        EXPECT_EQ(capture.linesStartingWith("[FPS-DEBUG-APPLY]"),
                  std::vector<std::string>{"[FPS-DEBUG-APPLY] render loop -> 120 fps (running: true)"});
    }
    EXPECT_DOUBLE_EQ(manager->renderLoop()->interval(), 1.0 / 120);
    {
        testing::LogCapture capture;
        RenderSettings::setCurrentFPS(RenderSettings::FPS::hundredTwenty);  // same value: no change posted
        EXPECT_TRUE(capture.lines().empty());
    }
}

TEST_F(RenderManagerTest, FrameCallsEveryConsumerUnderTheRenderMutex) {
    auto a = std::make_shared<Recorder>(), b = std::make_shared<Recorder>();
    manager->addConsumer(a);
    manager->addConsumer(b);
    settle();
    frameOnRenderThread();
    EXPECT_EQ(a->calls, 1);
    EXPECT_EQ(b->calls, 1);
    EXPECT_TRUE(a->heldMutexAndInPass);
    EXPECT_TRUE(b->heldMutexAndInPass);
    EXPECT_FALSE(isInRenderPass());
    EXPECT_TRUE(renderMutex().try_lock());
    renderMutex().unlock();
}

TEST_F(RenderManagerTest, PausedTickDoesNothingButADirectFrameStillRuns) {
    auto a = std::make_shared<Recorder>();
    manager->addConsumer(a);
    settle();
    int before = a->calls;
    std::thread([this] { manager->render(); }).join();
    EXPECT_EQ(a->calls, before);
    frameOnRenderThread();
    EXPECT_EQ(a->calls, before + 1);
}

TEST_F(RenderManagerTest, WritesInsideAFrameAreSeenByLaterConsumersAndMainThreadWritesWait) {
    int renderSideValue = 0;
    int seenByLater = -1;
    std::mutex mutex;
    std::condition_variable signal;
    bool frameStarted = false, mayContinue = false;
    auto first = std::make_shared<Recorder>([&] {
        renderMutexWrite([&] { renderSideValue = 1; });
        std::unique_lock guard(mutex);
        frameStarted = true;
        signal.notify_all();
        signal.wait(guard, [&] { return mayContinue; });
    });
    auto later = std::make_shared<Recorder>([&] { seenByLater = renderSideValue; });
    manager->addConsumer(first);
    manager->addConsumer(later);
    settle();

    std::thread renderThread([this] { manager->renderFrame(); });
    {
        std::unique_lock guard(mutex);
        signal.wait(guard, [&] { return frameStarted; });
    }
    renderMutexWrite([&] { renderSideValue = 2; });  // main thread, mid-frame
    {
        std::lock_guard guard(mutex);
        mayContinue = true;
    }
    signal.notify_all();
    renderThread.join();
    EXPECT_EQ(seenByLater, 1);
    renderMutexWriteQueue().sync([] {});
    EXPECT_EQ(renderSideValue, 2);
}

TEST_F(RenderManagerTest, EmptyFrameStillBracketsTheTracker) {
    long long before = PerformanceTracker::shared().totalFrames();
    frameOnRenderThread();
    EXPECT_EQ(PerformanceTracker::shared().totalFrames(), before + 1);
}

// Stopping and restarting while a tick is inside its consumer: the new loop's first tick waits
// until the stopped loop has finished, so the governor and the frame tracker never run twice at
// once. The manager paces on the host clock, so the stopped loop sleeps out its interval after the
// held frame; a new loop that did not wait would reach the consumer during that sleep.
TEST_F(RenderManagerTest, ARestartedLoopTicksOnlyAfterTheStoppedLoopHasFinished) {
    HighPriorityRenderLoop::Options options;
    options.elevatePriority = false;
    auto live = RenderManager::make(options);

    std::mutex mutex;
    std::condition_variable signal;
    int frames = 0;
    bool releaseFirst = false;
    std::shared_ptr<HighPriorityRenderLoop> firstLoop;
    std::optional<bool> firstFinishedAtSecondFrame;
    auto consumer = std::make_shared<Recorder>([&] {
        std::unique_lock guard(mutex);
        ++frames;
        if (frames == 1) {
            signal.notify_all();
            signal.wait(guard, [&] { return releaseFirst; });
        } else if (frames == 2) {
            firstFinishedAtSecondFrame = firstLoop->finished();
            signal.notify_all();
        }
    });
    live->addConsumer(consumer);
    {
        std::unique_lock guard(mutex);
        signal.wait(guard, [&] { return frames == 1; });
        firstLoop = live->renderLoop();
    }
    ASSERT_TRUE(firstLoop);
    live->removeConsumer(consumer);
    live->addConsumer(consumer);
    settle();
    ASSERT_NE(live->renderLoop(), firstLoop);
    {
        std::unique_lock guard(mutex);
        releaseFirst = true;
        signal.notify_all();
        signal.wait(guard, [&] { return frames >= 2; });
    }
    live->teardown();
    ASSERT_TRUE(firstFinishedAtSecondFrame.has_value());
    EXPECT_TRUE(*firstFinishedAtSecondFrame);
}

TEST_F(RenderManagerTest, TeardownStopsTheLoopAndDropsConsumers) {
    manager->addConsumer(std::make_shared<Recorder>());
    settle();
    auto loop = manager->renderLoop();
    clock->openForever();
    manager->teardown();
    EXPECT_TRUE(loop->finished());
    EXPECT_TRUE(manager->consumers().empty());
    EXPECT_TRUE(manager->isStopped());
    EXPECT_FALSE(loop->running());
    testing::LogCapture capture;
    RenderSettings::setCurrentFPS(RenderSettings::FPS::fifty);
    EXPECT_TRUE(capture.lines().empty());  // no longer observing the frame rate
}

}  // namespace
}  // namespace quillora
