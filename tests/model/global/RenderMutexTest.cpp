#include "model/global/RenderMutex.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/dispatch/SerialQueue.h"
#include "tests/support/LogCapture.h"

namespace quillora {
namespace {

// A frame on another thread that holds the render mutex until released.
class HeldFrame {
public:
    HeldFrame() {
        thread_ = std::thread([this] {
            std::lock_guard frame(renderMutex());
            beginRenderPass();
            {
                std::unique_lock guard(mutex_);
                started_ = true;
                signal_.notify_all();
                signal_.wait(guard, [this] { return released_; });
            }
            ended = true;
            endRenderPass();
        });
        std::unique_lock guard(mutex_);
        signal_.wait(guard, [this] { return started_; });
    }
    void release() {
        {
            std::lock_guard guard(mutex_);
            released_ = true;
        }
        signal_.notify_all();
        thread_.join();
    }
    std::atomic<bool> ended{false};

private:
    std::mutex mutex_;
    std::condition_variable signal_;
    bool started_ = false;
    bool released_ = false;
    std::thread thread_;
};

std::atomic<uint64_t> fakeUptime{0};
uint64_t readFakeUptime() { return fakeUptime.load(); }

void waitForPostedWrites() { renderMutexWriteQueue().sync([] {}); }

TEST(RenderMutexTest, MainThreadWritesApplyAfterTheFrameInPostingOrder) {
    HeldFrame frame;
    std::vector<int> applied;
    bool appliedDuringFrame = false;
    for (int i = 0; i < 3; ++i) {
        renderMutexWrite([&, i] {
            appliedDuringFrame = appliedDuringFrame || !frame.ended;
            applied.push_back(i);
        });
    }
    EXPECT_TRUE(applied.empty());  // the main thread did not wait
    frame.release();
    waitForPostedWrites();
    EXPECT_EQ(applied, (std::vector<int>{0, 1, 2}));
    EXPECT_FALSE(appliedDuringFrame);
}

TEST(RenderMutexTest, LagLineOnlyAboveTwentyMilliseconds) {
    setRenderWriteUptimeSourceForTesting(&readFakeUptime);
    struct Case {
        uint64_t waitedNs;
        const char* expectedLine;  // null: no line
    };
    const Case cases[] = {
        {20'000'000, nullptr},
        {19'999'999, nullptr},
        {20'010'000, "[TLREC-DEBUG-WRITELAG] main-thread write waited 20.01 ms for renderMutex"},
        {153'456'789, "[TLREC-DEBUG-WRITELAG] main-thread write waited 153.46 ms for renderMutex"},
    };
    for (const auto& c : cases) {
        testing::LogCapture capture;
        fakeUptime = 1'000'000'000;
        HeldFrame frame;
        renderMutexWrite([] {});
        fakeUptime = 1'000'000'000 + c.waitedNs;
        frame.release();
        waitForPostedWrites();
        auto lines = capture.linesStartingWith("[TLREC-DEBUG-WRITELAG]");
        if (c.expectedLine) {
            ASSERT_EQ(lines.size(), 1u) << c.waitedNs;
            EXPECT_EQ(lines[0], c.expectedLine);
        } else {
            EXPECT_TRUE(lines.empty()) << c.waitedNs;
        }
    }
    setRenderWriteUptimeSourceForTesting(nullptr);
}

TEST(RenderMutexTest, InsideTheFrameWritesApplyAtOnceWithoutLocking) {
    std::thread renderThread([] {
        std::lock_guard frame(renderMutex());
        beginRenderPass();
        EXPECT_TRUE(isInRenderPass());
        int value = 0;
        renderMutexWrite([&] { value = 5; });  // would deadlock if it took the mutex
        EXPECT_EQ(value, 5);
        endRenderPass();
        EXPECT_FALSE(isInRenderPass());
    });
    renderThread.join();
}

TEST(RenderMutexTest, InRenderPassAnswersOnlyForTheFramesThread) {
    HeldFrame frame;
    EXPECT_FALSE(isInRenderPass());
    bool otherThreadSees = true;
    std::thread([&] { otherThreadSees = isInRenderPass(); }).join();
    EXPECT_FALSE(otherThreadSees);
    frame.release();
}

TEST(RenderMutexTest, BackgroundWritesTakeTheMutexAndWaitForTheFrame) {
    int value = 0;
    std::thread([&] { renderMutexWrite([&] { value = 1; }); }).join();
    EXPECT_EQ(value, 1);  // applied synchronously when no frame runs

    HeldFrame frame;
    bool appliedAfterFrame = false;
    std::thread writer([&] { renderMutexWrite([&] { appliedAfterFrame = frame.ended; }); });
    frame.release();
    writer.join();
    EXPECT_TRUE(appliedAfterFrame);
}

TEST(RenderMutexTest, SharedQueuesCarryTheirLabels) {
    EXPECT_EQ(renderQueue().label(), "com.tidewellforge.renderQueue");
    EXPECT_EQ(dspQueue().label(), "com.tidewellforge.dspQueue");
    EXPECT_EQ(renderMutexWriteQueue().label(), "com.quillora.renderMutexWrites");
    EXPECT_EQ(&renderQueue(), &renderQueue());
}

}  // namespace
}  // namespace quillora
